// The agent log's path rule and line format.
#include <string>

#include "package/AgentLogCore.h"
#include "system/UtilsText.h"

namespace vk {

// Splits at the last backslash, slash or colon, drops the last extension and adds X_ unless
// present: C:\a\setup.exe gives C:\a\X_setup.log, while X_setup.exe gives X_setup.log.
std::string AgentLogPathFor(std::string_view ownPath) {
  size_t slash = ownPath.find_last_of("\\/:");
  size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view folder = ownPath.substr(0, nameStart);
  std::string_view name = ownPath.substr(nameStart);
  size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string path(folder);
  if (name.substr(0, 2) != "X_") path += "X_";  // case matters: x_setup logs to X_x_setup.log
  path.append(name).append(".log");
  return path;
}

std::string AgentLogLineText(const AgentLogTime& time, uint32_t threadId, std::string_view indent,
                             std::string_view message) {
  // Each field is taken modulo 100 and padded to two digits, so a four-digit year keeps only its
  // last two.
  std::string line = ZeroPad(time.day % 100, 2) + "/" + ZeroPad(time.month % 100, 2) + "/" + ZeroPad(time.year % 100, 2) +
                     " " + ZeroPad(time.hour % 100, 2) + ":" + ZeroPad(time.minute % 100, 2) + ":" +
                     ZeroPad(time.second % 100, 2) + " " + PadLeft(std::to_string(threadId), 5, ' ');
  line.append(indent).append(message).append("\r\n");
  return line;
}

int NextActivityPosition(int current) { return current >= 5 ? 0 : current + 1; }

void ProgressShown::Start(uint32_t maximum, int position, int step, uint32_t now) {
  maximum_ = maximum;
  position_ = static_cast<uint32_t>(position);
  step_ = step;
  activity_ = 0;
  lastShown_ = now;
  pending_ = false;
}

bool ProgressShown::Step(uint32_t now) {
  // The sum is taken in 64 bits so position plus step cannot wrap; beyond the maximum the bar
  // restarts: maximum 10, position 8, step 3 gives 0.
  const uint64_t next = static_cast<uint64_t>(position_) + static_cast<uint32_t>(step_);
  position_ = next > maximum_ ? 0 : static_cast<uint32_t>(next);
  activity_ = NextActivityPosition(activity_);
  // Unsigned subtraction keeps the interval right across a tick-count wrap; 20 ms after the last
  // show and short of the maximum, the step is kept back.
  if (now - lastShown_ < kShowEveryMs && position_ != maximum_) {
    pending_ = true;
    return false;
  }
  lastShown_ = now;
  pending_ = false;
  return true;
}

// Clears the flag so the same kept-back steps are shown only once.
bool ProgressShown::TakePending() {
  const bool pending = pending_;
  pending_ = false;
  return pending;
}

}  // namespace vk
