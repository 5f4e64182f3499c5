/*
 * Pins the Windows version logic that needs no live system: naming a version record, correcting it
 * from the kernel's version string, family tests, and the registry key of version info. Records
 * are built by hand, most of them through Nt.
 */
#include <gtest/gtest.h>

#include "system/UtilsWindowsVersionTable.h"

namespace vk {
namespace {

// Builds an NT-platform record with empty service pack text and build 0 unless one is given.
WindowsVersionRecord Nt(uint32_t major, uint32_t minor, uint32_t build = 0) {
  return {major, minor, build, kPlatformNT, ""};
}

// Lookup goes by platform, major and minor, then the 64-bit and server flags. On 9x, 4.10 with a
// build of 3000 or more names ME, with text 4.90. Unknown NT versions give NTx with the NT id.
// Server changes names only on 64-bit or at 32-bit 6.0, and an unknown platform gives an empty
// name with id 0.
TEST(UtilsWindowsVersionTable, NameTableRowByRow) {
  struct Case {
    WindowsVersionRecord v;
    bool is64, server;
    const char* versionText;
    const char* name;
    uint32_t id;
  } cases[] = {
      {{3, 10, 0, kPlatformWin32s, ""}, false, false, "3.10", "32S", 0},
      {{4, 0, 950, kPlatformWin9x, ""}, false, false, "4.0", "95", kWin95},
      {{4, 10, 1998, kPlatformWin9x, ""}, false, false, "4.10", "98", kWin98},
      {{4, 10, 3000, kPlatformWin9x, ""}, false, false, "4.90", "ME", kWinME},
      {{4, 90, 3000, kPlatformWin9x, ""}, false, false, "4.90", "ME", kWinME},
      {{4, 3, 0, kPlatformWin9x, ""}, false, false, "4.3", "9x", kWin95},
      {Nt(4, 0), false, false, "4.0", "NT", kWinNT},
      {Nt(5, 0), false, false, "5.0", "2000", kWin2000},
      {Nt(5, 1), false, false, "5.1", "XP", kWinXP},
      {Nt(5, 2), false, false, "5.2", "2003", kWin2003},
      {Nt(6, 0), false, false, "6.0", "Vista", kWinVista},
      {Nt(6, 1), false, false, "6.1", "7", kWin7},
      {Nt(6, 2), false, false, "6.2", "8", kWin8},
      {Nt(6, 3), false, false, "6.3", "8.1", kWin81},
      {Nt(10, 0), false, false, "10.0", "10", kWin10},
      {Nt(11, 0), false, false, "11.0", "NTx", kWinNT},
      {Nt(0, 0), false, false, "0.0", "NTx", kWinNT},
      // 64-bit Windows.
      {Nt(5, 1), true, false, "5.1", "XP", kWinXP},  // no 64-bit row
      {Nt(5, 2), true, false, "5.2", "XP.64", kWinXP64},
      {Nt(6, 0), true, false, "6.0", "Vista.64", kWinVista64},
      {Nt(6, 1), true, false, "6.1", "7.64", kWin7x64},
      {Nt(6, 2), true, false, "6.2", "8.64", kWin8x64},
      {Nt(6, 3), true, false, "6.3", "8.1.64", kWin81x64},
      {Nt(10, 0), true, false, "10.0", "10.64", kWin10x64},
      {Nt(11, 0), true, false, "11.0", "NTx", kWinNT},
      // Servers.
      {Nt(6, 0), true, true, "6.0", "2008.64", kWin2008x64},
      {Nt(6, 1), true, true, "6.1", "2008R2.64", kWin2008R2x64},
      {Nt(6, 2), true, true, "6.2", "2012.64", kWin2012x64},
      {Nt(6, 3), true, true, "6.3", "2012R2.64", kWin2012R2x64},
      {Nt(5, 2), true, true, "5.2", "XP.64", kWinXP64},
      {Nt(10, 0), true, true, "10.0", "10.64", kWin10x64},
      {Nt(6, 0), false, true, "6.0", "2008", kWin2008},
      {Nt(6, 1), false, true, "6.1", "7", kWin7},
      {Nt(5, 2), false, true, "5.2", "2003", kWin2003},
      // Unknown platform.
      {{6, 1, 0, 3, ""}, true, true, "6.1", "", 0},
  };
  for (const Case& c : cases) {
    WindowsName n = WindowsNameOf(c.v, c.is64, c.server);
    std::string where = std::to_string(c.v.platformId) + ":" + std::to_string(c.v.major) + "." +
                        std::to_string(c.v.minor) + (c.is64 ? " 64" : "") + (c.server ? " server" : "");
    EXPECT_EQ(n.versionText, c.versionText) << where;
    EXPECT_EQ(n.name, c.name) << where;
    EXPECT_EQ(n.id, c.id) << where;
  }
}

// The build passes through unchanged and the service pack text is trimmed.
TEST(UtilsWindowsVersionTable, CarriesBuildAndTrimmedServicePack) {
  WindowsName n = WindowsNameOf({5, 1, 2600, kPlatformNT, "  Service Pack 3 "}, false, false);
  EXPECT_EQ(n.build, 2600u);
  EXPECT_EQ(n.servicePack, "Service Pack 3");
}

// A reported 6.3 or later can be replaced from the dotted kernel text, with the fourth item
// ignored and the platform kept as NT. Older records, unreadable text, and kernel versions older
// than the report, such as 5.1.2600, leave the report as it is.
TEST(UtilsWindowsVersionTable, CorrectsFromTheKernelVersion) {
  struct Case {
    WindowsVersionRecord reported;
    const char* kernel;
    uint32_t major, minor, build;
  } cases[] = {
      {Nt(6, 3, 9600), "10.0.19041.1", 10, 0, 19041},  // Windows 10 seen as 8.1
      {Nt(6, 3, 9600), "6.3.9600.17415", 6, 3, 9600},
      {Nt(6, 4, 1), "10.0.22621.2506", 10, 0, 22621},
      {Nt(6, 3, 9600), "10.0", 10, 0, 0},              // missing items read as 0
      {Nt(6, 3, 9600), "10.x.19041", 10, 0, 19041},    // non-numeric item reads as 0
      // Below 6.3 the record is right as reported.
      {Nt(6, 2, 9200), "10.0.19041.1", 6, 2, 9200},
      {Nt(10, 0, 19045), "6.3.9600", 10, 0, 19045},
      {Nt(6, 1, 7601), "", 6, 1, 7601},
      // No usable kernel version: keep what the system said.
      {Nt(6, 3, 9600), "", 6, 3, 9600},
      {Nt(6, 3, 9600), "garbage", 6, 3, 9600},
      {Nt(6, 3, 9600), "5.1.2600", 6, 3, 9600},
  };
  for (const Case& c : cases) {
    WindowsVersionRecord v = CorrectedWindowsVersion(c.reported, c.kernel);
    EXPECT_EQ(v.major, c.major) << c.kernel;
    EXPECT_EQ(v.minor, c.minor) << c.kernel;
    EXPECT_EQ(v.build, c.build) << c.kernel;
    EXPECT_EQ(v.platformId, kPlatformNT);
  }
}

// NT follows the platform alone, XP needs NT 5.1, and Windows 8 or later needs NT 6.2 or above. A
// 9x record is none of these, even at 10.0.
TEST(UtilsWindowsVersionTable, FamilyTests) {
  struct Case {
    WindowsVersionRecord v;
    bool nt, xp, win8;
  } cases[] = {
      {Nt(5, 1), true, true, false},
      {Nt(5, 2), true, false, false},
      {Nt(6, 1), true, false, false},
      {Nt(6, 2), true, false, true},
      {Nt(6, 3), true, false, true},
      {Nt(10, 0), true, false, true},
      {{5, 1, 0, kPlatformWin9x, ""}, false, false, false},
      {{10, 0, 0, kPlatformWin9x, ""}, false, false, false},
  };
  for (const Case& c : cases) {
    std::string where = std::to_string(c.v.major) + "." + std::to_string(c.v.minor);
    EXPECT_EQ(IsNtRecord(c.v), c.nt) << where;
    EXPECT_EQ(IsXpRecord(c.v), c.xp) << where;
    EXPECT_EQ(IsWindows8OrLaterRecord(c.v), c.win8) << where;
  }
}

// The flag picks the Windows NT or the Windows CurrentVersion key under HKEY_LOCAL_MACHINE.
TEST(UtilsWindowsVersionTable, InfoKeyOfTheFamily) {
  EXPECT_EQ(WindowsInfoKeyFor(true), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
  EXPECT_EQ(WindowsInfoKeyFor(false), "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
}

}  // namespace
}  // namespace vk
