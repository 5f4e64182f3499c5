/*
 * Expands macros against the live system: a process-wide MacroSettings holds the install folders,
 * and a MacroSource answers each macro from the user, registry, system folders, locale and clock.
 * ExpandMacros hands both to ExpandMacrosWith, so SetInstallDirs must run before expansions that
 * need those folders. The unit also finds the origin executable and its folder, the 16-bit system
 * folder and the font folder, with fallbacks when the first choice is missing.
 */
#include "package/Common.h"

#include <windows.h>

#include "package/RunTimeDir.h"
#include "package/ShellDir.h"
#include "system/Files.h"
#include "system/UtilsRegistry.h"
#include "system/UtilsSwitches.h"
#include "system/UtilsSysInfo.h"
#include "system/UtilsText.h"
#include "system/Win64.h"

namespace vk {

namespace {

// The unit's process-wide state.
struct CommonState {
  MacroSettings settings;
  std::string originExe;  // once the switch gave one
  std::string originDir;  // once asked
};

CommonState& State() {
  static CommonState state;
  return state;
}

// GetLocaleInfoA's length counts the terminating zero, so 1 or less means no usable text and the
// default stands.
std::string LocaleText(LCTYPE what, const std::string& def) {
  char buffer[128] = {};
  const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buffer, sizeof buffer);
  return length > 1 ? std::string(buffer, static_cast<size_t>(length - 1)) : def;
}

// Starts from DateNames' defaults and replaces each one with the user locale's text where there is
// one.
DateNames SystemDateNames() {
  DateNames names;
  names.dateSeparator = LocaleText(LOCALE_SDATE, names.dateSeparator);
  names.timeSeparator = LocaleText(LOCALE_STIME, names.timeSeparator);
  for (int month = 0; month < 12; ++month) {
    names.months[month] = LocaleText(LOCALE_SMONTHNAME1 + static_cast<LCTYPE>(month), names.months[month]);
  }
  return names;
}

// The full path as the system makes it; the path itself when it cannot.
std::string SystemFullPath(const std::string& path) {
  // The first call asks for the size including the zero; a second result that fills the buffer
  // means the path no longer fits, and the input comes back.
  const DWORD size = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::string full(size, '\0');
  const DWORD length = GetFullPathNameA(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  return full;
}

class SystemSource : public MacroSource {
public:
  // Each MacroValue goes to its own system query; the registry folders read the 64-bit view and
  // give empty text when the value is missing.
  std::string Value(MacroValue which) override {
    static constexpr const char* kShellFolders =
        "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    static constexpr const char* kCurrentVersion = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
    switch (which) {
      case MacroValue::LoggedUserName: return UserName();
      case MacroValue::RegisteredOwner: return vk::RegisteredOwner();
      case MacroValue::RegisteredOrganization: return vk::RegisteredOrganization();
      case MacroValue::ComputerName: return vk::ComputerName();
      case MacroValue::UserDomain: return vk::UserDomain();
      case MacroValue::WindowsDir: return vk::WindowsDir(false);
      case MacroValue::SystemDir: return vk::SystemDir(false);
      case MacroValue::System16Dir: return vk::System16Dir();
      case MacroValue::OriginDir: return vk::OriginDir();
      case MacroValue::StartMenuDir: return ReadRegValue(kShellFolders, "Start Menu", "", kUse64BitRegistryView);
      case MacroValue::ProgramFilesDir:
        return ReadRegValue(kCurrentVersion, "ProgramFilesDir", "", kUse64BitRegistryView);
      case MacroValue::CommonFilesDir:
        return ReadRegValue(kCurrentVersion, "CommonFilesDir", "", kUse64BitRegistryView);
      case MacroValue::FontDir: return vk::FontDir();
      case MacroValue::OwnDir: return OwnExeDir(false);
      case MacroValue::TempDir: return vk::TempDir(false);
    }
    return {};
  }
  std::string SpecialFolder(ShellFolder which) override { return ShellDir(which, false); }
  std::string RunTimeDir(int index) override { return vk::RunTimeDir(index); }
  std::string DateText(char code) override { return vk::DateText(code); }
  std::string FullPath(const std::string& path) override { return SystemFullPath(path); }
};

}  // namespace

std::string ExpandMacros(std::string_view text, std::string_view dirSuffix, bool resolveDots, bool withDirs,
                         bool withCustom) {
  return ExpandMacrosWith(SystemMacroSource(), State().settings, text, dirSuffix, resolveDots, withDirs, withCustom);
}

void SetInstallDirs(std::string_view installDir, std::string_view commonDir, std::string_view auxDir) {
  MacroSettings& settings = State().settings;
  settings.installDir = installDir;
  settings.commonDir = commonDir;
  settings.auxDir = auxDir;
}

MacroSettings& MacroHostSettings() { return State().settings; }

MacroSource& SystemMacroSource() {
  static SystemSource source;
  return source;
}

// The /OriginExe= value from the command-line tail after the own path; without it the own path is
// returned but not cached, so a later call reads the command line again.
std::string OriginExe() {
  std::string& origin = State().originExe;
  if (origin.empty()) {
    const std::string ownPath = OwnExePath(false);
    origin = GetSwitchValue(CommandLineTail(GetCommandLineA(), ownPath), "/OriginExe=", "");
    if (origin.empty()) return ownPath;
  }
  return origin;
}

std::string OriginDir() {
  std::string& dir = State().originDir;
  // Cached on the first call, from whatever OriginExe gives at that moment.
  if (dir.empty()) dir = FolderOf(OriginExe(), false);
  return dir;
}

// Drops the last "32" from the system folder, so C:\Windows\System32 gives C:\Windows\System if
// that exists; otherwise System under the Windows folder, else the system folder itself.
std::string System16Dir() {
  const std::string system = SystemDir(false);
  const size_t last32 = system.rfind("32");
  if (last32 != std::string::npos) {
    const std::string without32 = system.substr(0, last32) + system.substr(last32 + 2);
    if (FolderExists(without32)) return without32;
  }
  const std::string windowsSystem = WindowsDir(true) + "System";
  return FolderExists(windowsSystem) ? windowsSystem : system;
}

std::string FontDir() {
  const std::string fonts =
      ReadRegValue("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "Fonts",
                   "", kUse64BitRegistryView);
  // The user's Fonts shell folder when it is set and exists, else Fonts under the Windows folder.
  return !fonts.empty() && FolderExists(fonts) ? fonts : WindowsDir(true) + "Fonts";
}

// The current local time in the form the code picks, with the locale's separators and month names.
std::string DateText(char code) { return DateStampText(code, NowDateTime(), SystemDateNames()); }

int64_t NowSeconds() { return DateTimeSeconds(NowDateTime()); }

}  // namespace vk
