// A program that owns top-level windows for the process tests. Switches:
//   /class=NAME     class of its windows (default "VkWindowOwner")
//   /title=TEXT     text of its main window (default none)
//   /hidden         the main window stays hidden
//   /tool           a hidden untitled tool window owned by the main window
//   /twin           a second unowned window, alike, after the main one
//   /nowindow       no window at all
//   /ignoreclose    WM_CLOSE is ignored
//   /vanish=MS      the windows are destroyed after MS, the process stays
//   /life=MS        the process ends after MS with exit code 3 (default 60000)
// Exit code: the message's wParam x 1000 + lParam for WM_QUIT, and 1000000
// more for WM_CLOSE; 3 when its life is over.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Switch.h"

namespace {

bool ignoreClose = false;
HWND windows[3];

LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    if (!ignoreClose) PostQuitMessage(static_cast<int>(1000000 + wParam * 1000 + lParam));
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  std::string className = Switch("class", "VkWindowOwner");
  std::string title = Switch("title", "");
  ignoreClose = !Switch("ignoreclose", "").empty();

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = className.c_str();
  RegisterClassA(&windowClass);
  if (Switch("nowindow", "").empty()) {
    windows[0] = CreateWindowExA(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                 nullptr, nullptr, instance, nullptr);
    if (Switch("hidden", "").empty()) ShowWindow(windows[0], SW_SHOWNORMAL);
    if (!Switch("tool", "").empty()) {
      windows[1] = CreateWindowExA(WS_EX_TOOLWINDOW, className.c_str(), "", WS_POPUP, 0, 0, 50, 50, windows[0],
                                   nullptr, instance, nullptr);
    }
    if (!Switch("twin", "").empty()) {
      windows[2] = CreateWindowExA(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 20, 20, 300, 200,
                                   nullptr, nullptr, instance, nullptr);
      if (Switch("hidden", "").empty()) ShowWindow(windows[2], SW_SHOWNORMAL);
    }
  }
  // The test that started us waits for this.
  std::string readyName = "VkWindowOwnerReady_" + std::to_string(GetCurrentProcessId());
  if (HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, readyName.c_str())) {
    SetEvent(ready);
    CloseHandle(ready);
  }
  // Thread timers get ids of the system's choosing.
  UINT_PTR lifeTimer = SetTimer(nullptr, 0, static_cast<UINT>(atoi(Switch("life", "60000").c_str())), nullptr);
  int vanishMs = atoi(Switch("vanish", "0").c_str());
  UINT_PTR vanishTimer = vanishMs > 0 ? SetTimer(nullptr, 0, static_cast<UINT>(vanishMs), nullptr) : 0;
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr) {
      if (vanishTimer != 0 && msg.wParam == vanishTimer) {
        KillTimer(nullptr, vanishTimer);
        vanishTimer = 0;
        for (HWND window : windows) {
          if (window) DestroyWindow(window);
        }
        continue;
      }
      if (msg.wParam == lifeTimer) return 3;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // A quit message from PostQuitMessage carries the whole code in wParam.
  return static_cast<int>(msg.wParam >= 1000000 ? msg.wParam : msg.wParam * 1000 + msg.lParam);
}
