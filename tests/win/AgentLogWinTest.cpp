/*
 * Checks that the agent log lives in the test program's folder, is written only while enabled, and
 * gives each line a fixed-width header, the thread id, the current indent and the text.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "WinTestSupport.h"
#include "package/AgentLog.h"

namespace vk {
namespace {

TEST(AgentLog, WritesBesideTheProgramOnlyWhenEnabled) {
  std::string path = AgentLogPath();
  EXPECT_EQ(path, test::ExeDir() + "X_vk_win_tests.log");
  DeleteFileA(path.c_str());

  SetAgentLogEnabled(false);
  WriteAgentLog("not written");
  // While disabled, writing creates no file.
  EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES);

  SetAgentLogEnabled(true);
  WriteAgentLog("first");
  SetAgentLogIndent(" X ");
  WriteAgentLog("second");
  SetAgentLogIndent("   ");
  // Resets the indent and disables the log so later tests write nothing.
  SetAgentLogEnabled(false);
  std::string text = test::ReadWholeFile(path);
  DeleteFileA(path.c_str());

  std::string thread = std::to_string(GetCurrentThreadId());
  size_t firstEnd = text.find("\r\n");
  ASSERT_NE(firstEnd, std::string::npos) << text;
  std::string first = text.substr(0, firstEnd), second = text.substr(firstEnd + 2);
  // The line is 17 characters, a space, the thread id padded to at least 5, the three-character
  // indent and "first".
  EXPECT_EQ(first.size(), 17 + 1 + std::max<size_t>(5, thread.size()) + 3 + 5) << first;
  EXPECT_EQ(first.substr(first.size() - thread.size() - 8), thread + "   first");
  EXPECT_EQ(second.substr(second.size() - thread.size() - 11), thread + " X second\r\n");
}

}  // namespace
}  // namespace vk
