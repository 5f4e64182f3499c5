// The progress adaptor (unit VProgBar): long operations report progress
// through it without knowing the window that shows it. It forwards each event
// to a progress procedure and keeps the windows alive around it.
#pragma once
#include <cstdint>
#include <string>

#include "package/AgentLog.h"

namespace vk {

class TProgBar {
public:
  explicit TProgBar(ProgressProc procedure) : procedure_(procedure) {}
  ~TProgBar();
  TProgBar(const TProgBar&) = delete;
  TProgBar& operator=(const TProgBar&) = delete;

  // Range 0..maximum at position, step 1.
  void SetRange(int position, uint32_t maximum);
  // One step, with a text for displays that show one.
  void SetText(const std::string& text);
  // Waits waitBefore ms, resets the range to 0, waits waitAfter ms.
  void Finish(uint32_t waitBeforeMs, uint32_t waitAfterMs);
  // Not shown by the procedure; the windows are kept alive.
  void SetCaption(const std::string& text);

private:
  ProgressProc procedure_;
};

// The launcher's one progress object, driving the main window's bars
// (ExtractProgress); made on first call.
TProgBar& EnsureProgressBar();

}  // namespace vk
