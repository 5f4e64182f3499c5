// Unit Process: the top-level windows of the desktop and the executables that
// own them, read fresh on every call.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "system/ProcessData.h"

namespace vk {

// Lists the top-level windows in the system's order (see TProcessData::Take
// for which are listed and where the enumeration stops). targetExe "*" and
// targetPid -1 never match, so every executable with a window is listed.
TProcessData EnumProcessWindows(bool allWindows, std::string_view targetExe, int32_t targetPid);

// The executable name that a fresh process snapshot records for the process
// that owns the window: a file name on the NT family, a full path on the 9x
// family; empty when the process is not in the snapshot.
std::string ExeNameOfWindow(HWND window);

// One process of a snapshot: its id and executable name as the snapshot has it.
struct SnapshotProcess {
  ProcessId pid = 0;
  std::string exeName;
};

// Every process of a fresh Toolhelp snapshot, in the snapshot's order; empty
// when the snapshot cannot be taken.
std::vector<SnapshotProcess> TakeProcessSnapshot();

}  // namespace vk
