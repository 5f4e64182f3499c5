/*
 * Tests the debug output paths. Lines written through the log must reach a running viewer program;
 * ViewerCapture collects what that viewer received, framed into separate pieces on request.
 * RunDebugSinks sends one piece to the viewer, the debug file, both or neither by channel mode.
 * The viewer tool is also run as a program to check its window and exit codes. ViewerLock keeps
 * any viewer from starting, so the path with no sink can be checked.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "system/VDebug.h"
#include "system/VDebugCore.h"

namespace vk {
namespace {

using test::FramedPieces;
using test::ReadWholeFile;
using test::RunProgram;
using test::SiblingExe;
using test::ViewerCapture;
using test::ViewerLock;

// True when run appears as consecutive entries of all, in order.
bool ContainsRun(const std::vector<std::string>& all, const std::vector<std::string>& run) {
  return std::search(all.begin(), all.end(), run.begin(), run.end()) != all.end();
}

TEST(DebugViewer, LongLineArrivesAsThreePieces) {
  ViewerCapture viewer(/*frame=*/true);
  ASSERT_TRUE(viewer.running());
  WriteLogLine(std::string(300, 'v'));
  std::vector<std::string> pieces = FramedPieces(viewer.Stop());
  // 300 characters arrive as 128 + 128 + 44, and the line break goes only on the last piece.
  EXPECT_TRUE(ContainsRun(pieces, {std::string(128, 'v'), std::string(128, 'v'), std::string(44, 'v') + "\r\n"}))
      << pieces.size() << " pieces";
}

TEST(DebugViewer, PrintsPiecesUnchangedAndInOrder) {
  ViewerCapture viewer;
  ASSERT_TRUE(viewer.running());
  LogLine(" first line");
  WriteLogLine("a\rb\nc\td #12 ~");
  std::string output = viewer.Stop();
  // LogLine prefixes the process id; WriteLogLine passes CR, LF and tab through untouched and ends
  // the line with CR LF.
  std::string expected =
      std::to_string(GetCurrentProcessId()) + " first line\r\n" + "a\rb\nc\td #12 ~\r\n";
  EXPECT_NE(output.find(expected), std::string::npos) << output;
}

// The debug file is appended with every line break as CR LF; the viewer gets
// the piece as it was delivered.
TEST(DebugSinks, ChannelModeChoosesTheSinks) {
  struct Case {
    unsigned mode;
    bool viewer, file;
  } cases[] = {{0, true, false}, {1, false, true}, {2, true, true}, {3, false, false}, {255, false, false}};
  // The call's failure when the folder already exists is ignored.
  CreateDirectoryA("C:\\ProgramData", nullptr);
  ViewerCapture viewer(/*frame=*/true);
  ASSERT_TRUE(viewer.running());
  std::vector<std::string> fileParts;
  for (const Case& c : cases) {
    std::string piece = "mode " + std::to_string(c.mode) + " a\rb\nc\r\n";
    // Only the part appended after this size is compared, so older file contents do not matter.
    size_t before = ReadWholeFile(kDebugFilePath).size();
    RunDebugSinks(piece, c.mode);
    fileParts.push_back(ReadWholeFile(kDebugFilePath).substr(before));
  }
  std::vector<std::string> pieces = FramedPieces(viewer.Stop());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    std::string piece = "mode " + std::to_string(c.mode) + " a\rb\nc\r\n";
    EXPECT_EQ(std::count(pieces.begin(), pieces.end(), piece), c.viewer ? 1 : 0) << "mode " << c.mode;
    // The file turns the lone CR and the lone LF each into CR LF and keeps the existing CR LF.
    EXPECT_EQ(fileParts[i], c.file ? "mode " + std::to_string(c.mode) + " a\r\nb\r\nc\r\n" : "")
        << "mode " << c.mode;
  }
}

TEST(DebugSinks, NoViewerNoFileCallerGoesOn) {
  ViewerLock lock;  // no viewer runs while we hold it
  ASSERT_TRUE(lock.held());
  ASSERT_EQ(FindWindowA(kDebugViewerClass, nullptr), nullptr);
  size_t before = ReadWholeFile(kDebugFilePath).size();
  // With no viewer window, neither call may block, and mode 0 must leave the file unchanged.
  WriteLogLine(std::string(500, 'n'));
  RunDebugSinks("lost\r\n", 0);
  EXPECT_EQ(ReadWholeFile(kDebugFilePath).size(), before);
}

TEST(ViewerTool, EndsWhenItsWindowIsClosed) {
  ViewerCapture viewer;
  ASSERT_TRUE(viewer.running());
  HWND window = FindWindowA(kDebugViewerClass, nullptr);
  ASSERT_NE(window, nullptr);
  PostMessageA(window, WM_CLOSE, 0, 0);
  // Closing the window must end the tool within 5 s.
  EXPECT_TRUE(test::WaitUntil([] { return FindWindowA(kDebugViewerClass, nullptr) == nullptr; }, 5000));
}

TEST(ViewerTool, RunsAProgramAndHandsOnItsExitCode) {
  ViewerLock lock;
  ASSERT_TRUE(lock.held());
  std::string viewer = test::Quoted(SiblingExe("vorkit-viewer.exe"));
  struct Case {
    std::string arguments;
    DWORD exitCode;
  } cases[] = {
      {" --run cmd.exe /c exit 3010", 3010},  // more than the 8 bits a Unix shell sees
      {" --quit-after-ms 300", 0},
      {" --no-such-option", 2},
  };
  for (const Case& c : cases) {
    // Each run gets 30 s. The viewer's exit code must be the program's for --run, 0 after
    // --quit-after-ms, and 2 for an unknown option.
    test::RunResult run = RunProgram(viewer + c.arguments, {.timeoutMs = 30000});
    ASSERT_TRUE(run.finished) << c.arguments;
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
  }
}

}  // namespace
}  // namespace vk
