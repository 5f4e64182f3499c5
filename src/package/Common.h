// Path macros on this system (unit Common): the expansion of CommonCore.h
// with the values of the running system, the product's installation folders,
// and the settings a hosting program may make. The auto-update agent sets the
// installation folders, then expands the product's configured path.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "package/CommonCore.h"

namespace vk {

// The agent calls it with dirSuffix "\" and every flag on.
std::string ExpandMacros(std::string_view text, std::string_view dirSuffix, bool resolveDots, bool withDirs,
                         bool withCustom);

void SetInstallDirs(std::string_view installDir, std::string_view commonDir, std::string_view auxDir);
// The process's macro settings (installation folders and the host's hooks);
// a host edits them in place. Unset in the launcher.
MacroSettings& MacroHostSettings();

// The value of "/OriginExe=", remembered once given; our own path while the
// switch is absent.
std::string OriginExe();
// The origin executable's folder, without trailing backslash, remembered.
std::string OriginDir();
// The 16-bit system folder: the system folder without its last "32" when that
// exists, else the Windows folder's "System", else the system folder.
std::string System16Dir();
// The user's fonts folder from the shell-folder registry when it exists, else
// the Windows folder's "Fonts".
std::string FontDir();
// The date stamp of code (see DateStampText) for now, with the system's
// separators and month names.
std::string DateText(char code);
// Now (local time) in whole seconds since 30 December 1899.
int64_t NowSeconds();

// The values of this system, each asked when a macro needs it.
MacroSource& SystemMacroSource();

}  // namespace vk
