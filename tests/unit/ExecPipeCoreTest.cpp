/*
 * Covers building the command line for a captured run and the message shown when a start fails.
 */
#include <gtest/gtest.h>

#include "system/ExecPipeCore.h"

namespace vk {
namespace {

// A program with blanks is trimmed and quoted once, and an already quoted one with its own
// arguments is kept as is. Parameters follow after one space, and empty parameters add nothing.
TEST(ExecPipeCore, QuotesAProgramWithBlanksOnce) {
  struct Case {
    const char* program;
    const char* params;
    const char* line;
  } cases[] = {
      {"tasklist.exe", "/FO csv", "tasklist.exe /FO csv"},
      {"tasklist.exe", "", "tasklist.exe"},
      {" C:\\Program Files\\Tool.exe ", "/x", "\"C:\\Program Files\\Tool.exe\" /x"},
      {"\"C:\\Program Files\\Tool.exe\"", "/x", "\"C:\\Program Files\\Tool.exe\" /x"},
      {"\"C:\\Program Files\\Tool.exe\" /a", "/x", "\"C:\\Program Files\\Tool.exe\" /a /x"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptureCommandLine(c.program, c.params), c.line) << c.program;
}

TEST(ExecPipeCore, StartFailureTextShowsTheStartOfTheLine) {
  EXPECT_EQ(StartFailureText("tool.exe /x", "The system cannot find the file specified"),
            "tool.exe /x --- The system cannot find the file specified");
  // In the message, lines are cut to their first 256 characters. A line of kMaxCommandLine
  // characters is still shown, and one more character gets the fixed refusal instead.
  std::string longLine(300, 'a');
  EXPECT_EQ(StartFailureText(longLine, "E"), std::string(256, 'a') + " --- E");
  EXPECT_EQ(StartFailureText(std::string(kMaxCommandLine + 1, 'a'), "E"), "Command line is too long");
  EXPECT_EQ(StartFailureText(std::string(kMaxCommandLine, 'a'), "E"), std::string(256, 'a') + " --- E");
}

}  // namespace
}  // namespace vk
