// What the launcher asks about the system it runs on: the Windows version and
// name, the user's and the machine's names, a millisecond clock, the screen,
// a few window queries, functions looked up at run time, and the shell.
// Answers that cannot change during a run are computed once and kept.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "system/UtilsWindowsVersionTable.h"

namespace vk {

// The version record, read once; from 6.3 on corrected through the kernel's
// product version, so Windows 10 reads as 10.0 with its real build.
const WindowsVersionRecord& GetWindowsVersion();
std::string KernelProductVersion();
bool IsWindowsNT();
bool IsWindowsXP();
bool IsWindows8OrLater();
// Not cached: asks the system each time.
bool IsWindowsServer();

void GetWindowsName(std::string& versionText, std::string& name, std::string& servicePack, uint32_t& build,
                    uint32_t& id);
uint32_t GetWindowsId();

// Names; empty when the system cannot tell.
std::string UserName();
std::string ComputerName();
std::string AccountDomain(std::string_view account);
std::string UserDomain();
std::string WindowsInfoKey();
std::string RegisteredOwner();         // the user's name when none is registered
std::string RegisteredOrganization();

// Milliseconds of the high-resolution counter, for time-outs and pauses.
int64_t MillisecondClock();

int ScreenPixelsPerInch();
// points x pixels per inch / 72, rounded to the nearest pixel.
int PointsToPixels(int points);
// Where a window of that size sits centred in the work area.
POINT CenterInWorkArea(int width, int height);

// The last window of the owner chain; the window itself when it has none.
HWND RootOwner(HWND window);
std::string WindowClassName(HWND window);
std::string WindowText(HWND window);

// Opens the file with the shell's default verb; true when the shell accepted.
bool ShellOpen(std::string_view file, std::string_view parameters, int showCmd);

// A lead byte of a double-byte character in the ANSI code page. Defined with
// the path helpers (FilesPath), which answer with the system's test once
// UseSystemLeadBytes (Files.h) has run at start-up.
bool IsLeadByte(unsigned char byte);

// The process runs with administrator rights: its token is elevated, or, on
// a system without elevation, the user is an administrator. Read once.
bool ProcessIsElevated();

// The environment variable "ZAD" holds "735": read once.
bool DeveloperMode();

}  // namespace vk
