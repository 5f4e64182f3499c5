// The reply channel and the progress sink of the agent-log unit.
#include <windows.h>
#include <commctrl.h>

#include "package/AgentLog.h"

namespace vk {

namespace {

// The activity bar's range is 0..5, the cycle NextActivityPosition walks.
constexpr int kActivityTop = 5;

// Process-wide: the registered reply target, the two bars' handles from SetProgressBars, and the
// positions ProgressShown keeps.
struct NotifyState {
  HWND notifyWindow = nullptr;
  UINT notifyMessage = 0;
  HWND fileBar = nullptr;
  HWND activityBar = nullptr;
  ProgressShown shown;
};

NotifyState& State() {
  static NotifyState state;
  return state;
}

// The window sees the positions the sink keeps, when they are due (ProgressShown).
void ShowBars(const NotifyState& s) {
  SendMessageA(s.fileBar, PBM_SETPOS, static_cast<WPARAM>(s.shown.FilePosition()), 0);
  SendMessageA(s.activityBar, PBM_SETPOS, static_cast<WPARAM>(s.shown.Activity()), 0);
}

}  // namespace

void SetNotifyTarget(uintptr_t window, uint32_t message) {
  State().notifyWindow = reinterpret_cast<HWND>(window);
  State().notifyMessage = message;
}

void Notify(int code, intptr_t value) {
  const NotifyState& s = State();
  // Both window and message must be set; PostMessageA does not wait for the receiver.
  if (s.notifyWindow && s.notifyMessage) PostMessageA(s.notifyWindow, s.notifyMessage, code, value);
}

void SetProgressBars(uintptr_t fileBar, uintptr_t activityBar) {
  State().fileBar = reinterpret_cast<HWND>(fileBar);
  State().activityBar = reinterpret_cast<HWND>(activityBar);
}

// Kind 0 sets range, position and step on both bars at once and restarts ProgressShown so
// intervals count from now; kind 1 sends positions only when Step says they are due.
void ExtractProgress(int kind, int, uint32_t maximum, const char*, int step, int position) {
  NotifyState& s = State();
  if (kind == 0) {
    s.shown.Start(maximum, position, step, GetTickCount());
    SendMessageA(s.fileBar, PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
    SendMessageA(s.fileBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
    SendMessageA(s.fileBar, PBM_SETSTEP, static_cast<WPARAM>(step), 0);
    SendMessageA(s.activityBar, PBM_SETRANGE32, 0, kActivityTop);
    SendMessageA(s.activityBar, PBM_SETPOS, 0, 0);
    SendMessageA(s.activityBar, PBM_SETSTEP, 1, 0);
  } else if (kind == 1) {
    if (s.shown.Step(GetTickCount())) ShowBars(s);
  }
}

void ShowExtractProgress() {
  NotifyState& s = State();
  if (s.shown.TakePending()) ShowBars(s);
}

}  // namespace vk
