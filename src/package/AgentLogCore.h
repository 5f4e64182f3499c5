// The portable half of the agent log (unit AgentLog): its path rule and line
// format, over given values.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

std::string AgentLogPathFor(std::string_view ownPath);
struct AgentLogTime {
  int year, month, day, hour, minute, second;
};
// "dd/mm/yy HH:NN:SS", a blank, the thread id right-aligned to 5, the indent,
// the message and CR LF.
std::string AgentLogLineText(const AgentLogTime& time, uint32_t threadId, std::string_view indent,
                             std::string_view message);

}  // namespace vk
