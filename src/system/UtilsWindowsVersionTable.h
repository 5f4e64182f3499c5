// The Windows version record and what the launcher reads from it: the
// family tests, the correction of the version that newer systems report, and
// the table of Windows names and ids. Pure: the Win32 side reads the record.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

enum WindowsPlatform : uint32_t { kPlatformWin32s = 0, kPlatformWin9x = 1, kPlatformNT = 2 };

struct WindowsVersionRecord {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t build = 0;
  uint32_t platformId = 0;
  std::string servicePack;
};

// Windows 8.1 reports 6.3, and so does every later Windows to a program that
// declares itself compatible with 8.1 but nothing newer (the launcher does).
// From 6.3 on, the kernel's product version ("10.0.19041.1") gives the real
// major, minor and build. A product version without a usable major number
// leaves the record as the system reported it.
WindowsVersionRecord CorrectedWindowsVersion(const WindowsVersionRecord& reported,
                                             std::string_view kernelProductVersion);

bool IsNtRecord(const WindowsVersionRecord& v);
bool IsXpRecord(const WindowsVersionRecord& v);
bool IsWindows8OrLaterRecord(const WindowsVersionRecord& v);

// Ids are single bits (0, and the shared 1 and 8, aside) so that callers can
// test a set of systems with a mask.
enum WindowsId : uint32_t {
  kWin95 = 1,
  kWin98 = 2,
  kWinME = 4,
  kWinNT = 8,
  kWin2000 = 16,
  kWinXP = 32,
  kWin2003 = 64,
  kWinVista = 128,
  kWinXP64 = 256,
  kWinVista64 = 512,
  kWin7 = 1024,
  kWin7x64 = 2048,
  kWin2008 = 4096,
  kWin2008x64 = 8192,
  kWin2008R2x64 = 16384,
  kWin8 = 32768,
  kWin8x64 = 65536,
  kWin2012x64 = 131072,
  kWin81 = 262144,
  kWin81x64 = 524288,
  kWin2012R2x64 = 1048576,
  kWin10 = 2097152,
  kWin10x64 = 4194304,
};

struct WindowsName {
  std::string versionText;  // major "." minor
  std::string name;         // "XP", "7.64", "2008R2.64", "NTx", ...
  std::string servicePack;  // trimmed
  uint32_t build = 0;
  uint32_t id = 0;
};

WindowsName WindowsNameOf(const WindowsVersionRecord& v, bool is64BitWindows, bool isServer);

// The key of the system's CurrentVersion values, in the NT family's form when nt.
std::string WindowsInfoKeyFor(bool nt);

}  // namespace vk
