#include "update/VProgBar.h"

#include "update/VMsgBoxWait.h"

namespace vk {

TProgBar::~TProgBar() { Finish(0, 0); }

void TProgBar::SetRange(int position, uint32_t maximum) {
  YieldFor(0, 0);
  procedure_(0, 0, maximum, nullptr, 1, position);
  YieldFor(0, 0);
}

void TProgBar::SetText(const std::string& text) {
  YieldFor(0, 0);
  procedure_(1, 0, 0, text.c_str(), 0, 0);
  YieldFor(0, 0);
}

void TProgBar::Finish(uint32_t waitBeforeMs, uint32_t waitAfterMs) {
  YieldFor(0, waitBeforeMs);
  procedure_(0, 0, 0, nullptr, 1, 0);
  YieldFor(0, waitAfterMs);
}

void TProgBar::SetCaption(const std::string&) { YieldFor(0, 0); }

TProgBar& EnsureProgressBar() {
  // Lives as long as the process: its destructor would report to bars that
  // are gone by then.
  static TProgBar* bar = new TProgBar(ExtractProgress);
  return *bar;
}

}  // namespace vk
