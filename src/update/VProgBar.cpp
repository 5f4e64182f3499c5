#include "update/VProgBar.h"

#include <windows.h>

#include "update/VMsgBoxWait.h"

namespace vk {

namespace {

// Text events come with every chunk of a download: without a wait of their
// own they only pump when due.
void Wait(uint32_t ms) {
  if (ms == 0)
    PumpMessagesWhenDue();
  else
    YieldFor(0, ms);
}

struct LabelState {
  HWND label = nullptr;
  DWORD lastShown = 0;
};
LabelState& Label() {
  static LabelState state;
  return state;
}

// Only update at most ten times a second so that the label does not flood
// the window with paints; a new caption always shows at once.
void ShowOnLabel(const std::string& caption, const std::string& text) {
  LabelState& state = Label();
  if (!state.label) return;
  const DWORD now = GetTickCount();
  if (!text.empty() && now - state.lastShown < 100) return;
  state.lastShown = now;
  const std::string shown = text.empty() ? caption : caption + "   " + text;
  SetWindowTextA(state.label, shown.c_str());
}

}  // namespace

TProgBar::TProgBar(ProgressProc proc, ProgressLabelProc label) : proc_(proc), label_(label) {}

TProgBar::~TProgBar() { Finish(0, 0); }

void TProgBar::ResetWaits() {
  WaitBeforeRange = WaitAfterRange = WaitBeforeText = WaitAfterText = WaitBeforeFinish = WaitAfterFinish = 0;
}

void TProgBar::SetRange(int32_t position, uint32_t maximum) {
  Wait(WaitBeforeRange);
  if (proc_) proc_(0, 0, maximum, nullptr, 1, position);
  Wait(WaitAfterRange);
}

void TProgBar::SetText(const std::string& text) {
  Wait(WaitBeforeText);
  if (proc_) proc_(1, 0, 0, text.c_str(), 0, 0);
  if (label_) label_(caption_, text);
  Wait(WaitAfterText);
}

void TProgBar::Finish(uint32_t waitBeforeMs, uint32_t waitAfterMs) {
  if (waitBeforeMs) YieldFor(0, waitBeforeMs);
  Wait(WaitBeforeFinish);
  if (proc_) proc_(0, 0, 0, nullptr, 1, 0);
  Wait(WaitAfterFinish);
  if (waitAfterMs) YieldFor(0, waitAfterMs);
}

void TProgBar::SetCaption(const std::string& caption) {
  caption_ = caption;
  if (label_) label_(caption_, "");
  PumpMessages();
}

TProgBar& EnsureProgressBar() {
  // Lives as long as the process: its destructor would report to bars that
  // are gone by then.
  static TProgBar* bar = new TProgBar(ExtractProgress, ShowOnLabel);
  return *bar;
}

void SetProgressLabel(uintptr_t label) { Label().label = reinterpret_cast<HWND>(label); }

}  // namespace vk
