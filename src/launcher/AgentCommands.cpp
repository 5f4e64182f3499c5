/*
 * Turns an agent command number and its value into calls on an AgentControlTarget, so the answer
 * depends only on what the target reports. Setting commands are tried first through SettingOf,
 * then the transient range, then a switch for the rest. A command matched nowhere changes nothing
 * and answers 0.
 */
#include "launcher/AgentCommands.h"

#include <algorithm>

namespace vk {

namespace {
constexpr int32_t kRunModeCheckNowRequested = 2;

// Each read command and its write twin map to the same setting. VersionOriginal and VersionNew
// have only read commands.
bool SettingOf(int command, AgentSetting& setting) {
  switch (command) {
    case kCmdReadVersionOriginal: setting = AgentSetting::VersionOriginal; return true;
    case kCmdReadVersionNew: setting = AgentSetting::VersionNew; return true;
    case kCmdReadProbeSecondsInterval:
    case kCmdWriteProbeSecondsInterval: setting = AgentSetting::ProbeSecondsInterval; return true;
    case kCmdReadReAskSecondsInterval:
    case kCmdWriteReAskSecondsInterval: setting = AgentSetting::ReAskSecondsInterval; return true;
    case kCmdReadProbeSecondsLast:
    case kCmdWriteProbeSecondsLast: setting = AgentSetting::ProbeSecondsLast; return true;
    case kCmdReadReAskSecondsLast:
    case kCmdWriteReAskSecondsLast: setting = AgentSetting::ReAskSecondsLast; return true;
  }
  return false;
}
}  // namespace

int32_t RunAgentCommand(int command, int32_t value, AgentControlTarget& target) {
  AgentSetting setting{};
  if (SettingOf(command, setting)) {
    // Read codes 4..11 all lie below 12 and write codes are 12..15. This test holds only while
    // every write command numbers higher than every read command.
    if (command >= kCmdWriteProbeSecondsInterval) {
      target.WriteSetting(setting, value);  // sign-extended
      return 0;
    }
    // The casts keep the low 32 bits. A setting of 0x100000005 answers 5, and -1 answers -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(target.ReadSetting(setting))));
  }
  if (command >= kCmdTransientFirst && command <= kCmdTransientLast) {
    // Command 20 sets item 1 and 25 sets item 6. Only the low byte is kept, so a value of 0x1FF
    // stores 255.
    target.SetTransientOverride(command - kCmdTransientFirst + 1, static_cast<uint8_t>(value & 0xFF));
    return 0;
  }
  switch (command) {
    case kCmdAgentState:
      return target.AgentState();
    case kCmdSetRemainingTicks:
      target.SetRemainingTicks(value);
      break;
    case kCmdFireNow:
      target.SetFireNow();
      // A tick count of 0 or below is raised to 1, and a larger count stays as it is.
      target.SetTickCount(std::max(target.TickCount(), 1));
      if (value == kRunModeCheckNowRequested) target.SetRunMode(kRunModeCheckNowRequested);
      break;
    case kCmdDownloadInfoOnly:
      target.SetInfoFileOnly();
      break;
  }
  return 0;
}

}  // namespace vk
