// The launcher's main window in this process: its shape, its close rules,
// the agent control messages and the progress sink that drives its bars.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "launcher/AgentControl.h"
#include "launcher/StubGlob.h"
#include "launcher/StubWin.h"
#include "package/AgentLog.h"
#include "package/PackX.h"
#include "update/InetHTTP.h"
#include "update/VMsgBox.h"
#include "update/VProgBar.h"

namespace vk {
namespace {

// What the window posts to a registered product window.
std::vector<std::pair<WPARAM, LPARAM>> g_notified;
// Only messages with this id are recorded by ProductProc, so g_notified holds just what the main
// window sent to the registered product window.
constexpr UINT kNotifyMessage = WM_APP + 7;

// Records each kNotifyMessage as its (wParam, lParam) pair in g_notified, then passes every
// message on to default handling so the window still behaves normally.
LRESULT CALLBACK ProductProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kNotifyMessage) g_notified.emplace_back(wParam, lParam);
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

// Drains this thread's queue. WM_QUIT is removed but never dispatched, so a quit posted by a close
// or by WinMain cannot stop the draining or reach a window procedure.
void Pump() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) continue;
    DispatchMessageA(&msg);
  }
}

// GetWindowRect gives screen coordinates. MapWindowPoints with a null source converts both
// corners, the RECT read as two POINTs, into the parent's client coordinates, so tests can compare
// with layout offsets such as 70 or 38.
RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// A package of the given language lines and settings behind the launcher
// state, and a fresh window class per test.
class MainWindowTest : public ::testing::Test {
protected:
  // Writes the [English] language file and builds Setup.exe naming it. It then resets the language
  // section before pointing StubGlob's package reader at the new package, so a window created
  // afterwards takes its caption and charset from these lines.
  void UsePackage(const std::string& languageLines, const std::string& extraSettings = "") {
    test::WriteWholeFile(folder_ / "lang.txt", "[English]\r\n" + languageLines);
    std::string setup = test::BuildPackage(folder_, "[Package]\r\nLanguages=lang.txt\r\n" + extraSettings, "Setup.exe");
    ASSERT_FALSE(setup.empty());
    ResetLanguageSection();
    StubGlob().PackageReader = std::make_unique<TGFileInfo>(setup);
  }
  // The counter gives every test its own window class name (VkMainWindowTest1, VkMainWindowTest2,
  // ...), so a later test never registers a class name already used in this process. The window
  // state, the download abort flag and the notification log start empty.
  void SetUp() override {
    static int count = 0;
    StubGlob().RunMode.WindowClassName = "VkMainWindowTest" + std::to_string(++count);
    MainWindow() = MainWindowState{};
    SetDownloadAbort(false);
    g_notified.clear();
  }
  // Destroys a window the test left alive and drains what that posts. Any WM_QUIT left by a close
  // or by WinMain is removed so it cannot end a later test's loop. The package, language section
  // and notify target are then cleared.
  void TearDown() override {
    if (IsWindow(MainWindow().window)) DestroyWindow(MainWindow().window);
    Pump();
    MSG msg;
    PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    StubGlob().PackageReader.reset();
    ResetLanguageSection();
    SetNotifyTarget(0, 0);
  }
  test::TempFolder folder_{"mainwindow"};
};

