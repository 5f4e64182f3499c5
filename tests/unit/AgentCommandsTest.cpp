/*
 * RunAgentCommand maps command numbers onto calls of an AgentControlTarget. Reads answer the
 * setting cut to its low 32 bits, writes store the value and answer 0, and the override, counter
 * and mode commands are checked through a log that the recording target builds. Unknown numbers
 * must log nothing and answer 0.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "launcher/AgentCommands.h"

namespace vk {
namespace {

// Records what the commands do, with settings in a map.
class RecordingTarget : public AgentControlTarget {
public:
  // std::map::operator[] inserts 0 for a setting never written, so such reads answer 0.
  int64_t ReadSetting(AgentSetting s) override { return settings[s]; }
  void WriteSetting(AgentSetting s, int64_t value) override { settings[s] = value; }
  int32_t AgentState() override { return 3; }
  void SetTransientOverride(int item, uint8_t value) override { log += "T" + std::to_string(item) + "=" + std::to_string(value) + " "; }
  void SetRemainingTicks(int32_t ticks) override { log += "R=" + std::to_string(ticks) + " "; }
  int32_t TickCount() override { return tick; }
  void SetTickCount(int32_t ticks) override { tick = ticks; }
  void SetFireNow() override { log += "fire "; }
  void SetRunMode(int32_t mode) override { log += "mode=" + std::to_string(mode) + " "; }
  void SetInfoFileOnly() override { log += "info "; }

  std::map<AgentSetting, int64_t> settings;
  // Starts at -3, so a case can see whether a command raised the count.
  int32_t tick = -3;
  std::string log;
};

TEST(AgentCommands, ReadsAnswerTheLow32BitsWritesSignExtend) {
  RecordingTarget t;
  t.settings[AgentSetting::ProbeSecondsInterval] = 3600;
  // Bit 32 is set here, so the read must answer 5: only the low 32 bits come back.
  t.settings[AgentSetting::ProbeSecondsLast] = 0x1'0000'0005LL;
  t.settings[AgentSetting::VersionOriginal] = 7;
  t.settings[AgentSetting::VersionNew] = 8;
  EXPECT_EQ(RunAgentCommand(kCmdReadProbeSecondsInterval, 0, t), 3600);
  EXPECT_EQ(RunAgentCommand(kCmdReadProbeSecondsLast, 0, t), 5);
  EXPECT_EQ(RunAgentCommand(kCmdReadVersionOriginal, 0, t), 7);
  EXPECT_EQ(RunAgentCommand(kCmdReadVersionNew, 0, t), 8);
  EXPECT_EQ(RunAgentCommand(kCmdAgentState, 0, t), 3);

  // The value -2 must arrive as -2 in the 64-bit map, so the 32-bit argument is sign-extended.
  EXPECT_EQ(RunAgentCommand(kCmdWriteReAskSecondsInterval, -2, t), 0);
  EXPECT_EQ(t.settings[AgentSetting::ReAskSecondsInterval], -2);
  EXPECT_EQ(RunAgentCommand(kCmdWriteReAskSecondsLast, 99, t), 0);
  EXPECT_EQ(t.settings[AgentSetting::ReAskSecondsLast], 99);
  EXPECT_EQ(RunAgentCommand(kCmdReadReAskSecondsLast, 0, t), 99);
}

TEST(AgentCommands, CountersOverridesAndUnknownCommands) {
  struct Case {
    int command;
    int32_t value;
    int32_t tickBefore;
    const char* log;
    int32_t tickAfter;
  } cases[] = {
      {20, 0x1FF, -3, "T1=255 ", -3},  // the low byte
      {25, 1, -3, "T6=1 ", -3},
      {30, 4, -3, "R=4 ", -3},
      {31, 0, -3, "fire ", 1},         // the tick count is at least 1
      {31, 2, 7, "fire mode=2 ", 7},
      {32, 0, -3, "info ", -3},
      {19, 5, -3, "", -3},
      {26, 5, -3, "", -3},
      {99, 5, -3, "", -3},
  };
  // Each case gets a fresh target, so logs and ticks never carry over. Command 31 with tick -3
  // must log "fire " and raise the tick to 1. With tick 7 and value 2 it keeps 7 and also sets
  // mode 2.
  for (const Case& c : cases) {
    RecordingTarget t;
    t.tick = c.tickBefore;
    EXPECT_EQ(RunAgentCommand(c.command, c.value, t), 0) << c.command;
    EXPECT_EQ(t.log, c.log) << c.command;
    EXPECT_EQ(t.tick, c.tickAfter) << c.command;
  }
}

}  // namespace
}  // namespace vk
