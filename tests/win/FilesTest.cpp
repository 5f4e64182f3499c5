#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "WinTestSupport.h"
#include "system/Files.h"

namespace vk {
namespace {

using test::TempFolder;

// A path longer than the system buffers.
const std::string kLongPath = "C:\\" + std::string(300, 'L') + "\\file.txt";

TEST(FilesSystemDirs, OwnExecutableAndSystemFolders) {
  const std::string exe = OwnExePath(false);
  EXPECT_TRUE(exe.ends_with("\\vk_win_tests.exe")) << exe;
  EXPECT_EQ(OwnExePath(true), "vk_win_tests");
  EXPECT_EQ(OwnExeDir(true) + "vk_win_tests.exe", exe);
  EXPECT_EQ(OwnExeDir(false) + "\\", OwnExeDir(true));
  for (const std::string& dir : {TempDir(true), WindowsDir(true), SystemDir(true)}) {
    ASSERT_GT(dir.size(), 3u);
    EXPECT_EQ(dir.back(), '\\') << dir;
    EXPECT_TRUE(FolderExists(dir)) << dir;
  }
  EXPECT_EQ(TempDir(false) + "\\", TempDir(true));
  EXPECT_EQ(SystemDir(true).rfind(WindowsDir(true), 0), 0u);
}

TEST(FilesSizes, ByNameAndByHandle) {
  TempFolder folder("sizes");
  test::MakeFile(folder / "seven.txt", "1234567", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(FileSizeByName(folder / "seven.txt"), 7);
  EXPECT_EQ(FileSizeByName(folder / "sev*.t?t"), 7);
  EXPECT_EQ(FileSizeByName(folder / "missing.txt"), 0);
  EXPECT_EQ(FileSizeByName(kLongPath), 0);
  EXPECT_EQ(FileSizeByName("Q:\\nothing.txt"), 0);

  HANDLE h = CreateFileA((folder / "seven.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                         nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileSizeByHandle(h), 7);
  CloseHandle(h);
  EXPECT_EQ(FileSizeByHandle(INVALID_HANDLE_VALUE), 0);
}

TEST(FilesBadInput, LockedMissingAndOverlongFilesGiveDefaults) {
  TempFolder folder("locked");
  const std::string locked = folder / "locked.txt";
  test::MakeFile(locked, "content");
  test::LockedFile lock(locked);
  ASSERT_TRUE(lock.Held());
  for (const std::string& path : {locked, kLongPath, folder / "no\\such.txt", std::string("Q:\\x.txt")}) {
    EXPECT_EQ(ReadFileText(path), "") << path;
    EXPECT_FALSE(WriteFileText(path, "data")) << path;
    EXPECT_FALSE(WriteFileText(path, "data", 0, true)) << path;
    EXPECT_FALSE(AppendFileText(path, "line")) << path;
  }
  EXPECT_EQ(FileSizeByName(locked), 7);  // asking the size needs no access to the data
}

TEST(FilesDisk, FreeSpace) {
  const double free = DiskFreeSpace(TempDir(true));
  EXPECT_GT(free, 0);
  // A folder that does not exist is asked about at its drive's root. Other
  // programs write to the drive meanwhile, so its reading must lie between
  // two readings of the root taken right before and after it; a round in
  // which the drive filled and emptied again is tried once more.
  double before = 0, missing = 0, after = 0;
  bool between = false;
  for (int round = 0; round < 10 && !between; ++round) {
    before = DiskFreeSpace("C:\\");
    missing = DiskFreeSpace("C:\\NoSuchFolder\\Setup\\");
    after = DiskFreeSpace("C:\\");
    between = std::min(before, after) <= missing && missing <= std::max(before, after);
  }
  EXPECT_GT(missing, 0);
  EXPECT_TRUE(between) << std::fixed << before << " " << missing << " " << after;
  EXPECT_GT(DiskFreeSpace("c:/windows/system32"), 0);
  EXPECT_GT(DiskFreeSpace(kLongPath), 0);  // the root of its drive
  for (const char* path : {"", "Q:\\", "Q:\\Temp\\Setup", "\\\\nohost\\noshare\\dir", "?"})
    EXPECT_EQ(DiskFreeSpace(path), 0) << path;
}

TEST(FilesDisk, EjectOnlyCdDrives) {
  test::LogCapture log;
  for (const char* path : {"", "1:\\", "?", "C:\\", "c", "Q:\\", kLongPath.c_str()}) EXPECT_FALSE(EjectCD(path)) << path;
  EXPECT_EQ(log.Text(), "");  // the log lines belong to CD drives only
}

}  // namespace
}  // namespace vk
