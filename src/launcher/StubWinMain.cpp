// The launcher's main window: a small fixed-size window with the product
// icon, a status label, a file bar and an activity bar, and the one-second
// timer that runs the setup or drives the agent.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>

#include "launcher/AgentCommands.h"
#include "launcher/StubGlob.h"
#include "launcher/StubWin.h"
#include "launcher/StubWinLayout.h"
#include "package/AgentLog.h"
#include "system/UtilsSysInfo.h"
#include "system/VDebugCore.h"
#include "update/InetHTTP.h"
#include "update/VMsgBox.h"
#include "update/VProgBar.h"
#include "update/VMsgBoxWait.h"

namespace vk {

namespace {

// The outer size of the fixed window, also the size centered in the work area.
constexpr int kWindowWidth = 492;
constexpr int kWindowHeight = 110;
// The only timer: its WM_TIMER reaches OnTimer every 1000 ms, and WinMain kills it by this id.
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTimerPeriodMs = 1000;

// The package reader may be absent; these helpers then give the default text and charset 0.
const TGFileInfo* Package() { return StubGlob().PackageReader.get(); }
std::string PackageString(std::string_view key, std::string_view def) {
  return Package() ? Package()->GetString(key, def) : std::string(def);
}
int PackageCharset() { return Package() ? Package()->GetCharset() : 0; }

// Each child starts with an empty text at the layout's rectangle and stays hidden unless style
// brings WS_VISIBLE.
HWND CreateChild(HWND parent, const char* className, DWORD style, const Rect4& r) {
  return CreateWindowExA(0, className, "", WS_CHILD | style, r.x, r.y, r.width, r.height, parent, nullptr,
                         GetModuleHandleA(nullptr), nullptr);
}

// Runs on WM_CREATE: builds the label and bars from the charset's layout, hands their handles to
// the progress sink, then starts the timer; the activity bar is made without WS_VISIBLE.
void CreateChildren(HWND window) {
  MainWindowState& main = MainWindow();
  const MainWindowLayout layout = MainWindowLayoutFor(PackageCharset());
  main.statusLabel = CreateChild(window, "Static", WS_VISIBLE, layout.label);
  // The label's first font until SetStatusText gives it the package's.
  if (!main.labelFont)
    main.labelFont.Reset(CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "Tahoma"));
  SendMessageA(main.statusLabel, WM_SETFONT, reinterpret_cast<WPARAM>(main.labelFont.Get()), FALSE);
  main.fileBar = CreateChild(window, PROGRESS_CLASSA, WS_VISIBLE, layout.fileBar);
  main.activityBar = CreateChild(window, PROGRESS_CLASSA, 0, layout.activityBar);
  // From here on the extraction's progress calls move these two bars.
  SetProgressBars(reinterpret_cast<uintptr_t>(main.fileBar), reinterpret_cast<uintptr_t>(main.activityBar));
  SetProgressLabel(reinterpret_cast<uintptr_t>(main.statusLabel));
  main.timer = SetTimer(window, kTimerId, kTimerPeriodMs, nullptr);
}

// Fills the client area with the button-face color, then draws the product icon at kIconX, kIconY.
void PaintWindow(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Loaded on the first paint and kept for the rest of the process.
  static HICON icon = LoadIconA(GetModuleHandleA(nullptr), "MainIcon");
  if (icon) DrawIcon(dc, kIconX, kIconY, icon);
  EndPaint(window, &ps);
}

// Agent copies run agentTick on every tick, all other runs setupTick; a null pointer makes the
// tick do nothing.
void OnTimer() {
  MainWindowState& main = MainWindow();
  if (StubGlob().RunMode.ThisIs_AutoUpdateProg) {
    if (main.agentTick) main.agentTick();
  } else if (main.setupTick) {
    main.setupTick();
  }
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The handler runs inside GuardDispatch, with 0 as its fallback result.
  return GuardDispatch(
      [&]() -> LRESULT {
        switch (message) {
          case WM_CREATE:
            CreateChildren(window);
            break;
          case WM_PAINT:
            PaintWindow(window);
            return 0;
          case WM_TIMER:
            OnTimer();
            break;
          case WM_CLOSE:
            // A refused close is swallowed here: the first request while a download runs only sets
            // the abort flag, so a second request destroys the window.
            if (!CloseMainWindow()) return 0;
            break;
          case WM_DESTROY:
            Log() << "- wm_Destroy -" << LogEnd;
            DestroyMainWindow();
            break;
          case WM_QUIT:
            Log() << "- wm_Quit -" << LogEnd;
            DestroyMainWindow();
            break;
          // wParam is the number of ticks the agent has left.
          case wm_ShutDown:
            AgentControl().SetRemainingTicks(static_cast<int32_t>(wParam));
            break;
          // Another program registers its window (wParam) and message (lParam) and is told this
          // window and the message number that carries agent commands.
          case wm_LocalMsg:
            SetNotifyTarget(static_cast<uintptr_t>(wParam), static_cast<uint32_t>(lParam));
            Notify(kNotifyAgentWindow, reinterpret_cast<intptr_t>(window));
            Notify(kNotifyAgentMsgNumber, wm_AgentMsg);
            break;
          case wm_AgentMsg:
            // The command's result becomes the message's result.
            return RunAgentCommand(static_cast<int>(wParam), static_cast<int32_t>(lParam), AgentControl());
          default:
            // Answered while the extraction asks for a disk: no AutoPlay.
            if (message != 0 && message == QueryCancelAutoPlayMessage()) return 1;
        }
        // Handled messages that break still get the default processing, so WM_CLOSE reaches
        // DefWindowProcA, which destroys the window.
        return DefWindowProcA(window, message, wParam, lParam);
      },
      LRESULT(0));
}

}  // namespace

