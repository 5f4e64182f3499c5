// The run modes and the launcher's main window (unit StubWin).
#pragma once
#include <windows.h>

#include <string_view>

namespace vk {

// Looks for the windows that decide the role (own class, running X_ copy),
// takes the role that RunMode chooses and, for a plain agent, hands its
// control switches on. Returns when the role's work is done.
void DoRunStubWin();

// The main window and what lives with it, in one place. The window is made
// by WinMain; the handles stay null until then.
struct MainWindowState {
  HWND window = nullptr;
  HWND statusLabel = nullptr;
  HWND fileBar = nullptr;
  HWND activityBar = nullptr;
  UINT_PTR timer = 0;
  bool quitFlag = false;  // QuitFlag: set by DestroyMainWindow, ends the message loop
  // What the one-second timer runs: in setup mode the first tick (which kills
  // the timer) runs the whole setup; in agent mode every tick drives the agent.
  void (*setupTick)() = nullptr;
  void (*agentTick)() = nullptr;
};
MainWindowState& MainWindow();

// Registers the class (WindowClassName), creates the hidden main window with
// its label, bars and timer, sets the package's font for message boxes, runs
// the message loop and tears down. Returns when the loop has ended.
void WinMain();
// The first half of WinMain: the class and the hidden window; null when the
// window could not be made.
HWND CreateMainWindow();

// Shows text in a label with the given font (size in points); charsets 177
// and 178 read right to left, aligned right.
void SetStatusText(HWND label, std::string_view text, std::string_view fontName, int charset, int fontSize);

// Whether a close request may destroy the window: the first request only
// stops a running download (sets the download-abort flag).
bool CloseMainWindow();
// The tear-down on WM_DESTROY: stops downloads, removes the work directory,
// ends the message loop.
void DestroyMainWindow();

}  // namespace vk
