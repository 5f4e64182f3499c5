/*
 * Tests the system-information helpers, mostly against the running machine. Windows version names
 * are checked through a probe program, run under a per-executable version setting. The file also
 * covers user and machine names, the developer-mode switch, the millisecond clock, point-to-pixel
 * conversion, centring in the work area, window queries and ShellOpen. Each test that needs
 * another process copies the probe into a TempFolder, runs it with a mode argument, and reads its
 * key-value report.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SysTestSupport.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"

namespace vk {
namespace {

using namespace vk::systest;

// A copy of the probe under its own name, for which the test prefix reports
// the given Windows version; the setting is removed with the copy.
class ProbeWithVersion {
public:
  // The executable name carries the process id and the version, so each case gets its own
  // per-executable setting and its own file.
  ProbeWithVersion(const TempFolder& folder, const std::string& version)
      : exeName_("vkver" + std::to_string(GetCurrentProcessId()) + "_" + version + ".exe"),
        key_("Software\\Wine\\AppDefaults\\" + exeName_),
        path_(folder / exeName_) {
    fs::copy_file(ProbeProgram(), path_);
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) ==
        ERROR_SUCCESS) {
      RegSetValueExA(key, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version.c_str()),
                     static_cast<DWORD>(version.size() + 1));
      RegCloseKey(key);
    }
  }
  // Only the registry key is removed here; the copied file stays in the folder.
  ~ProbeWithVersion() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }
  ProbeWithVersion(const ProbeWithVersion&) = delete;
  ProbeWithVersion& operator=(const ProbeWithVersion&) = delete;
  const std::string& path() const { return path_; }

private:
  // key_ and path_ are built from exeName_ in the initializer list, so exeName_ must stay declared
  // first.
  std::string exeName_, key_, path_;
};

TEST(UtilsSysInfo, WindowsNameOfEachReportedVersion) {
  const bool is64 = Is64BitWindows();
  struct Case {
    const char* wineVersion;
    const char* versionText;
    const char* name64;
    const char* name32;
    // name64 and name32 hold the expected name on 64-bit and 32-bit Windows; Is64BitWindows picks
    // between them.
    const char* build;  // empty: the build of the kernel's product version
    const char* nt;
    const char* xp;
    const char* win8;
    const char* server;  // "?": the names below are for a server
    const char* serverName64;
    const char* serverName32;
  } cases[] = {
      // Reported as 6.3 to the probe, whose manifest stops at 8.1.
      {"win10", "10.0", "10.64", "10", "", "1", "0", "1", "0", "", ""},
      {"win8", "6.2", "8.64", "8", "9200", "1", "0", "1", "0", "", ""},
      // Wine 8 swaps the product types of these two; either way one 6.1
      // workstation and one 6.1 server are named.
      {"win7", "6.1", "7.64", "7", "7601", "1", "0", "0", "?", "2008R2.64", "7"},
      {"win2008r2", "6.1", "7.64", "7", "7601", "1", "0", "0", "?", "2008R2.64", "7"},
      {"win2008", "6.0", "2008.64", "2008", "6002", "1", "0", "0", "1", "", ""},
      {"win2003", "5.2", "XP.64", "2003", "3790", "1", "0", "0", "1", "", ""},
      {"winxp", "5.1", "XP", "XP", "2600", "1", "1", "0", "0", "", ""},
      {"win98", "4.10", "98", "98", "2222", "0", "0", "0", "0", "", ""},
  };
  TempFolder folder("version");
  // Counts how many of the cases marked ? the probe reported as a server; exactly one is expected.
  int servers61 = 0;
  for (const Case& c : cases) {
    // The probe object lives for one iteration, so each case's version key is deleted before the
    // next case writes its own.
    ProbeWithVersion probe(folder, c.wineVersion);
    ProbeReport r = RunProbe(probe.path(), "version");
    std::string build = c.build;
    if (build.empty()) {
      // "10.0.19041.1" -> "19041"
      std::string kernel = r["kernel"];
      // For 10.0.19041.1 the first dot is at 2 and the second at 4, so from is 5. The next dot is
      // at 10, so the substring is 5 characters long: 19041.
      size_t from = kernel.find('.', kernel.find('.') + 1) + 1;
      build = kernel.substr(from, kernel.find('.', from) - from);
    }
    // Cases marked ? take the probe's own server flag; every other case fixes it.
    bool server = std::string(c.server) == "?" ? r["server"] == "1" : std::string(c.server) == "1";
    if (std::string(c.server) == "?") servers61 += server;
    // A server name is used only when the case gives one. win2008 is a server with no server name,
    // so it expects name64 or name32.
    const char* name = server && *c.serverName64 ? (is64 ? c.serverName64 : c.serverName32)
                                                  : (is64 ? c.name64 : c.name32);
    EXPECT_EQ(r["versionText"], c.versionText) << c.wineVersion;
    EXPECT_EQ(r["name"], name) << c.wineVersion;
    EXPECT_EQ(r["build"], build) << c.wineVersion;
    EXPECT_EQ(r["nt"], c.nt) << c.wineVersion;
    EXPECT_EQ(r["xp"], c.xp) << c.wineVersion;
    EXPECT_EQ(r["win8"], c.win8) << c.wineVersion;
    EXPECT_EQ(r["server"], server ? "1" : "0") << c.wineVersion;
    EXPECT_EQ(r["is64"], is64 ? "1" : "0") << c.wineVersion;
  }
  EXPECT_EQ(servers61, 1);
}

TEST(UtilsSysInfo, IdMatchesTheName) {
  std::string versionText, name, servicePack;
  uint32_t build = 0, id = 0;
  // GetWindowsName fills its arguments; the id and name it gives must match the separate queries.
  GetWindowsName(versionText, name, servicePack, build, id);
  EXPECT_EQ(GetWindowsId(), id);
  EXPECT_EQ(WindowsNameOf(GetWindowsVersion(), Is64BitWindows(), IsWindowsServer()).name, name);
}

TEST(UtilsSysInfo, SixtyFourBitWindowsHasAWow64Folder) {
  char windows[MAX_PATH + 1];
  // n is the length of the directory path written, without the NUL; it is used to build the folder
  // path.
  UINT n = GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(Is64BitWindows(), fs::is_directory(std::string(windows, n) + "\\SysWOW64"));
}

TEST(UtilsSysInfo, NamesOfUserAndMachine) {
  char env[256];
  // GetEnvironmentVariableA returns the length without the NUL when the value fits, and the needed
  // size when it does not. Only n below the buffer size means the whole name was read.
  DWORD n = GetEnvironmentVariableA("USERNAME", env, sizeof env);
  EXPECT_FALSE(UserName().empty());
  if (n > 0 && n < sizeof env) {
    EXPECT_EQ(UserName(), std::string(env, n));
  }
  EXPECT_FALSE(ComputerName().empty());
  EXPECT_FALSE(UserDomain().empty());
  // An account that cannot exist gives an empty domain rather than an error.
  EXPECT_EQ(AccountDomain("no such account " + std::to_string(GetCurrentProcessId())), "");
}

TEST(UtilsSysInfo, DeveloperModeOnlyForTheExactCode) {
  TempFolder folder("devmode");
  std::string probe = folder / "probe.exe";
  fs::copy_file(ProbeProgram(), probe);
  struct Case {
    const char* value;  // null: not set
    const char* on;
  } cases[] = {{"735", "1"}, {"7350", "0"}, {" 735", "0"}, {nullptr, "0"}};
  for (const Case& c : cases) {
    // ScopedEnv sets or clears ZAD for one iteration, and the probe started inside it inherits
    // that environment.
    ScopedEnv zad("ZAD", c.value);
    EXPECT_EQ(RunProbe(probe, "devmode")["devmode"], c.on) << (c.value ? c.value : "(unset)");
  }
}

TEST(UtilsSysInfo, MillisecondClockFollowsTime) {
  int64_t start = MillisecondClock();
  DWORD tickStart = GetTickCount();
  Sleep(200);
  int64_t elapsed = MillisecondClock() - start;
  // The DWORD subtraction wraps, so the difference stays correct even if the tick count rolls over
  // during the sleep.
  int64_t ticks = GetTickCount() - tickStart;
  EXPECT_GE(elapsed, 150);
  // After a 200 ms sleep the clock must show at least 150 ms, and at most 50 ms more than the tick
  // count saw.
  EXPECT_LE(elapsed, ticks + 50);
}

TEST(UtilsSysInfo, PointsToPixelsRoundsToNearest) {
  int ppi = ScreenPixelsPerInch();
  ASSERT_GT(ppi, 0);
  // 72 points are one inch, so the result equals the pixels per inch.
  EXPECT_EQ(PointsToPixels(72), ppi);
  EXPECT_EQ(PointsToPixels(0), 0);
  if (ppi == 96) {
    EXPECT_EQ(PointsToPixels(8), 11);  // 10.67
    EXPECT_EQ(PointsToPixels(10), 13);  // 13.33
    // At 96 ppi, -8 points is -10.67 pixels, which gives -11: negatives round like positives, away
    // from zero at the half.
    EXPECT_EQ(PointsToPixels(-8), -11);
  }
}

TEST(UtilsSysInfo, CentresInTheWorkArea) {
  RECT area{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0));
  const int w = area.right - area.left, h = area.bottom - area.top;
  struct Case {
    int width, height, x, y;
  } cases[] = {
      {w, h, 0, 0},
      {w - 101, h - 51, 50, 25},  // odd remainders round down
      {w + 3, h + 5, -1, -2},     // too large: negative halves round toward zero
  };
  // The expected offset is half the spare room, truncated by integer division. A spare room of 101
  // gives 50; a spare room of -3 gives -1.
  for (const Case& c : cases) {
    POINT p = CenterInWorkArea(c.width, c.height);
    EXPECT_EQ(p.x, area.left + c.x) << c.width;
    EXPECT_EQ(p.y, area.top + c.y) << c.height;
  }
}

// Windows of a test class, destroyed with the object.
class TestWindows {
public:
  TestWindows() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
  }
  // Owned windows were created after their owners, so destroying in reverse order closes each
  // owned window before its owner.
  ~TestWindows() {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) DestroyWindow(*it);
  }
  TestWindows(const TestWindows&) = delete;
  TestWindows& operator=(const TestWindows&) = delete;
  // Every handle is recorded, even a null one from a failed creation, and is destroyed with the
  // object.
  HWND Create(const std::string& text, HWND owner) {
    HWND w = CreateWindowExA(0, kClass, text.c_str(), WS_POPUP, 0, 0, 10, 10, owner, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    windows_.push_back(w);
    return w;
  }
  static constexpr const char* kClass = "VorkitSysInfoTestWindow";

private:
  std::vector<HWND> windows_;
};

TEST(UtilsSysInfo, WindowQueries) {
  TestWindows windows;
  HWND root = windows.Create("root", nullptr);
  HWND middle = windows.Create("middle", root);
  // A 5000-character title makes WindowText read past any small fixed buffer.
  HWND leaf = windows.Create(std::string(5000, 't'), middle);
  ASSERT_TRUE(root && middle && leaf);
  // RootOwner follows the owner chain to the end: leaf to middle to root. A window with no owner
  // is its own root, and null stays null.
  EXPECT_EQ(RootOwner(leaf), root);
  EXPECT_EQ(RootOwner(middle), root);
  EXPECT_EQ(RootOwner(root), root);
  EXPECT_EQ(RootOwner(nullptr), nullptr);
  EXPECT_EQ(WindowClassName(leaf), TestWindows::kClass);
  EXPECT_EQ(WindowText(root), "root");
  EXPECT_EQ(WindowText(leaf), std::string(5000, 't'));
  EXPECT_EQ(WindowClassName(nullptr), "");
  EXPECT_EQ(WindowText(nullptr), "");
}

TEST(UtilsSysInfo, ShellOpenStartsProgramsAndReportsFailure) {
  TempFolder folder("shell");
  std::string probe = folder / "probe.exe";
  std::string report = folder / "report.txt";
  fs::copy_file(ProbeProgram(), probe);
  // The report path and mode come first; the quoted two words must reach the probe as one
  // argument, arg0.
  ASSERT_TRUE(ShellOpen(probe, Quoted(report) + " args \"two words\" x", SW_HIDE));
  // ShellOpen does not wait for the program, so the report is polled for up to 200 times 50 ms,
  // about 10 s.
  for (int i = 0; i < 200 && ReadReport(report)["arg1"].empty(); ++i) Sleep(50);
  ProbeReport r = ReadReport(report);
  EXPECT_EQ(r["arg0"], "two words");
  EXPECT_EQ(r["arg1"], "x");
  EXPECT_FALSE(ShellOpen(folder / "missing.exe", "", SW_HIDE));
  // A missing program and a 300-character file name must both make ShellOpen return false.
  EXPECT_FALSE(ShellOpen(folder / (std::string(300, 'x') + ".exe"), "", SW_HIDE));
}

}  // namespace
}  // namespace vk
