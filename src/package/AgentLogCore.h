// The portable half of the agent log (unit AgentLog): its path rule and line
// format, over given values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

std::string AgentLogPathFor(std::string_view ownPath);
// The activity bar's next position after current: 1, 2, 3, 4, 5, 0, ...
int NextActivityPosition(int current);

// What of the extraction's progress the window shows. Every call of the
// progress sink moves the positions kept here; the bars follow when the
// tick clock (milliseconds) has moved on by kShowEveryMs since they last
// did, and always when the file bar reaches the end of its range, so a
// thousand small files cost a few dozen repaints instead of a thousand.
class ProgressShown {
public:
  static constexpr uint32_t kShowEveryMs = 50;

  // A new range (position and step as given, the activity bar at 0): shown at once.
  void Start(uint32_t maximum, int position, int step, uint32_t now);
  // One step of both bars; true when the bars are to show it now. Beyond the
  // maximum the file bar starts again at 0, as the bar itself does.
  bool Step(uint32_t now);
  // True once when steps were kept back since the bars last showed; the
  // bars are then to show the positions.
  bool TakePending();

  uint32_t FilePosition() const { return position_; }
  int Activity() const { return activity_; }

private:
  uint32_t maximum_ = 0, position_ = 0, lastShown_ = 0;
  int step_ = 1, activity_ = 0;
  bool pending_ = false;
};
struct AgentLogTime {
  int year, month, day, hour, minute, second;
};
// "dd/mm/yy HH:NN:SS", a blank, the thread id right-aligned to 5, the indent,
// the message and CR LF.
std::string AgentLogLineText(const AgentLogTime& time, uint32_t threadId, std::string_view indent,
                             std::string_view message);

}  // namespace vk
