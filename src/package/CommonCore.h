// Path macros: "<InstallDir>\bin\app.exe", "<TempDir>\log-<Date=6>.txt" and
// list strings of such paths expanded to real paths. Portable: the expansion
// over a source of values, asked only for the macros that occur.
//
// Values are inserted as they are and never scanned for macros again, so a
// user name, a registry value or a folder that happens to hold "<...>" text
// stays as it is. Values from the custom macro table are the exception: the
// setup author writes them, and may build them from the other macros.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "package/ShellDirCore.h"

namespace vk {

// Values of the system and of the process, by what they are.
enum class MacroValue {
  LoggedUserName,
  RegisteredOwner,
  RegisteredOrganization,
  ComputerName,
  UserDomain,
  WindowsDir,
  SystemDir,
  System16Dir,
  OriginDir,
  StartMenuDir,     // the user's shell-folder registry value
  ProgramFilesDir,  // the machine's registry values
  CommonFilesDir,
  FontDir,
  OwnDir,  // the launcher's folder
  TempDir,
};
constexpr int kMacroValueCount = 15;

// Where the values come from. Folders come without a trailing backslash.
class MacroSource {
public:
  virtual ~MacroSource() = default;
  virtual std::string Value(MacroValue which) = 0;
  virtual std::string SpecialFolder(ShellFolder which) = 0;
  virtual std::string RunTimeDir(int index) = 0;  // 1 .. 8
  virtual std::string DateText(char code) = 0;
  // The system's full path of a path ("C:\a\..\b" is "C:\b"); the path
  // itself when the system cannot tell.
  virtual std::string FullPath(const std::string& path) = 0;
};

// What a hosting program sets, and the product's installation folders.
// Unset in the launcher: the host's macros expand to empty text.
struct MacroSettings {
  std::string installDir, commonDir, auxDir;  // without trailing backslash
  // The host's values by name ("UserName", "SerialNum", "ProjectName", ...).
  std::function<std::string(std::string_view name)> hostValue;
  std::string customMacros;  // key-value list string, keys with their brackets
  int64_t lastExitCode = 0;
  int64_t requiredSpace = 0;  // bytes
  std::string serviceList;    // list string of service programs' full paths
};

// The expansion: custom macros (withCustom), the first date stamp, the fixed
// values, the folders (withDirs) with the suffix rule, then, with
// resolveDots, ".." resolved in the path or in each item of a list string.
//
// Suffix rule: a folder macro is followed by its value alone where it ends
// the text, a blank follows it, or the list separator of a list string follows
// it; otherwise by the value and dirSuffix. The first occurrence decides for
// all. Doubled backslashes that this leaves are collapsed.
std::string ExpandMacrosWith(MacroSource& source, const MacroSettings& settings, std::string_view text,
                             std::string_view dirSuffix, bool resolveDots, bool withDirs, bool withCustom);

// The names the system gives the date's parts, for date stamps.
struct DateNames {
  std::string dateSeparator = "/";
  std::string timeSeparator = ":";
  std::string months[12] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
};

// The stamp of "<Date=code>" for a date-time: "#" dd/mmmm/yyyy, "0" whole days
// since 1 January 2000, "1" dd-mm-yy, "2" mm-dd-yy, "3" yy-mm-dd, "4"
// dd-mm-yyyy, "5" mm-dd-yyyy, "6" yyyy-mm-dd, "7" yyyy-mm-dd hh:nn:ss; "/" and
// ":" stand for the system's separators. Empty for any other code.
std::string DateStampText(char code, double dateTime, const DateNames& names);

// A date-time as whole seconds since 30 December 1899, rounded.
int64_t DateTimeSeconds(double dateTime);

}  // namespace vk
