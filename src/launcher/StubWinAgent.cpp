// The agent's side of the window's control messages: the launcher state's
// counters and the settings files beside the launcher, as the agent commands
// see them.
#include "launcher/AgentCommands.h"
#include "launcher/StubGlob.h"
#include "launcher/StubGlobSettings.h"

namespace vk {

namespace {

class LauncherAgentControl : public AgentControlTarget {
public:
  int64_t ReadSetting(AgentSetting setting) override {
    switch (setting) {
      case AgentSetting::VersionOriginal: return GetVersionOriginal();
      case AgentSetting::VersionNew: return GetVersionNew();
      case AgentSetting::ProbeSecondsInterval: return GetProbeSecondsInterval();
      case AgentSetting::ReAskSecondsInterval: return GetReAskSecondsInterval();
      case AgentSetting::ProbeSecondsLast: return GetProbeSecondsLast();
      case AgentSetting::ReAskSecondsLast: return GetReAskSecondsLast();
    }
    return 0;
  }
  void WriteSetting(AgentSetting setting, int64_t value) override {
    switch (setting) {
      case AgentSetting::ProbeSecondsInterval: SetProbeSecondsInterval(value); break;
      case AgentSetting::ReAskSecondsInterval: SetReAskSecondsInterval(value); break;
      case AgentSetting::ProbeSecondsLast: SetProbeSecondsLast(value); break;
      case AgentSetting::ReAskSecondsLast: SetReAskSecondsLast(value); break;
      case AgentSetting::VersionOriginal:
      case AgentSetting::VersionNew: break;  // no command writes them
    }
  }
  int32_t AgentState() override { return StubGlob().AgentState; }
  void SetTransientOverride(int item, uint8_t value) override { SetTransientItem(item, value); }
  void SetRemainingTicks(int32_t ticks) override { StubGlob().RemainingTicks = ticks; }
  int32_t TickCount() override { return StubGlob().TickCount; }
  void SetTickCount(int32_t ticks) override { StubGlob().TickCount = ticks; }
  void SetFireNow() override { StubGlob().FireNow = true; }
  void SetRunMode(int32_t mode) override { StubGlob().AgentRunMode = mode; }
  void SetInfoFileOnly() override { StubGlob().FetchInfoOnly = true; }
};

}  // namespace

AgentControlTarget& AgentControl() {
  static LauncherAgentControl control;
  return control;
}

}  // namespace vk
