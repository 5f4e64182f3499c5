// The agent commands of wm_AgentMsg carried out over what they read and
// change, so that the answers are decided apart from the window and the
// settings files.
#pragma once
#include <cstdint>

#include "launcher/AgentControl.h"

namespace vk {

enum class AgentSetting {
  VersionOriginal,       // ".original" file
  VersionNew,            // INFO file
  ProbeSecondsInterval,  // the rest: ".original" file
  ReAskSecondsInterval,
  ProbeSecondsLast,      // written with its readable twin
  ReAskSecondsLast,
};

// The agent's settings and counters as the commands see them.
class AgentControlTarget {
public:
  virtual ~AgentControlTarget() = default;
  virtual int64_t ReadSetting(AgentSetting setting) = 0;
  virtual void WriteSetting(AgentSetting setting, int64_t value) = 0;
  virtual int32_t AgentState() = 0;
  // item 1..8; 255 means not set.
  virtual void SetTransientOverride(int item, uint8_t value) = 0;
  virtual void SetRemainingTicks(int32_t ticks) = 0;
  virtual int32_t TickCount() = 0;
  virtual void SetTickCount(int32_t ticks) = 0;
  virtual void SetFireNow() = 0;
  virtual void SetRunMode(int32_t mode) = 0;
  virtual void SetInfoFileOnly() = 0;
};

// Runs command with value and returns the answer: reads answer the low 32
// bits of the setting, writes store the value sign-extended; unknown
// commands do nothing and answer 0.
int32_t RunAgentCommand(int command, int32_t value, AgentControlTarget& target);

// The launcher's own target (the running agent's state and settings files).
AgentControlTarget& AgentControl();

}  // namespace vk
