#include "update/VProgBar.h"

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
}  // namespace

TProgBar::TProgBar(ProgressProc proc, ProgressLabelProc label) : proc_(proc), label_(label) {}

TProgBar::~TProgBar() { Finish(0, 0); }

void TProgBar::ResetWaits() {
  WaitBeforeRange = WaitAfterRange = WaitBeforeText = WaitAfterText = WaitBeforeFinish = WaitAfterFinish = 0;
}

void TProgBar::SetRange(int32_t position, int32_t maximum) {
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

}  // namespace vk
