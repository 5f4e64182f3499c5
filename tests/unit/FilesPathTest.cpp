/*
 * Checks the string helpers for Windows paths: adding, removing and collapsing trailing and
 * repeated backslashes, splitting a path into name, folder and extension, and the drive tests that
 * pick the folder for a free-space query. Most tests run a table of input and expected output
 * through one call, so a new case is one more row. The double-byte fixture installs a lead-byte
 * test before each of its tests and clears it after, so only those tests treat a byte after a lead
 * byte as part of one character. The last test pins the exact text of the self-deleting batch file
 * and how its paths are quoted.
 */
#include <gtest/gtest.h>

#include "system/FilesPath.h"
#include "system/FilesCore.h"

namespace vk {
namespace {

// One table row: the input path, a flag whose meaning depends on the call under test (ignored
// where that call takes none), and the expected result.
struct PathCase {
  const char* path;
  bool flag;
  const char* expected;
};

TEST(FilesPath, SetTrailingBackslash) {
  const PathCase cases[] = {
      {"C:\\", false, "C:"},           {"C:\\", true, "C:\\"},
      {"C:\\Temp", true, "C:\\Temp\\"}, {"C:\\Temp\\", false, "C:\\Temp"},
      {"C:\\Temp\\\\", false, "C:\\Temp\\"},  // only one goes
      {"\\", false, "\\"},             {"C:", false, "C:"},
      {"a\\", false, "a\\"},           {"", true, "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(SetTrailingBackslash(c.path, c.flag), c.expected) << c.path << " " << c.flag;
}

TEST(FilesPath, RemoveTrailingBackslash) {
  const PathCase cases[] = {
      {"\\", false, ""}, {"a\\", false, "a"}, {"C:\\", false, "C:"}, {"C:\\x", false, "C:\\x"}, {"", false, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RemoveTrailingBackslash(c.path), c.expected) << c.path;
}

TEST(FilesPath, CollapseBackslashes) {
  // Runs of backslashes shrink to one, except that a leading run keeps two so a network path stays
  // one, and three leading backslashes become two; a true flag also drops the trailing backslash.
  const PathCase cases[] = {
      {"C:\\\\Temp\\\\\\Setup", false, "C:\\Temp\\Setup"},
      {"\\\\server\\\\share\\", false, "\\\\server\\share\\"},  // a network path keeps its two
      {"\\\\\\server", false, "\\\\server"},
      {"\\\\server\\share\\\\", true, "\\\\server\\share"},
      {"\\\\", false, "\\\\"},  // too short to change
      {"C:\\Temp\\", true, "C:\\Temp"},
  };
  for (const auto& c : cases) EXPECT_EQ(CollapseBackslashes(c.path, c.flag), c.expected) << c.path;
}

TEST(FilesPath, NamePartsOfAPath) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* ext;
    const char* withoutExt;
    const char* withoutAllExt;
  };
  // Each path is checked against five calls at once. Both slash kinds separate parts, a dot in a
  // folder name is no extension, and a drive-relative C:setup.exe splits after the colon. With
  // true, every extension goes (a.tar.gz gives a); with false only the last one goes (a.tar).
  const Case cases[] = {
      {"C:\\dir\\a.tar.gz", "a.tar.gz", "C:\\dir", ".gz", "a.tar", "a"},
      {"C:\\dir.d\\setup", "setup", "C:\\dir.d", "", "setup", "setup"},
      {"C:setup.exe", "setup.exe", "C:", ".exe", "setup", "setup"},
      {"dir/file.txt", "file.txt", "dir", ".txt", "file", "file"},
      {"plain.exe", "plain.exe", "", ".exe", "plain", "plain"},
      {"C:\\dir\\", "", "C:\\dir", "", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    EXPECT_EQ(FolderOf(c.path, false), c.folder) << c.path;
    EXPECT_EQ(FileExtension(c.path), c.ext) << c.path;
    EXPECT_EQ(FileNameWithoutExt(c.path, false), c.withoutExt) << c.path;
    EXPECT_EQ(FileNameWithoutExt(c.path, true), c.withoutAllExt) << c.path;
  }
  // The true flag keeps the folder's trailing backslash; a root folder keeps its backslash even
  // with false.
  EXPECT_EQ(FolderOf("C:\\setup.exe", true), "C:\\");
  EXPECT_EQ(FolderOf("\\setup.exe", false), "\\");
}

// A double-byte code page: 0x95 0x5C is one character whose second byte looks
// like a backslash.
class FilesPathDoubleByte : public ::testing::Test {
protected:
  // Lead bytes are 0x81 to 0x9F and 0xE0 to 0xFC; the byte after a lead byte is its trail, even
  // when it is itself in the lead range.
  void SetUp() override {
    SetLeadByteTest([](unsigned char ch) { return (ch >= 0x81 && ch <= 0x9F) || (ch >= 0xE0 && ch <= 0xFC); });
  }
  // Cleared after each test so the lead-byte rule does not reach tests run later in the same
  // process.
  void TearDown() override { SetLeadByteTest(nullptr); }
};

TEST_F(FilesPathDoubleByte, TrailBytesAreNotSeparators) {
  // 0x95 0x5C is one character, so there is no trailing backslash to remove, and with true a real
  // one is appended after it.
  EXPECT_EQ(SetTrailingBackslash("C:\\\x95\x5c", false), "C:\\\x95\x5c");
  EXPECT_EQ(SetTrailingBackslash("C:\\\x95\x5c", true), "C:\\\x95\x5c\\");
  EXPECT_EQ(RemoveTrailingBackslash("C:\\\x95\x5c"), "C:\\\x95\x5c");
  // Two lead-range bytes make one character, so the backslash after them is real.
  EXPECT_EQ(SetTrailingBackslash("C:\\\x81\x81\\", false), "C:\\\x81\x81");
  EXPECT_EQ(CollapseBackslashes("C:\\\x95\x5c\\x", false), "C:\\\x95\x5c\\x");
  // Only the two real backslashes after the character collapse to one; the 0x5C inside the
  // character is not part of that run.
  EXPECT_EQ(CollapseBackslashes("C:\\\x95\x5c\\\\x", false), "C:\\\x95\x5c\\x");
  EXPECT_EQ(FileNameOf("C:\\d\\\x95\x5c.txt"), "\x95\x5c.txt");
  EXPECT_EQ(FolderOf("C:\\\x95\x5c\\a.txt", false), "C:\\\x95\x5c");
}

TEST(FilesCore, DiskFreeQueryFolder) {
  struct Case {
    const char* path;
    bool extended;
    const char* folder;
    const char* root;  // the retry
  };
  // With extended set, slashes become backslashes and the drive letter is upper case; a bare drive
  // such as d: gives its root D:\, and without extended only the drive root is used. An empty path
  // gives empty results from both calls.
  const Case cases[] = {
      {"C:\\Temp\\Setup\\", true, "C:\\Temp", "C:\\"},
      {"C:/Temp/Setup", true, "C:\\Temp", "C:\\"},
      {"C:\\Temp", true, "C:\\Temp", "C:\\"},
      {"C:\\", true, "C:\\", "C:\\"},
      {"d:", true, "D:\\", "D:\\"},
      {"c:\\Temp\\Setup", false, "C:\\", "C:\\"},
      {"", true, "", ""},
  };
  for (const auto& c : cases) {
    // DriveRootOf is applied to the folder just computed, so each row's root is what that folder
    // reduces to.
    std::string folder = DiskFreeQueryFolder(c.path, c.extended);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(DriveRootOf(folder), c.root) << c.path;
  }
}

// A root needs a letter, a colon and a backslash; a lower-case letter passes, while a bare C: and
// a network share do not.
TEST(FilesCore, HasDriveRoot) {
  EXPECT_TRUE(HasDriveRoot("C:\\"));
  EXPECT_TRUE(HasDriveRoot("q:\\x"));
  EXPECT_FALSE(HasDriveRoot("C:"));
  EXPECT_FALSE(HasDriveRoot("Folder"));
  EXPECT_FALSE(HasDriveRoot("\\\\server\\share"));
}

TEST(FilesCore, WholeDrivesAreNotFolders) {
  // Whole drives: empty, a lone separator of either kind, a drive with or without its root, a
  // server alone, and a server with its share; a drive-relative name, a folder below a root or a
  // path starting with one backslash is not.
  for (const char* path : {"", "\\", "/", "C:", "c:\\", "C:/", "C:\\\\", "\\\\server", "\\\\server\\share",
                           "\\\\server\\share\\"})
    EXPECT_TRUE(IsWholeDrive(path)) << path;
  for (const char* path : {"C:\\Temp", "C:\\Temp\\", "\\\\server\\share\\dir", "Setup", "C:Setup", "\\Temp"})
    EXPECT_FALSE(IsWholeDrive(path)) << path;
}

TEST(FilesCore, SelfDeleteBatch) {
  // The expected loop: delete the file, stop once it is gone, otherwise count a try, give up after
  // 60 tries and wait with PING before the next one.
  const std::string loop =
      "SET TRIES=0\r\n:START\r\n"
      "DEL \"C:\\P Q\\X_a.exe\"\r\n"
      "IF NOT exist \"C:\\P Q\\X_a.exe\" GOTO DONE\r\n"
      "SET /A TRIES+=1\r\n"
      "IF %TRIES% GEQ 60 GOTO DONE\r\n"
      "\"C:\\S\\PING.EXE\" -n 2 127.0.0.1 >NUL\r\n"
      "GOTO START\r\n:DONE\r\n";
  EXPECT_EQ(SelfDeleteBatchText("C:\\P Q\\X_a.exe", "C:\\P Q", "C:\\T\\_DEL_ME_1.BAT", false, "C:\\S\\PING.EXE"),
            loop + "DEL \"C:\\T\\_DEL_ME_1.BAT\"\r\n");
  // With the flag set, the folder is removed with RD after the loop and before the batch deletes
  // itself.
  EXPECT_EQ(SelfDeleteBatchText("C:\\P Q\\X_a.exe", "C:\\P Q", "C:\\T\\_DEL_ME_1.BAT", true, "C:\\S\\PING.EXE"),
            loop + "RD \"C:\\P Q\"\r\nDEL \"C:\\T\\_DEL_ME_1.BAT\"\r\n");
  // "%" in any path is doubled, so that "%OS%" names a folder, not a variable;
  // what else cmd treats specially is plain inside quotes.
  const std::string text =
      SelfDeleteBatchText("C:\\app_%OS%\\a.exe", "C:\\app_%OS%", "C:\\%T%\\b.bat", true, "C:\\%S\\PING.EXE");
  EXPECT_NE(text.find("DEL \"C:\\app_%%OS%%\\a.exe\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("RD \"C:\\app_%%OS%%\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DEL \"C:\\%%T%%\\b.bat\"\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"C:\\%%S\\PING.EXE\" -n"), std::string::npos) << text;
  // The number is written in upper-case hexadecimal: 0x1A2B gives 1A2B.
  EXPECT_EQ(SelfDeleteBatchName(0x1A2B), "_DEL_ME_1A2B.BAT");
}

}  // namespace
}  // namespace vk
