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
}  // namespace vk
