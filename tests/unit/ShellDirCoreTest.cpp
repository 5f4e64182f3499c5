/*
 * Tests of ShellFolderPath, which builds each named shell folder from a ShellQueries object. It
 * keeps a shell answer that exists, derives parent folders from other answers, and otherwise falls
 * back to names under the owner's profile or the Windows folder. FakeShell stands for a whole
 * system, and the last argument asks for a trailing backslash.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "package/ShellDirCore.h"

namespace vk {
namespace {

// A system given by the shell's answers and the folders that exist.
class FakeShell : public ShellQueries {
public:
  // An id missing from a map answers an empty path, as a shell without that answer would.
  std::map<int, std::string> folderPaths, specialPaths;
  std::set<std::string> folders;
  std::string FolderPath(int csidl) override { return folderPaths[csidl]; }
  std::string SpecialFolderPath(int csidl) override { return specialPaths[csidl]; }
  bool FolderExists(const std::string& path) override { return folders.count(path) != 0; }
  std::string WindowsDir() override { return "C:\\WINDOWS"; }
  // The owner's name forms the Profiles folder that the shell-less fallback looks for.
  std::string RegisteredOwner() override { return "Ann"; }
};

// A system whose shell answers every query, every folder existing.
FakeShell ModernSystem() {
  FakeShell s;
  s.folderPaths = {{0x8005, "C:\\Users\\Ann\\Documents"},
                   {0x801A, "C:\\Users\\Ann\\AppData\\Roaming"},
                   {0x801C, "C:\\Users\\Ann\\AppData\\Local"},
                   {0x8023, "C:\\All\\AppData"},
                   {0x802E, "C:\\All\\Documents"}};
  s.specialPaths = {{0x0B, "C:\\Menu\\Ann"}, {0x02, "C:\\Menu\\Ann\\Programs"}, {0x10, "C:\\Users\\Ann\\Desktop"},
                    {0x16, "C:\\Menu\\All"}, {0x17, "C:\\Menu\\All\\Programs"}, {0x19, "C:\\All\\Desktop"}};
  for (const auto& answers : {s.folderPaths, s.specialPaths}) {
    for (const auto& [id, path] : answers) s.folders.insert(path);
  }
  // These are the parent folders the cases expect, made to exist just like the answers.
  s.folders.insert({"C:\\Users\\Ann", "C:\\Users", "C:\\All", "C:\\WINDOWS"});
  return s;
}

TEST(ShellDirCore, TheShellsAnswersAndTheirParents) {
  FakeShell s = ModernSystem();
  struct Case {
    ShellFolder which;
    // The user's folder is the parent of the documents answer, and Documents and Settings is its
    // parent in turn. The all-users folder is the parent of the all-users application data answer.
    // When a backslash is asked for, each path gains exactly one.
    const char* expected;
  } cases[] = {
      {ShellFolder::UserDir, "C:\\Users\\Ann"},
      {ShellFolder::UserAppDataDir, "C:\\Users\\Ann\\AppData\\Roaming"},
      {ShellFolder::UserLocalAppDataDir, "C:\\Users\\Ann\\AppData\\Local"},
      {ShellFolder::MyDocumentsDir, "C:\\Users\\Ann\\Documents"},
      {ShellFolder::UserStartMenuDir, "C:\\Menu\\Ann"},
      {ShellFolder::UserStartProgramMenuDir, "C:\\Menu\\Ann\\Programs"},
      {ShellFolder::UserDesktopDir, "C:\\Users\\Ann\\Desktop"},
      {ShellFolder::DocumentsAndSettingsDir, "C:\\Users"},
      {ShellFolder::AllUsersDir, "C:\\All"},
      {ShellFolder::AllUsersAppDataDir, "C:\\All\\AppData"},
      {ShellFolder::AllUsersDocumentsDir, "C:\\All\\Documents"},
      {ShellFolder::AllUsersStartMenuDir, "C:\\Menu\\All"},
      {ShellFolder::AllUsersStartProgramMenuDir, "C:\\Menu\\All\\Programs"},
      {ShellFolder::AllUsersDesktopDir, "C:\\All\\Desktop"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShellFolderPath(c.which, s, false), c.expected) << static_cast<int>(c.which);
    EXPECT_EQ(ShellFolderPath(c.which, s, true), std::string(c.expected) + "\\") << static_cast<int>(c.which);
  }
}

TEST(ShellDirCore, WithoutTheShellTheProfileAndWindowsNames) {
  // No shell answers at all; with and without a "Profiles" folder of the owner.
  for (bool profiles : {true, false}) {
    FakeShell s;
    s.folders = {"C:\\WINDOWS"};
    if (profiles) s.folders.insert({"C:\\WINDOWS\\Profiles\\Ann", "C:\\WINDOWS\\Profiles\\Ann\\Start Menu"});
    const std::string user = profiles ? "C:\\WINDOWS\\Profiles\\Ann" : "C:\\WINDOWS";
    struct Case {
      ShellFolder which;
      // Only the profile and its Start Menu are made to exist, yet the other names under the
      // profile are still expected, so the fallback checks no more than these two. The user's
      // program menu and desktop always come from the Windows folder.
      std::string expected;
    } cases[] = {
        {ShellFolder::UserDir, user},
        {ShellFolder::UserAppDataDir, user + "\\Application Data"},
        {ShellFolder::UserLocalAppDataDir, user + "\\Application Data"},
        {ShellFolder::MyDocumentsDir, user + "\\My Documents"},
        // The user's start menu where it exists, else all users' (the Windows folder's).
        {ShellFolder::UserStartMenuDir, profiles ? user + "\\Start Menu" : "C:\\WINDOWS\\Start Menu"},
        {ShellFolder::UserStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
        {ShellFolder::UserDesktopDir, "C:\\WINDOWS\\Desktop"},
        {ShellFolder::DocumentsAndSettingsDir, user},
        {ShellFolder::AllUsersDir, "C:\\WINDOWS"},
        {ShellFolder::AllUsersAppDataDir, "C:\\WINDOWS\\Application Data"},
        {ShellFolder::AllUsersDocumentsDir, "C:\\WINDOWS\\Documents"},
        {ShellFolder::AllUsersStartMenuDir, "C:\\WINDOWS\\Start Menu"},
        {ShellFolder::AllUsersStartProgramMenuDir, "C:\\WINDOWS\\Start Menu\\Programs"},
        {ShellFolder::AllUsersDesktopDir, "C:\\WINDOWS\\Desktop"},
    };
    for (const Case& c : cases) {
      EXPECT_EQ(ShellFolderPath(c.which, s, false), c.expected) << profiles << " " << static_cast<int>(c.which);
    }
  }
}

TEST(ShellDirCore, AnAnswerThatDoesNotExistGivesWayToTheFallback) {
  FakeShell s = ModernSystem();
  s.folders.erase("C:\\Users\\Ann\\AppData\\Roaming");
  s.folders.erase("C:\\Users\\Ann\\Desktop");
  s.folders.erase("C:\\Users\\Ann\\Documents");  // and with it the user's folder
  // Without the documents answer, the user's folder falls back to the Windows folder, and the
  // application data follows it. The missing user desktop gives way to the all-users desktop, not
  // the Windows one.
  EXPECT_EQ(ShellFolderPath(ShellFolder::UserAppDataDir, s, false), "C:\\WINDOWS\\Application Data");
  EXPECT_EQ(ShellFolderPath(ShellFolder::UserDir, s, false), "C:\\WINDOWS");
  EXPECT_EQ(ShellFolderPath(ShellFolder::UserDesktopDir, s, true), "C:\\All\\Desktop\\");
  // A drive root keeps its backslash only when asked for one.
  s.folderPaths[0x8023] = "C:\\ProgramData";
  // With that answer placed directly under C:, its parent is the bare drive, which is added to the
  // existing folders.
  s.folders.insert({"C:\\ProgramData", "C:"});
  EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersDir, s, false), "C:");
  EXPECT_EQ(ShellFolderPath(ShellFolder::AllUsersDir, s, true), "C:\\");
}

}  // namespace
}  // namespace vk
