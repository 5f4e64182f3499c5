#include <gtest/gtest.h>

#include "package/AgentLogCore.h"

namespace vk {
namespace {

TEST(AgentLogPath, XPrefixOnceAndLogExtension) {
  struct Case {
    const char *own, *log;
  } cases[] = {
      {"C:\\Prog\\agent.exe", "C:\\Prog\\X_agent.log"},
      {"C:\\Prog\\X_agent.exe", "C:\\Prog\\X_agent.log"},  // the copy shares the agent's file
      {"C:\\Prog\\X_setup.exe", "C:\\Prog\\X_setup.log"},
      {"C:\\Prog\\x_setup.exe", "C:\\Prog\\X_x_setup.log"},  // the test is case-sensitive
      {"C:\\My.Prog\\agent", "C:\\My.Prog\\X_agent.log"},
      {"C:\\Prog\\agent.v2.exe", "C:\\Prog\\X_agent.v2.log"},
      {"agent.exe", "X_agent.log"},
  };
  for (const Case& c : cases) EXPECT_EQ(AgentLogPathFor(c.own), c.log) << c.own;
}

TEST(AgentLogLine, TimeThreadIdIndentMessage) {
  struct Case {
    AgentLogTime time;
    uint32_t threadId;
    const char *indent, *message, *line;
  } cases[] = {
      {{2026, 12, 6, 13, 5, 8}, 42, "   ", "DoRunStubWin() --- Start", "06/12/26 13:05:08    42   DoRunStubWin() --- Start\r\n"},
      {{2001, 1, 31, 0, 0, 0}, 123456, " X ", "", "31/01/01 00:00:00 123456 X \r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(AgentLogLineText(c.time, c.threadId, c.indent, c.message), c.line);
}

}  // namespace

// The bars follow the kept positions at most every 50 ms, at the end of the
// range at once, and what was kept back is shown when asked.
TEST(ProgressShown, ShowsEveryFiftyMillisecondsAndTheEnd) {
  ProgressShown shown;
  shown.Start(5, 0, 1, 1000);
  struct Case {
    uint32_t now;
    bool showNow;
    uint32_t position;
    int activity;
  };
  const Case steps[] = {
      {1010, false, 1, 1}, {1049, false, 2, 2}, {1050, true, 3, 3},
      {1060, false, 4, 4}, {1061, true, 5, 5},  // the end of the range shows at once
      {1062, false, 0, 0},                       // beyond it the bar starts again
  };
  for (const Case& c : steps) {
    EXPECT_EQ(shown.Step(c.now), c.showNow) << c.now;
    EXPECT_EQ(shown.FilePosition(), c.position) << c.now;
    EXPECT_EQ(shown.Activity(), c.activity) << c.now;
  }
  EXPECT_TRUE(shown.TakePending());
  EXPECT_FALSE(shown.TakePending());

  // The tick clock wraps after 49.7 days; the distance still counts.
  shown.Start(0xFFFFFFFFu, 7, 2, 0xFFFFFFF0u);
  EXPECT_FALSE(shown.Step(0xFFFFFFFFu));
  EXPECT_TRUE(shown.Step(0x30u));
  EXPECT_EQ(shown.FilePosition(), 11u);
  EXPECT_FALSE(shown.TakePending());
}

}  // namespace vk
