/*
 * ExpandMacrosWith replaces angle-bracket macros in a text from three places: folders held in
 * MacroSettings, values asked of a MacroSource, and host values and a custom table supplied
 * through the settings. A fake source returns fixed texts and records each call. Tests therefore
 * check both the expanded text and that only the macros present in the text are asked for. Dot
 * resolving, folder macros and custom macros are each switched off in some case, and DateStampText
 * and DateTimeSeconds are checked on a fixed date.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "package/CommonCore.h"
#include "system/UtilsText.h"

namespace vk {
namespace {

// Values by name, and a record of every value asked for.
class FakeSource : public MacroSource {
public:
  // A MacroValue missing from the map comes back empty, because operator[] inserts an empty
  // string.
  std::map<MacroValue, std::string> values = {
      {MacroValue::LoggedUserName, "ann"},
      {MacroValue::RegisteredOwner, "Ann Owner"},
      {MacroValue::RegisteredOrganization, "Acme"},
      {MacroValue::ComputerName, "PC1"},
      {MacroValue::UserDomain, "DOM"},
      {MacroValue::WindowsDir, "C:\\Windows"},
      {MacroValue::SystemDir, "C:\\Windows\\system32"},
      {MacroValue::System16Dir, "C:\\Windows\\system"},
      {MacroValue::OriginDir, "E:\\Setup"},
      {MacroValue::StartMenuDir, "C:\\Menu"},
      {MacroValue::ProgramFilesDir, "C:\\Program Files"},
      {MacroValue::CommonFilesDir, "C:\\Program Files\\Common Files"},
      {MacroValue::FontDir, "C:\\Windows\\Fonts"},
      {MacroValue::OwnDir, "C:\\Own"},
      {MacroValue::TempDir, "C:\\Temp"},
  };
  std::map<ShellFolder, std::string> shell = {{ShellFolder::UserDesktopDir, "C:\\Users\\ann\\Desktop"},
                                              {ShellFolder::AllUsersDir, "C:\\ProgramData"}};
  // Each lookup appends "value N", "shell N" or "runtime N" with the enum's number, so tests
  // compare exact call sequences.
  std::vector<std::string> asked;

  std::string Value(MacroValue which) override {
    asked.push_back("value " + std::to_string(static_cast<int>(which)));
    return values[which];
  }
  std::string SpecialFolder(ShellFolder which) override {
    asked.push_back("shell " + std::to_string(static_cast<int>(which)));
    return shell[which];
  }
  std::string RunTimeDir(int index) override {
    asked.push_back("runtime " + std::to_string(index));
    return "C:\\RT" + std::to_string(index);
  }
  // Wraps the code in brackets, so a test sees which code arrived without depending on the clock.
  std::string DateText(char code) override { return std::string("[D") + code + "]"; }
  // Marks what it was given, so a test sees which texts were resolved.
  std::string FullPath(const std::string& path) override { return "full(" + path + ")"; }
};

// The source is taken by value in Expand, so its call record must be copied out alongside the
// text.
struct Expanded {
  std::string text;
  std::vector<std::string> asked;
};

MacroSettings Settings() {
  MacroSettings settings;
  settings.installDir = "C:\\Prog";
  settings.commonDir = "C:\\Common";
  settings.auxDir = "C:\\Aux";
  return settings;
}

// Defaults give the usual case: Settings(), dots kept, folder and custom macros on, a fresh fake
// source, and a backslash as the separator.
Expanded Expand(const std::string& text, const MacroSettings& settings = Settings(), bool resolveDots = false,
                bool withDirs = true, bool withCustom = true, FakeSource source = FakeSource()) {
  std::string result = ExpandMacrosWith(source, settings, text, "\\", resolveDots, withDirs, withCustom);
  return {result, source.asked};
}

// The cases show the rule. "<InstallDir>x" gives "C:\Prog\x", "<InstallDir> /x" keeps the folder
// bare, and in "<InstallDir>\a <InstallDir>" the first occurrence, followed by a backslash, gives
// both a trailing backslash. <RunTimeDir_9> and unknown names stay literal.
TEST(ExpandMacros, FolderMacrosFollowTheSuffixRule) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"<installdir>\\bin\\app.exe", "C:\\Prog\\bin\\app.exe"},
      {"<InstallDir>", "C:\\Prog"},
      {"<InstallDir> /x", "C:\\Prog /x"},
      {"<InstallDir>x", "C:\\Prog\\x"},
      {"|<InstallDir>|<TempDir>|", "|C:\\Prog|C:\\Temp|"},
      {",<InstallDir>,<TempDir>\\a,", ",C:\\Prog,C:\\Temp\\a,"},
      {"a<InstallDir>a", "aC:\\Prog\\a"},                          // a letter is no list separator
      {"|<InstallDir>|x", "|C:\\Prog\\|x"},                        // not a list: it does not end with "|"
      {"<InstallDir>\\a <InstallDir>", "C:\\Prog\\a C:\\Prog\\"},  // the first occurrence decides
      {"<Application Folder>\\a <InstallDir>b", "C:\\Prog\\a b"},
      {"<AbsoluteDir>D:\\x", "D:\\x"},
      {"<Common Folder>|<Auxiliary Folder>", "C:\\Common\\|C:\\Aux"},
      {"<InstallCommonDir>\\<InstallAuxDir>", "C:\\Common\\C:\\Aux"},
      {"<Windows Directory>;<System Directory>;<System16 Directory>",
       "C:\\Windows\\;C:\\Windows\\system32\\;C:\\Windows\\system"},
      {"<WinDir> <WinSysDir> <WinSys32Dir> <WinSys16Dir>",
       "C:\\Windows C:\\Windows\\system32 C:\\Windows\\system32 C:\\Windows\\system"},
      {"<InstallDrive>x <WinDrive> <WinSysDrive> <OriginDrive>", "C:\\x C:\\ C:\\ E:\\"},
      {"<InstallDisk>x <WinDisk> <WinSysDisk> <OriginDisk>", "C:x C: C: E:"},
      {"<StartMenuDir> <ProgramFilesDir> <CommonFilesDir> <FontDir>",
       "C:\\Menu C:\\Program Files C:\\Program Files\\Common Files C:\\Windows\\Fonts"},
      {"<SrcDir> <OriginDir> <TempDir> <ServiceDir>", "C:\\Own E:\\Setup C:\\Temp C:\\Own"},
      {"<UserDesktopDir>\\Product.lnk", "C:\\Users\\ann\\Desktop\\Product.lnk"},
      {"<RunTimeDir_1>\\a <RunTimeDir_8>", "C:\\RT1\\a C:\\RT8"},
      {"<RunTimeDir_9>", "<RunTimeDir_9>"},
      {"<NoSuchDir>\\x", "<NoSuchDir>\\x"},
      {"no macro at all", "no macro at all"},
      {"C:\\a\\\\b <x", "C:\\a\\\\b <x"},  // nothing replaced: doubled backslashes stay
  };
  // Each case expands with a fresh default source, so values come from FakeSource's table.
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text).text, c.expected) << c.text;
}

TEST(ExpandMacros, EveryShellFolderMacroAsksItsFolder) {
  // Indexed by ShellFolder value, so the order must match the enum. Each round gives only folder i
  // a distinctive path, so a wrong mapping shows as a mismatch.
  const char* macros[kShellFolderCount] = {"<UserDir>",
                                           "<UserAppDataDir>",
                                           "<UserLocalAppDataDir>",
                                           "<MyDocumentsDir>",
                                           "<UserStartMenuDir>",
                                           "<UserStartProgramMenuDir>",
                                           "<UserDesktopDir>",
                                           "<DocumentsAndSettingsDir>",
                                           "<AllUsersDir>",
                                           "<AllUsersAppDataDir>",
                                           "<AllUsersDocumentsDir>",
                                           "<AllUsersStartMenuDir>",
                                           "<AllUsersStartProgramMenuDir>",
                                           "<AllUsersDesktopDir>"};
  for (int i = 0; i < kShellFolderCount; ++i) {
    FakeSource source;
    source.shell[static_cast<ShellFolder>(i)] = "S:\\" + std::to_string(i);
    EXPECT_EQ(Expand(std::string(macros[i]) + "\\f", Settings(), false, true, true, source).text,
              "S:\\" + std::to_string(i) + "\\f")
        << macros[i];
  }
}

TEST(ExpandMacros, DoubledBackslashesCollapseAfterAFolderButANetworkPathKeepsItsLead) {
  MacroSettings settings = Settings();
  settings.installDir = "\\\\srv\\share\\";
  EXPECT_EQ(Expand("<InstallDir>\\x", settings).text, "\\\\srv\\share\\x");
  settings.installDir = "C:\\";
  EXPECT_EQ(Expand("<InstallDir>\\x", settings).text, "C:\\x");
}

TEST(ExpandMacros, FixedValuesAndHostValues) {
  MacroSettings settings = Settings();
  settings.lastExitCode = 3010;
  settings.requiredSpace = 1572864;  // 1.5 MB rounds up
  // The callback echoes the name in braces, showing which name each macro asks for.
  // <EnteredUserName> asks for UserName without the prefix, while <EnteredStartProgramMenu> keeps
  // it.
  settings.hostValue = [](std::string_view name) { return "{" + std::string(name) + "}"; };
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"<LoggedUserName>/<UserName>/<CompanyName>/<ComputerName>/<CurrentDomainName>", "ann/Ann Owner/Acme/PC1/DOM"},
      {"<LastExecutableExitCode> <ReqFreeDiskSpaceMB>", "3010 2"},
      {"<EnteredUserName><EnteredCompanyName><EnteredSerialNum><EnteredStartProgramMenu>",
       "{UserName}{CompanyName}{SerialNum}{EnteredStartProgramMenu}"},
      {"<VendorCompanyName><ProjectName><ProgramDescriptiveName><ProgramVersion><SelectedLanguage>",
       "{VendorCompanyName}{ProjectName}{ProgramDescriptiveName}{ProgramVersion}{SelectedLanguage}"},
      {"<UnInstallExePath>x", "{UnInstallExePath}x"},  // no suffix
      {"<USERNAME> <username>", "Ann Owner Ann Owner"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, settings).text, c.expected) << c.text;

  // Unset in the launcher: empty host values, zero numbers.
  EXPECT_EQ(Expand("[<EnteredSerialNum>] <LastExecutableExitCode> <ReqFreeDiskSpaceMB>").text, "[] 0 0");
}

// Inserted values are final, so a value holding macro syntax is copied as it stands. Custom table
// entries are expanded against the built-in macros, but never against the table itself.
TEST(ExpandMacros, ValuesAreNotExpandedAgainButCustomValuesAre) {
  FakeSource source;
  source.values[MacroValue::LoggedUserName] = "<TempDir>";
  source.values[MacroValue::ProgramFilesDir] = "D:\\<WinDir>";
  MacroSettings settings = Settings();
  settings.hostValue = [](std::string_view) { return std::string("<Date=6>"); };
  // Entries are |-separated name=value pairs, matched without case, so <A> finds <a>. <a> yields
  // <B> without going on to <B>=x, and <Loop> expands only once.
  settings.customMacros = "|<App>=<ProgramFilesDir>\\App|<a>=<B>|<B>=x|<Loop>=<Loop><Loop>|";
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"<LoggedUserName>", "<TempDir>"},
      {"<ProgramFilesDir>\\x", "D:\\<WinDir>\\x"},
      {"<EnteredSerialNum>", "<Date=6>"},
      {"<App>\\bin", "D:\\<WinDir>\\App\\bin"},  // the author's macro built from others
      {"<A>", "<B>"},                            // the table does not feed itself
      {"<Loop>", "<Loop><Loop>"},
      {"<a <B> <Unknown>", "<a x <Unknown>"},
      {"<Install<AbsoluteDir>Dir>", "<InstallDir>"},  // no macro forms across a value
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, settings, false, true, true, source).text, c.expected) << c.text;

  // With custom macros off, <App> stays literal.
  EXPECT_EQ(Expand("<App>", settings, false, true, false, source).text, "<App>");
  // With folder macros off, <ProgramFilesDir> in <App>'s value and <TempDir> both stay literal,
  // while the custom macro itself still expands.
  EXPECT_EQ(Expand("<App>|<TempDir>", settings, false, false, true, source).text, "<ProgramFilesDir>\\App|<TempDir>");
}

// Each stamp is answered by the source's DateText, so "[D6]" shows that code 6 reached it.
// <Date=9> and an unclosed <Date=6 stay as written.
TEST(ExpandMacros, OnlyTheFirstValidDateStampIsReplaced) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"log-<Date=6>.txt", "log-[D6].txt"}, {"<date=#>", "[D#]"},   {"<Date=9>", "<Date=9>"}, {"<Date=6", "<Date=6"},
      {"<Date=6><Date=1>", "[D6]<Date=1>"}, {"<Date=7x>", "[D7]>"},  // the code and the next character go
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text).text, c.expected) << c.text;
}

// Lookups are lazy. The exit code and date stamps ask the source nothing, and with folder macros
// off even <UserDesktopDir> asks nothing.
TEST(ExpandMacros, AsksOnlyForWhatTheTextHolds) {
  EXPECT_EQ(Expand("<UserDesktopDir>\\Product.lnk").asked, std::vector<std::string>{"shell 6"});
  EXPECT_TRUE(Expand("<LastExecutableExitCode> <Date=6> C:\\x").asked.empty());
  EXPECT_EQ(Expand("<RunTimeDir_3>").asked, std::vector<std::string>{"runtime 3"});
  // The Windows folder once for the folder, the drive and the disk.
  EXPECT_EQ(Expand("<WinDir>\\a <WinDrive> <WinDisk>").asked, std::vector<std::string>{"value 5"});
  EXPECT_TRUE(Expand("<UserDesktopDir>", Settings(), false, false).asked.empty());
}

// The folder comes from the service-list entry whose file name matches the name after
// <ServiceDir>, compared without case. With no match it falls back to OwnDir, C:\Own here.
TEST(ExpandMacros, ServiceDirIsTheListedProgramsFolderThatTheTextNames) {
  MacroSettings settings = Settings();
  settings.serviceList = "|C:\\Svc\\a.exe|D:\\Other\\b.exe|";
  EXPECT_EQ(Expand("<ServiceDir>\\b.exe", settings).text, "D:\\Other\\b.exe");
  EXPECT_EQ(Expand("<ServiceDir>\\A.EXE /run", settings).text, "C:\\Svc\\A.EXE /run");
  EXPECT_EQ(Expand("<ServiceDir>\\c.exe", settings).text, "C:\\Own\\c.exe");
}

// With resolveDots on, a whole path, or each |- or ,-separated item that holds a ".." segment, is
// passed to FullPath. "a..b" inside a name is no segment, and items without dots skip FullPath.
TEST(ExpandMacros, ResolvesDotsInAPathOrInEachListItem) {
  struct Case {
    const char* text;
    bool resolveDots;
    const char* expected;
  } cases[] = {
      {"C:\\Prog\\bin\\..\\app.exe", true, "full(C:\\Prog\\bin\\..\\app.exe)"},  // no "<": dots only
      {"<InstallDir>\\bin\\..\\app.exe", true, "full(C:\\Prog\\bin\\..\\app.exe)"},
      {"..\\app.exe", true, "full(..\\app.exe)"},
      {"|<InstallDir>\\..\\a|<TempDir>|", true, "|full(C:\\Prog\\..\\a)|C:\\Temp|"},
      {",a,..\\b", true, ",a,full(..\\b)"},
      {"C:\\a..b\\c", true, "C:\\a..b\\c"},
      {"C:\\Prog\\bin\\..\\app.exe", false, "C:\\Prog\\bin\\..\\app.exe"},
  };
  for (const Case& c : cases) EXPECT_EQ(Expand(c.text, Settings(), c.resolveDots).text, c.expected) << c.text;
}

// months is indexed from 0, so months[2] is March. Code 0 gives whole days from 1 January 2000,
// and 5 March 2024 is 24*365+6+64 = 8830 days later.
TEST(DateStampText, PatternsOfAFixedDate) {
  DateNames names;
  names.dateSeparator = ".";
  names.timeSeparator = "-";
  names.months[2] = "Maerz";
  const double date = DateTimeFromFields(2024, 3, 5, 13, 7, 9);
  struct Case {
    char code;
    const char* expected;
  } cases[] = {
      {'#', "05.Maerz.2024"},
      {'0', "8830"},
      {'1', "05-03-24"},
      {'2', "03-05-24"},
      {'3', "24-03-05"},
      {'4', "05-03-2024"},
      {'5', "03-05-2024"},
      {'6', "2024-03-05"},
      {'7', "2024-03-05 13-07-09"},
      {'8', ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DateStampText(c.code, date, names), c.expected) << c.code;
  // Whole days either side of 1 January 2000.
  EXPECT_EQ(DateStampText('0', DateTimeFromFields(1999, 12, 31, 12), names), "0");
  // 29 December 1999 gives "3" rather than "-3", and noon on 31 December gives "0", so the count
  // is the whole-day distance without sign.
  EXPECT_EQ(DateStampText('0', DateTimeFromFields(1999, 12, 29), names), "3");
}

TEST(DateStampText, SecondsOfTheDayClock) {
  // Seconds count from 30 December 1899, so one second past that midnight gives 1. 5 March 2024 is
  // day 36526+8830 = 45356.
  EXPECT_EQ(DateTimeSeconds(DateTimeFromFields(1899, 12, 30, 0, 0, 1)), 1);
  EXPECT_EQ(DateTimeSeconds(DateTimeFromFields(2024, 3, 5, 13, 7, 9)), 45356LL * 86400 + 13 * 3600 + 7 * 60 + 9);
}

}  // namespace
}  // namespace vk
