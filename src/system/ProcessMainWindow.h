// TAnalizer: chooses a process's main window among its top-level windows
// (unit ProcessViewer). Pure: the Win32 side stores each window with the few
// facts the choice needs, in the system's window order.
#pragma once
#include <cstdint>
#include <vector>

#include "system/ProcessData.h"

namespace vk {

// One candidate window as the analyser sees it.
struct CandidateWindow {
  WindowId handle = 0;
  WindowId rootOwner = 0;  // the top of its owner chain; itself when unowned
  bool hasText = false;
  bool visible = false;
};

class TAnalizer {
public:
  static constexpr int kMaxWindows = 2001;

  explicit TAnalizer(int32_t pid) : Pid(pid) {}

  // Stores a window of the process; further windows beyond kMaxWindows are
  // not stored (false).
  bool Add(const CandidateWindow& window);

  // Scores the stored windows: each window that is the top owner of a stored
  // window (itself included) gains a point; times 4; 2 more with a window
  // text, 1 more when visible.
  void Score();

  // The stored window with the highest score, the first on a tie; 0 when
  // none scores above 0.
  WindowId MainWindow() const;

  std::vector<WindowId> Handles;
  std::vector<uint16_t> Scores;
  int32_t Count = 0;
  int32_t Pid = 0;

private:
  std::vector<CandidateWindow> windows_;
};

}  // namespace vk
