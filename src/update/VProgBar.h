// The progress adaptor (unit VProgBar): long operations report progress
// through a TProgBar without knowing the window that shows it. Every event
// keeps the user interface alive with a message-pumping wait before and after.
#pragma once
#include <cstdint>
#include <string>

#include "package/AgentLog.h"  // ProgressProc

namespace vk {

// The bars: ProgressProc (ExtractProgress in the launcher); mode 0 sets the
// range 0..maximum, the position and the step; mode 1 advances by one step
// with the progress text.
// The label: the caption (what is in progress) and the progress text.
using ProgressLabelProc = void (*)(const std::string& caption, const std::string& text);

class TProgBar {
public:
  explicit TProgBar(ProgressProc proc, ProgressLabelProc label = nullptr);
  ~TProgBar();
  TProgBar(const TProgBar&) = delete;
  TProgBar& operator=(const TProgBar&) = delete;

  void SetRange(int32_t position, uint32_t maximum);
  void SetText(const std::string& text);
  void Finish(uint32_t waitBeforeMs, uint32_t waitAfterMs);
  void SetCaption(const std::string& caption);
  void ResetWaits();

  // Waits around each event, in milliseconds; a wait of 0 only pumps the
  // waiting messages, when due (PumpMessagesWhenDue): a pause per event would
  // slow every chunk of a download.
  uint32_t WaitBeforeRange = 0, WaitAfterRange = 0;
  uint32_t WaitBeforeText = 0, WaitAfterText = 0;
  uint32_t WaitBeforeFinish = 0, WaitAfterFinish = 0;

private:
  ProgressProc proc_;
  ProgressLabelProc label_;
  std::string caption_;
};

// The launcher's one progress object: ExtractProgress drives the main
// window's bars, the label (SetProgressLabel) shows what is downloaded and
// how far. Made on first call, kept for the life of the process.
TProgBar& EnsureProgressBar();
// The window that shows the caption and the progress text (0: none). The
// label is set at most ten times a second, whatever the rate of events.
void SetProgressLabel(uintptr_t label);

}  // namespace vk
