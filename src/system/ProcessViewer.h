// Unit ProcessViewer: finds a running program by its executable's name or
// path, posts to its main window, asks it to close or quit, ends it, and
// waits until it is gone. Nothing is kept between calls: every search takes a
// fresh list. No match gives 0, none or false.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "system/ProcessViewerCore.h"

namespace vk {

// With fullPathOnly a process's bare file name does not count, only its full
// path and short path form (where the chosen method compares paths at all).
bool PostProcessMessage(std::string_view exeName, bool fullPathOnly, UINT msg, WPARAM wParam, LPARAM lParam);
HWND FindProcessMainWindow(std::string_view exeName, bool fullPathOnly);
bool IsProcessRunning(std::string_view exeName);
// WM_CLOSE (wParam 15, lParam 255); with waitMs > 0 then waits up to waitMs
// for the process to go. The result is whether the message was posted.
bool CloseProcessWindow(std::string_view exeName, bool fullPathOnly, uint32_t waitMs);
// WM_QUIT (wParam 15, lParam 255).
bool QuitProcessWindow(std::string_view exeName, bool fullPathOnly);
// Ends the process with exit code 0; true when the system did so.
bool TerminateProcessByName(std::string_view exeName, bool fullPathOnly);
// Returns once the process no longer runs or timeoutMs (0: 1000) has passed,
// processing window messages meanwhile.
void WaitUntilProcessGone(std::string_view exeName, uint32_t timeoutMs);
// Returns once no top-level window of the class (and the title, when one is
// given) exists; no time limit.
void WaitWhileWindowExists(std::string_view className, std::string_view title);

// The process name list: |name=id|name=id|, names as full paths when asked
// and the method gives them.
std::string ProcessNameList(bool fullPaths);

// The four ways of finding a process id; 0 when none matches.
ProcessId ProcessIdByTaskList(std::string_view exeName);
ProcessId ProcessIdByModules(std::string_view exeName, bool fullPathOnly);
ProcessId ProcessIdBySnapshot(std::string_view exeName, bool fullPathOnly);
ProcessId ProcessIdFromNameList(std::string_view exeName, bool fullPathOnly);

}  // namespace vk
