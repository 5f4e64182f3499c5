/*
 * Checks that the "<...>" macros expand to the folders, names, install paths, origin and dates
 * that Windows itself reports, and that ShellDir finds its folders with and without the folder
 * library. The helpers at the top ask the system APIs directly and bring the results into the
 * macros' form, with no trailing backslash except on a drive root. The install and origin tests
 * change process-wide state, so they reset it or run a copied probe in its own process.
 */
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "SysProbe.h"
#include "WinTestSupport.h"
#include "package/Common.h"
#include "package/ShellDir.h"
#include "system/FilesPath.h"
#include "system/UtilsSysInfo.h"
#include "system/UtilsText.h"

namespace vk {
namespace {

using test::TempFolder;

// The system's answers, asked directly.
std::string Trimmed(std::string path) {
  // A drive root such as "C:\" is only 3 long and keeps its backslash; longer paths lose one
  // trailing backslash.
  if (path.size() > 3 && path.back() == '\\') path.pop_back();
  return path;
}
std::string WindowsFolder() {
  char buffer[MAX_PATH] = {};
  GetWindowsDirectoryA(buffer, MAX_PATH);
  return Trimmed(buffer);
}
std::string TempPath() {
  char buffer[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, buffer);
  return Trimmed(buffer);
}
std::string FolderPath(int csidl) {
  char buffer[MAX_PATH] = {};
  return SHGetFolderPathA(nullptr, csidl, nullptr, 0, buffer) == S_OK ? buffer : "";
}
std::string SpecialPath(int csidl) {
  char buffer[MAX_PATH] = {};
  return SHGetSpecialFolderPathA(nullptr, buffer, csidl, FALSE) ? buffer : "";
}
// With no backslash, rfind gives npos and the whole path comes back.
std::string Parent(const std::string& path) { return path.substr(0, path.rfind('\\')); }
std::string RegString(HKEY root, const char* key, const char* name) {
  char buffer[1024] = {};
  // One byte is held back so the text stays terminated at any stored size.
  DWORD size = sizeof buffer - 1;
  return RegGetValueA(root, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) == ERROR_SUCCESS ? buffer : "";
}

TEST(Common, FolderMacrosGiveTheFoldersWineReports) {
  // CSIDL_FLAG_CREATE makes the shell create the folder when it is missing, so a fresh profile
  // still answers.
  const std::string documents = FolderPath(CSIDL_PERSONAL | CSIDL_FLAG_CREATE);
  const std::string commonAppData = FolderPath(CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE);
  ASSERT_FALSE(documents.empty());
  const char* kShellFolders = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  struct Case {
    const char* macro;
    std::string expected;
  } cases[] = {
      {"<WinDir>", WindowsFolder()},
      {"<Windows Directory>", WindowsFolder()},
      {"<WinSysDir>", test::SystemFolder()},
      {"<WinSys32Dir>", test::SystemFolder()},
      {"<System Directory>", test::SystemFolder()},
      {"<WinSys16Dir>", WindowsFolder() + "\\system"},  // Wine has both system and system32
      {"<System16 Directory>", WindowsFolder() + "\\system"},
      {"<WinDrive>", WindowsFolder().substr(0, 3)},
      {"<WinSysDisk>", test::SystemFolder().substr(0, 2)},
      {"<TempDir>", TempPath()},
      {"<SrcDir>", Trimmed(test::ExeDir())},
      {"<OriginDir>", Trimmed(test::ExeDir())},  // no "/OriginExe=": our own folder
      {"<ServiceDir>", Trimmed(test::ExeDir())},
      {"<StartMenuDir>", RegString(HKEY_CURRENT_USER, kShellFolders, "Start Menu")},
      {"<FontDir>", RegString(HKEY_CURRENT_USER, kShellFolders, "Fonts")},
      {"<ProgramFilesDir>", RegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "ProgramFilesDir")},
      {"<CommonFilesDir>", RegString(HKEY_LOCAL_MACHINE, kCurrentVersion, "CommonFilesDir")},
      {"<UserDir>", Parent(documents)},
      {"<UserAppDataDir>", FolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE)},
      {"<UserLocalAppDataDir>", FolderPath(CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE)},
      {"<MyDocumentsDir>", documents},
      {"<UserStartMenuDir>", SpecialPath(CSIDL_STARTMENU)},
      {"<UserStartProgramMenuDir>", SpecialPath(CSIDL_PROGRAMS)},
      {"<UserDesktopDir>", SpecialPath(CSIDL_DESKTOPDIRECTORY)},
      {"<DocumentsAndSettingsDir>", Parent(Parent(documents))},
      {"<AllUsersDir>", Parent(commonAppData)},
      {"<AllUsersAppDataDir>", commonAppData},
      {"<AllUsersDocumentsDir>", FolderPath(CSIDL_COMMON_DOCUMENTS | CSIDL_FLAG_CREATE)},
      {"<AllUsersStartMenuDir>", SpecialPath(CSIDL_COMMON_STARTMENU)},
      {"<AllUsersStartProgramMenuDir>", SpecialPath(CSIDL_COMMON_PROGRAMS)},
      {"<AllUsersDesktopDir>", SpecialPath(CSIDL_COMMON_DESKTOPDIRECTORY)},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.expected.empty()) << c.macro;
    // On its own a macro gives the folder with no trailing backslash; followed by "\x" it must
    // join with exactly one.
    EXPECT_TRUE(test::SamePath(ExpandMacros(c.macro, "\\", true, true, true), c.expected)) << c.macro;
    // Followed by more path: exactly one backslash between.
    EXPECT_TRUE(test::SamePath(ExpandMacros(std::string(c.macro) + "\\x", "\\", true, true, true),
                               SetTrailingBackslash(c.expected, true) + "x"))
        << c.macro;
  }
}