MainWindowState& MainWindow() {
  static MainWindowState state;
  return state;
}

HWND CreateMainWindow() {
  MainWindowState& main = MainWindow();
  // The progress-bar class must be registered before WM_CREATE builds the bars.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);
  HINSTANCE instance = GetModuleHandleA(nullptr);
  const std::string& className = StubGlob().RunMode.WindowClassName;
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = MainWindowProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, "MainIcon");
  wc.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  wc.lpszClassName = className.c_str();
  // This class name is the one DoRunStubWin looks up with FindWindowA to tell whether another
  // process already runs in this role.
  RegisterClassA(&wc);
  const POINT at = CenterInWorkArea(kWindowWidth, kWindowHeight);
  const std::string caption = PackageString("s0", "Vorkit Installation Suite");
  main.window = CreateWindowExA(0, className.c_str(), caption.c_str(), WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
                                at.x, at.y, kWindowWidth, kWindowHeight, nullptr, nullptr, instance, nullptr);
  return main.window;
}

void WinMain() {
  MainWindowState& main = MainWindow();
  // /SleepX=N makes the tick count start at -N, so /SleepX=5 gives -5; without the switch (-1) the
  // count keeps its start.
  const int64_t sleep = OwnSwitchInt("/SleepX=", -1);
  if (sleep >= 0) AgentControl().SetTickCount(static_cast<int32_t>(-sleep));
  HWND window = CreateMainWindow();
  if (Package()) SetMsgBoxFont(Package()->GetFontName(), Package()->GetFontSize(), Package()->GetCharset());
  if (window) {
    // The window stays hidden while the message loop runs.
    ShowWindow(window, SW_HIDE);
    MSG msg;
    // GetMessageA gives 0 on WM_QUIT and -1 on error, and both end the loop; quitFlag ends it
    // right after the dispatch that destroyed the window.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
      LogKeptDispatchError("WinMain");
      if (main.quitFlag) break;
    }
  }
  KillTimer(window, kTimerId);
  // After the loop downloads are told to stop, and a registered program learns that the loop has
  // ended.
  SetDownloadAbort(true);
  Notify(kNotifyLoopEnded, 0);
}

// Right-to-left charsets get RTL reading and right alignment; other charsets clear both styles, so
// a label can switch back.
void SetStatusText(HWND label, std::string_view text, std::string_view fontName, int charset, int fontSize) {
  const bool rtl = IsRightToLeftCharset(charset);
  SetWindowLongA(label, GWL_EXSTYLE, rtl ? WS_EX_RTLREADING : 0);
  SetWindowLongA(label, GWL_STYLE, WS_CHILD | WS_VISIBLE | (rtl ? SS_RIGHT : 0));
  const std::string face(fontName);
  // A negative height asks for the character height in pixels converted from the point size.
  GdiObject<HFONT> font(CreateFontA(-PointsToPixels(fontSize), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                    static_cast<BYTE>(charset), OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                    DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()));
  SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font.Get()), FALSE);
  // Kept in the window state while the label uses it, in place of the font kept before.
  MainWindow().statusFont = std::move(font);
  const std::string value(text);
  SendMessageA(label, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
}

// The first request finds no abort, sets it and refuses; a later one finds the flag set and allows
// the close.
bool CloseMainWindow() {
  WriteAgentLog(".. CloseMainWindow() - Start");
  const bool allowed = DownloadAborted();
  if (!allowed) SetDownloadAbort(true);
  WriteAgentLog(".. CloseMainWindow() - End");
  return allowed;
}

// PostQuitMessage ends GetMessageA's loop; quitFlag ends it even before that message is fetched.
void DestroyMainWindow() {
  WriteAgentLog(".. DestroyMainWindow() - Start");
  SetDownloadAbort(true);
  RemoveWorkFolders();
  PostQuitMessage(0);
  MainWindow().quitFlag = true;
  WriteAgentLog(".. DestroyMainWindow() - End");
}

}  // namespace vk