// Checks a 492x110 window, hidden on creation, with its caption taken from s0. It has no resize,
// minimize or maximize box and is centred across the work area: with a work area 0..1920 wide,
// left is (1920-492)/2 = 714.
TEST_F(MainWindowTest, HiddenFixedWindowCentredWithLabelAndBars) {
  UsePackage("s0=Demo Setup\r\n");
  HWND window = CreateMainWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(IsWindowVisible(window));
  char caption[64] = {};
  GetWindowTextA(window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Demo Setup");
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 492);
  EXPECT_EQ(r.bottom - r.top, 110);
  RECT area;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  EXPECT_EQ(r.left, area.left + (area.right - area.left - 492) / 2);
  const LONG style = GetWindowLongA(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  EXPECT_EQ(style & (WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN);

  // The left-to-right layout puts the label at x 70, the file bar at y 38 and the activity bar at
  // x 416; the activity bar starts hidden.
  const MainWindowState& main = MainWindow();
  EXPECT_EQ(ChildRect(main.statusLabel).left, 70);
  EXPECT_EQ(ChildRect(main.fileBar).top, 38);
  EXPECT_EQ(ChildRect(main.activityBar).left, 416);
  EXPECT_TRUE(GetWindowLongA(main.fileBar, GWL_STYLE) & WS_VISIBLE);
  EXPECT_FALSE(GetWindowLongA(main.activityBar, GWL_STYLE) & WS_VISIBLE);
  EXPECT_NE(SendMessageA(main.statusLabel, WM_GETFONT, 0, 0), 0);
}

// Charset 177 mirrors the layout: the label moves from 70 to 122 and the activity bar from 416 to
// 70.
TEST_F(MainWindowTest, RightToLeftCharsetPlacesLabelAndActivityBarAndStatusText) {
  UsePackage("Charset=177\r\n");
  ASSERT_NE(CreateMainWindow(), nullptr);
  const MainWindowState& main = MainWindow();
  EXPECT_EQ(ChildRect(main.statusLabel).left, 122);
  EXPECT_EQ(ChildRect(main.activityBar).left, 70);

  // A charset of 177 turns on RTL reading and right alignment and picks a font of that charset.
  // Calling again with charset 0 clears both style bits.
  SetStatusText(main.statusLabel, "Extracting", "Tahoma", 177, 10);
  EXPECT_TRUE(GetWindowLongA(main.statusLabel, GWL_EXSTYLE) & WS_EX_RTLREADING);
  EXPECT_TRUE(GetWindowLongA(main.statusLabel, GWL_STYLE) & SS_RIGHT);
  char text[32] = {};
  GetWindowTextA(main.statusLabel, text, sizeof text);
  EXPECT_STREQ(text, "Extracting");
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(main.statusLabel, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfCharSet, 177);
  SetStatusText(main.statusLabel, "Done", "Tahoma", 0, 8);
  EXPECT_FALSE(GetWindowLongA(main.statusLabel, GWL_EXSTYLE) & WS_EX_RTLREADING);
  EXPECT_FALSE(GetWindowLongA(main.statusLabel, GWL_STYLE) & SS_RIGHT);
}

// The first WM_CLOSE only raises the download abort flag and keeps the window. The second destroys
// it, sets quitFlag, deletes the work dir together with the planted Engine.exe, and leaves a
// WM_QUIT in the queue.
TEST_F(MainWindowTest, FirstCloseStopsADownloadSecondRemovesTheWorkDirAndEnds) {
  HWND window = CreateMainWindow();
  const std::string workDir = GetWorkDir();
  ASSERT_FALSE(workDir.empty());
  test::MakeFile(workDir + "\\Engine.exe");

  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_TRUE(DownloadAborted());
  EXPECT_FALSE(MainWindow().quitFlag);

  SendMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(MainWindow().quitFlag);
  EXPECT_FALSE(test::Exists(workDir));
  MSG msg;
  EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Registration passes the product window as wParam and its message id as lParam. Pump then
// delivers the two posted notifications: code 50 carrying the main window's handle, then code 51.
TEST_F(MainWindowTest, AgentControlMessagesAndAutoPlay) {
  const std::string info = "vk_mainwindow_" + std::to_string(GetCurrentProcessId()) + ".txt";
  UsePackage("", "[Update]\r\nInfoFile=" + info + "\r\n");
  HWND window = CreateMainWindow();
  test::ClassWindow product("VkProductWindow", ProductProc);

  // Registration: the window answers with its handle and the number of wm_AgentMsg.
  SendMessageA(window, wm_LocalMsg, reinterpret_cast<WPARAM>(product.Handle()), kNotifyMessage);
  Pump();
  ASSERT_EQ(g_notified.size(), 2u);
  EXPECT_EQ(g_notified[0], std::make_pair(WPARAM(50), reinterpret_cast<LPARAM>(window)));
  EXPECT_EQ(g_notified[1], std::make_pair(WPARAM(51), LPARAM(0x465)));

  // Commands answered synchronously, settings in the ".original" file beside us.
  const std::string original = test::ExeDir() + "vk_mainwindow_" + std::to_string(GetCurrentProcessId()) + ".original";
  // Writing an interval of 3600 and reading it back gives 3600. Writing -1 as the last probe time
  // stores both ProbeSecondsLast=-1 and a __ProbeSecondsLast= line.
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, kCmdWriteProbeSecondsInterval, 3600), 0);
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, kCmdReadProbeSecondsInterval, 0), 3600);
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, kCmdWriteProbeSecondsLast, -1), 0);
  const std::string text = test::ReadWholeFile(original);
  DeleteFileA(original.c_str());
  EXPECT_NE(text.find("ProbeSecondsLast=-1"), std::string::npos) << text;
  EXPECT_NE(text.find("__ProbeSecondsLast="), std::string::npos) << text;
  // Agent state, fire-now, the unknown command 77 and wm_ShutDown all answer 0.
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, kCmdAgentState, 0), 0);
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, kCmdFireNow, 2), 0);
  EXPECT_EQ(SendMessageA(window, wm_AgentMsg, 77, 1), 0);
  EXPECT_EQ(SendMessageA(window, wm_ShutDown, 0, 0), 0);

  // AutoPlay is answered only once the extraction has registered its message.
  const UINT autoPlay = RegisterWindowMessageA("QueryCancelAutoPlay");
  // The check for 0 runs only while nothing has registered the message yet, since an earlier test
  // in this process may already have done so. After RegisterQueryCancelAutoPlay the window answers
  // 1.
  if (QueryCancelAutoPlayMessage() == 0) {
    EXPECT_EQ(SendMessageA(window, autoPlay, 0, 0), 0);
  }
  RegisterQueryCancelAutoPlay();
  EXPECT_EQ(SendMessageA(window, autoPlay, 0, 0), 1);
}