TEST(Common, NamesOfTheUserAndTheMachine) {
  char user[256] = {}, computer[256] = {};
  DWORD userSize = sizeof user, computerSize = sizeof computer;
  GetUserNameA(user, &userSize);
  GetComputerNameA(computer, &computerSize);
  // LoggedUserName is the logon name, while UserName and CompanyName follow the registered owner
  // and organization.
  EXPECT_EQ(ExpandMacros("<LoggedUserName>@<ComputerName>", "\\", true, true, true),
            std::string(user) + "@" + computer);
  EXPECT_EQ(ExpandMacros("<UserName>|<CompanyName>|<CurrentDomainName>", "\\", true, true, true),
            RegisteredOwner() + "|" + RegisteredOrganization() + "|" + UserDomain());
}

TEST(Common, InstallFoldersAndDotsForTheAgent) {
  TempFolder folder("macros");
  SetInstallDirs(folder.Path(), folder / "common", folder / "aux");
  // ".." is resolved during expansion, so "bin\.." disappears.
  EXPECT_EQ(ExpandMacros("<InstallDir>\\bin\\..\\app.exe", "\\", true, true, true), folder / "app.exe");
  EXPECT_EQ(ExpandMacros("|<InstallCommonDir>\\..\\x|<InstallAuxDir>|", "\\", true, true, true),
            "|" + (folder / "x") + "|" + (folder / "aux") + "|");
  EXPECT_EQ(ExpandMacros("<InstallDrive>", "\\", true, true, true), folder.Path().substr(0, 3));
  // Clears the install folders so later tests see none.
  SetInstallDirs("", "", "");
}

TEST(Common, OriginFromTheSwitchElseOurOwnPath) {
  TempFolder folder("origin");
  const std::string probe = folder / "setup.exe";
  // The origin comes from the running program, so the probe is copied to a known path and run as a
  // separate process.
  ASSERT_TRUE(CopyFileA(test::ProbeProgram().c_str(), probe.c_str(), TRUE));
  test::ProbeReport own = test::RunProbe(probe, "origin");
  EXPECT_TRUE(test::SamePath(own["exe"], probe));
  EXPECT_TRUE(test::SamePath(own["dir"], folder.Path()));
  test::ProbeReport given = test::RunProbe(probe, "origin \"/OriginExe=D:\\Media Disk\\Setup.exe\"");
  EXPECT_EQ(given["exe"], "D:\\Media Disk\\Setup.exe");
  EXPECT_EQ(given["dir"], "D:\\Media Disk");
  // Every origin macro in the probe derives from the switch's path, not from the probe's own
  // folder.
  EXPECT_EQ(given["macros"], "D:\\Media Disk\\x D:\\ D:");
}

TEST(Common, DatesFromTheSystemsClockAndNames) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  char month[64] = {}, separator[8] = {}, stamp[16];
  // The twelve month-name constants are consecutive, so adding the month picks its name.
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SMONTHNAME1 + now.wMonth - 1, month, sizeof month);
  GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, sizeof separator);
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
  char day[8];
  std::snprintf(day, sizeof day, "%02d", now.wDay);
  // (A run across midnight would see two days; the test asks the clock again.)
  EXPECT_EQ(ExpandMacros("log-<Date=6>.txt", "\\", true, true, true), "log-" + std::string(stamp) + ".txt");
  // "<Date=6>" gives year-month-day; DateText('#') gives day, separator, month name, separator and
  // year.
  EXPECT_EQ(DateText('#'), std::string(day) + separator + month + separator + std::to_string(now.wYear));
  // The day clock in whole seconds: the same day count as the local date.
  EXPECT_EQ(NowSeconds() / 86400, static_cast<int64_t>(DateTimeFromFields(now.wYear, now.wMonth, now.wDay)));
}

TEST(ShellDir, WithoutTheFolderLibraryTheProfileNames) {
  // The library name does not exist, so FolderPath answers "" and ShellFolderPath must use its
  // fallbacks.
  SystemShellQueries missing("NoSuchShFolder.dll");
  SystemShellQueries present;
  EXPECT_EQ(missing.FolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE), "");
  EXPECT_EQ(present.FolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE), FolderPath(CSIDL_APPDATA | CSIDL_FLAG_CREATE));
  // Wine has no "Profiles" folder under the Windows folder: the Windows folder itself.
  EXPECT_TRUE(test::SamePath(ShellFolderPath(ShellFolder::UserAppDataDir, missing, false),
                             WindowsFolder() + "\\Application Data"));
  // The last argument true adds a trailing backslash; the Windows folder itself stands in for the
  // user folder.
  EXPECT_TRUE(test::SamePath(ShellFolderPath(ShellFolder::UserDir, missing, true), WindowsFolder() + "\\"));
  // The other query still answers.
  EXPECT_TRUE(test::SamePath(ShellFolderPath(ShellFolder::UserDesktopDir, missing, false),
                             SpecialPath(CSIDL_DESKTOPDIRECTORY)));
}

TEST(ShellDir, EveryFolderWithOrWithoutItsBackslash) {
  // Walks every ShellFolder value from 0 to kShellFolderCount - 1; the version with a backslash
  // must be the other plus exactly one.
  for (int i = 0; i < kShellFolderCount; ++i) {
    const std::string with = ShellDir(static_cast<ShellFolder>(i), true);
    const std::string without = ShellDir(static_cast<ShellFolder>(i), false);
    EXPECT_EQ(with, without + "\\") << i;
    EXPECT_NE(without.back(), '\\') << i;
  }
}

}  // namespace
}  // namespace vk
