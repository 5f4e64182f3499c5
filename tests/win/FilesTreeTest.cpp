#include <gtest/gtest.h>
#include <windows.h>

#include "WinTestSupport.h"
#include "system/Files.h"

namespace vk {
namespace {

using test::Exists;
using test::MakeFile;
using test::TempFolder;

const std::string kLongPath = "C:\\" + std::string(300, 'L');

// folder: a.txt (read-only), b.dat (hidden, system), sub\c.txt, sub\deeper\d.txt (read-only)
void MakeTree(const TempFolder& folder) {
  MakeFile(folder / "a.txt", "a", FILE_ATTRIBUTE_READONLY);
  MakeFile(folder / "b.dat", "b", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  CreateDirectoryA((folder / "sub").c_str(), nullptr);
  MakeFile(folder / "sub\\c.txt");
  CreateDirectoryA((folder / "sub\\deeper").c_str(), nullptr);
  MakeFile(folder / "sub\\deeper\\d.txt", "d", FILE_ATTRIBUTE_READONLY);
}

TEST(FilesDelete, ByMask) {
  TempFolder folder("mask");
  MakeTree(folder);
  EXPECT_TRUE(DeleteFilesByMask(folder / "*.txt", true));
  EXPECT_FALSE(Exists(folder / "a.txt"));
  EXPECT_TRUE(Exists(folder / "b.dat"));
  EXPECT_TRUE(Exists(folder / "sub\\c.txt"));  // not recursive
  EXPECT_FALSE(DeleteFilesByMask(folder / "*.txt", true));  // nothing left to match
  EXPECT_FALSE(DeleteFilesByMask(folder / "su*", true));    // folders are not files
  EXPECT_TRUE(Exists(folder / "sub"));
  // Without clearing, a read-only file matches but stays.
  MakeFile(folder / "ro.txt", "r", FILE_ATTRIBUTE_READONLY);
  EXPECT_TRUE(DeleteFilesByMask(folder / "ro.txt", false));
  EXPECT_TRUE(Exists(folder / "ro.txt"));
  EXPECT_TRUE(DeleteFilesByMask(folder / "*.*", true));
  EXPECT_FALSE(Exists(folder / "ro.txt"));
  EXPECT_FALSE(Exists(folder / "b.dat"));
  for (const std::string& mask : {std::string(), kLongPath + "\\*.*", std::string("Q:\\*.*")})
    EXPECT_FALSE(DeleteFilesByMask(mask, true)) << mask;
}

UINT g_pumped = 0;
LRESULT CALLBACK PumpedProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 7) ++g_pumped;
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(FilesDelete, WholeTreeWhileMessagesArePumped) {
  for (bool trailingBackslash : {false, true}) {
    TempFolder folder("tree");
    MakeTree(folder);
    test::ClassWindow window("VkPumpedWindow", PumpedProc);
    g_pumped = 0;
    PostMessageA(window.Handle(), WM_USER + 7, 0, 0);
    EXPECT_TRUE(DeleteFolderTree(folder.Path() + (trailingBackslash ? "\\" : ""), true));
    EXPECT_FALSE(Exists(folder.Path()));
    EXPECT_EQ(g_pumped, 1u);
  }
}

TEST(FilesDelete, TreesThatCannotGoReportFalse) {
  TempFolder folder("kept");
  EXPECT_FALSE(DeleteFolderTree(folder / "missing", true));
  for (const std::string& path : {std::string(), kLongPath, std::string("Q:\\Setup")})
    EXPECT_FALSE(DeleteFolderTree(path, true)) << path;

  // Without clearing attributes, the read-only files stay.
  MakeTree(folder);
  EXPECT_FALSE(DeleteFolderTree(folder.Path(), false));
  EXPECT_TRUE(Exists(folder / "a.txt"));
  EXPECT_FALSE(Exists(folder / "sub\\c.txt"));

  // A file in use keeps itself and the folders above it; the rest goes.
  CreateDirectoryA((folder / "busy").c_str(), nullptr);
  MakeFile(folder / "busy\\open.txt");
  MakeFile(folder / "busy\\free.txt");
  {
    test::LockedFile lock(folder / "busy\\open.txt");
    ASSERT_TRUE(lock.Held());
    EXPECT_FALSE(DeleteFolderTree(folder.Path(), true));
  }
  EXPECT_TRUE(Exists(folder / "busy\\open.txt"));
  EXPECT_FALSE(Exists(folder / "busy\\free.txt"));
  EXPECT_FALSE(Exists(folder / "a.txt"));

  // A hidden subfolder is not entered, so it and its parent remain.
  TempFolder hidden("hidden");
  CreateDirectoryA((hidden / "h").c_str(), nullptr);
  MakeFile(hidden / "h\\inside.txt");
  SetFileAttributesA((hidden / "h").c_str(), FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(DeleteFolderTree(hidden.Path(), true));
  EXPECT_TRUE(Exists(hidden / "h\\inside.txt"));
}

// Links made by the test set-up (tests/win/doubles/install) stand for
// reparse points. Wine cannot remove them, so whether the link itself goes
// is not asserted; that nothing behind it is touched is.
const std::string kLinks = "C:\\vk_links";

bool IsLink(const std::string& path) {
  DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The target's files are all there.
void ExpectTargetUntouched(const std::string& target) {
  EXPECT_TRUE(Exists(target + "\\keep.txt"));
  EXPECT_TRUE(Exists(target + "\\sub\\keep.txt"));
}

TEST(FilesDelete, LinksGoAsLinksAtTheTopAndBelow) {
  if (!IsLink(kLinks + "\\top_link") || !IsLink(kLinks + "\\below\\inner_link"))
    GTEST_SKIP() << "the links are made by the test set-up (ctest)";

  // The folder given is itself a link: it may go or stay (under Wine), but
  // what it points to is never deleted, read-only files included.
  const std::string top = kLinks + "\\top_link";
  EXPECT_EQ(DeleteFolderTree(top, true), !Exists(top));
  EXPECT_EQ(DeleteFolderTree(top + "\\", true), !Exists(top));
  ExpectTargetUntouched(kLinks + "\\top_target");

  // Below: the folder's own files go, a link inside it is not followed, and
  // the read-only file behind it keeps its attribute.
  EXPECT_EQ(DeleteFolderTree(kLinks + "\\below", true), !Exists(kLinks + "\\below"));
  EXPECT_FALSE(Exists(kLinks + "\\below\\own.txt"));
  ExpectTargetUntouched(kLinks + "\\below_target");
  EXPECT_TRUE(GetFileAttributesA((kLinks + "\\below_target\\keep.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST(FilesFind, InsideATree) {
  TempFolder folder("find");
  MakeTree(folder);
  CreateDirectoryA((folder / "Hid").c_str(), nullptr);
  CreateDirectoryA((folder / "Hid\\Target").c_str(), nullptr);
  MakeFile(folder / "Hid\\secret.txt");
  SetFileAttributesA((folder / "Hid").c_str(), FILE_ATTRIBUTE_HIDDEN);

  EXPECT_EQ(FindFileInTree(folder.Path(), "d.txt"), folder / "sub\\deeper\\d.txt");
  EXPECT_EQ(FindFileInTree(folder.Path(), "a.txt"), folder / "a.txt");
  EXPECT_EQ(FindFileInTree(folder.Path(), "secret.txt"), "");  // hidden folders are not searched
  EXPECT_EQ(FindFileInTree(folder.Path(), "deeper"), "");       // a folder is not a file
  EXPECT_EQ(FindFolderInTree(folder.Path(), "DEEPER"), folder / "sub\\deeper");
  EXPECT_EQ(FindFolderInTree(folder.Path(), "sub\\Deeper"), folder / "sub\\deeper");
  EXPECT_EQ(FindFolderInTree(folder.Path(), "eeper"), "");  // whole names only
  EXPECT_EQ(FindFolderInTree(folder.Path(), "Target"), "");
  EXPECT_EQ(FindFileInTree(kLongPath, "x.txt"), "");
}

TEST(FilesFind, OnDrivesOfAType) {
  // A file at the root of C: is found before any folder is entered.
  const std::string name = "vk_find_" + std::to_string(GetCurrentProcessId()) + ".txt";
  MakeFile("C:\\" + name);
  EXPECT_EQ(FindFileOnDrives(name, DRIVE_FIXED), "C:\\" + name);
  DeleteFileA(("C:\\" + name).c_str());
  for (int type : {-1, DRIVE_RAMDISK}) EXPECT_EQ(FindFileOnDrives(name, type), "") << type;

  TempFolder folder("drives");
  EXPECT_EQ(FindFolderOnDrives(folder.Path(), DRIVE_FIXED), folder.Path());
  EXPECT_EQ(FindFolderOnDrives(folder.Path(), DRIVE_CDROM), "");  // absolute, other type: no search
  EXPECT_EQ(FindFolderOnDrives(folder / "missing", DRIVE_FIXED), "");
  EXPECT_EQ(FindFolderOnDrives("Q:\\Setup", DRIVE_NO_ROOT_DIR), "");
  EXPECT_EQ(FindFolderOnDrives(kLongPath, DRIVE_FIXED), "");
  EXPECT_EQ(FindFolderOnDrives("Setup", -1), "");
  EXPECT_EQ(FindFileOnDrives("", DRIVE_FIXED), "");  // at once, not after a walk of every drive
  EXPECT_EQ(FindFolderOnDrives("", DRIVE_FIXED), "");
}

}  // namespace
}  // namespace vk