// Kind 0 sets the ranges: 70000 for the file bar, above the 16-bit limit, and 0..5 for the
// activity bar. PBRANGE reads iHigh as a full int, so a cut range would show.
TEST_F(MainWindowTest, ProgressSinkDrivesBothBarsBeyondSixteenBits) {
  CreateMainWindow();
  const MainWindowState& main = MainWindow();
  ExtractProgress(0, 0, 70000, nullptr, 1, 0);
  PBRANGE range{};
  SendMessageA(main.fileBar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 70000);
  SendMessageA(main.activityBar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 5);
  // Each step moves the kept positions; the bars show them when due, and
  // whatever was kept back when the launcher waits.
  std::vector<int> activity;
  // Each kind-1 step moves the activity bar 1..5 and wraps to 0 on the sixth step. The file bar
  // ends at 6.
  for (int i = 0; i < 6; ++i) {
    ExtractProgress(1, 0, 0, nullptr, 0, 0);
    ShowExtractProgress();
    activity.push_back(static_cast<int>(SendMessageA(main.activityBar, PBM_GETPOS, 0, 0)));
  }
  EXPECT_EQ(activity, (std::vector<int>{1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(SendMessageA(main.fileBar, PBM_GETPOS, 0, 0), 6);
  ExtractProgress(7, 0, 10, nullptr, 1, 3);  // other kinds do nothing
  ShowExtractProgress();
  EXPECT_EQ(SendMessageA(main.fileBar, PBM_GETPOS, 0, 0), 6);

  // The last file of a range shows at once, however quickly it comes.
  ExtractProgress(0, 0, 3, nullptr, 1, 0);
  // Three quick steps over a range of 3 leave the file bar at 3 with no ShowExtractProgress call,
  // because the last file is shown at once.
  for (int i = 0; i < 3; ++i) ExtractProgress(1, 0, 0, nullptr, 1, 0);
  EXPECT_EQ(SendMessageA(main.fileBar, PBM_GETPOS, 0, 0), 3);

  // The progress object reports to the same bars.
  TProgBar& bar = EnsureProgressBar();
  // EnsureProgressBar hands back the same object each call. SetRange(2, 40) reaches the file bar
  // as range high 40 and position 2.
  EXPECT_EQ(&bar, &EnsureProgressBar());
  bar.SetRange(2, 40);
  SendMessageA(main.fileBar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, 40);
  EXPECT_EQ(SendMessageA(main.fileBar, PBM_GETPOS, 0, 0), 2);
}

TEST_F(MainWindowTest, WinMainRunsTheSetupTickAndEndsWithTheLoop) {
  test::ClassWindow product("VkProductWindow2", ProductProc);
  SetNotifyTarget(reinterpret_cast<uintptr_t>(product.Handle()), kNotifyMessage);
  // ticks is static because the lambda stored in setupTick captures nothing and can reach only
  // static storage.
  static int ticks = 0;
  ticks = 0;
  // The tick counts itself, kills the timer so it fires once, and posts the quit that ends
  // WinMain's loop.
  MainWindow().setupTick = [] {
    ++ticks;
    KillTimer(MainWindow().window, MainWindow().timer);
    PostQuitMessage(0);
  };
  WinMain();
  EXPECT_EQ(ticks, 1);
  // Leaving the loop raises the download abort flag. The last notification sent to the target set
  // by SetNotifyTarget is code 43 with 0.
  EXPECT_TRUE(DownloadAborted());
  Pump();
  ASSERT_FALSE(g_notified.empty());
  EXPECT_EQ(g_notified.back(), std::make_pair(WPARAM(43), LPARAM(0)));
}

}  // namespace
}  // namespace vk
