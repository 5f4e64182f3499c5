#include "system/ProcessMainWindow.h"

#include <unordered_map>

namespace vk {

bool TAnalizer::Add(const CandidateWindow& window) {
  if (Count >= kMaxWindows) return false;
  windows_.push_back(window);
  Handles.push_back(window.handle);
  Scores.push_back(0);
  ++Count;
  return true;
}

void TAnalizer::Score() {
  // An unowned window votes for itself, an owned one for the window at the
  // top of its chain: the main window is the one that owns the most.
  std::unordered_map<WindowId, int> indexOf;
  for (int i = Count - 1; i >= 0; --i) indexOf[Handles[i]] = i;
  for (int i = 0; i < Count; ++i) {
    auto top = indexOf.find(windows_[i].rootOwner);
    if (top != indexOf.end()) ++Scores[top->second];
  }
  // At most 2001 votes: 4 x 2001 + 3 still fits the 16-bit scores.
  for (int i = 0; i < Count; ++i) {
    Scores[i] = static_cast<uint16_t>(Scores[i] * 4 + (windows_[i].hasText ? 2 : 0) +
                                      (windows_[i].visible ? 1 : 0));
  }
}

WindowId TAnalizer::MainWindow() const {
  WindowId best = 0;
  uint16_t bestScore = 0;
  for (int i = 0; i < Count; ++i) {
    if (Scores[i] > bestScore) {
      bestScore = Scores[i];
      best = Handles[i];
    }
  }
  return best;
}

}  // namespace vk
