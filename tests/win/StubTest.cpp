// The launcher as a whole: packed at test time, started under the names and
// switches that choose its role, observed through the viewer tool and the
// agent log.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace vk {
namespace {

using test::BuildPackage;
using test::LogLinesOf;
using test::Quoted;
using test::ReadWholeFile;
using test::RunProgram;
using test::RunResult;
using test::TempFolder;
using test::ViewerCapture;

const char kSetupSettings[] = "[Package]\nEngine=\n";
const char kSpannedSettings[] = "[Package]\nEngine=\n[Flags]\nSpanCd=yes\n";
// Each test has its own agent name: agent windows are found by class name.
std::string AgentSettings(const std::string& agentExeName) {
  return "[Package]\nEngine=\n[Flags]\nIsAgent=yes\nAgentLog=yes\n[Update]\n"
         "Location=http://127.0.0.1:9/\nInfoFile=Agent.info\nAgentExeName=" +
         agentExeName + "\n";
}

std::string CopyAs(const std::string& from, const std::string& to) {
  return CopyFileA(from.c_str(), to.c_str(), FALSE) ? to : "";
}

struct LauncherRun {
  std::string commandLine;
  RunResult result;
};

LauncherRun StartLauncher(const std::string& path, const std::string& arguments) {
  LauncherRun run;
  run.commandLine = Quoted(path) + (arguments.empty() ? "" : " " + arguments);
  run.result = RunProgram(run.commandLine);
  return run;
}

// Every run logs its start line with the raw command line, the agent answer
// and its end line, and ends with the exit code given.
void ExpectStartAndEnd(const LauncherRun& run, const std::string& viewerOutput, bool autoUpdateProg,
                       DWORD exitCode = 0) {
  SCOPED_TRACE(run.commandLine);
  ASSERT_TRUE(run.result.started);
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, exitCode);
  std::vector<std::string> lines = LogLinesOf(viewerOutput, run.result.processId);
  ASSERT_GE(lines.size(), 3u) << viewerOutput;
  EXPECT_EQ(lines.front(), " ==== STUB START ====> " + run.commandLine + "<");
  EXPECT_EQ(lines[1], std::string(" ==== ThisIs_AutoUpdateProg=") + (autoUpdateProg ? "TRUE" : "FALSE"));
  EXPECT_EQ(lines.back(), " ==== STUB END ====> " + run.commandLine + "<");
  // The end line is followed by one empty line.
  std::string endLine = std::to_string(run.result.processId) + lines.back() + "\r\n";
  EXPECT_NE(viewerOutput.find(endLine + "\r\n"), std::string::npos);
}

TEST(Launcher, EveryRoleLogsItsStartAndEnd) {
  TempFolder folder("roles");
  std::string setup = BuildPackage(folder, kSetupSettings, "Setup.exe");
  std::string spanned = BuildPackage(folder, kSpannedSettings, "Spanned.exe");
  std::string agent = BuildPackage(folder, AgentSettings("VkRoleAgent.exe"), "VkRoleAgent.exe");
  ASSERT_FALSE(setup.empty());
  ASSERT_FALSE(spanned.empty());
  ASSERT_FALSE(agent.empty());
  std::string xCopy = CopyAs(agent, folder / "X_VkRoleAgent.exe");
  std::string otherName = CopyAs(agent, folder / "Renamed Agent.exe");

  struct Case {
    std::string path, arguments;
    bool autoUpdateProg;
  } cases[] = {
      {setup, "", false},
      {setup, "/hide \"/OriginExe=C:\\a b\\Setup.exe\"", false},
      {setup, "/SpanCdLvl=2", false},
      {spanned, "/hide", false},  // a CD-spanned start: its Y_ copy finds no disk and ends
      {agent, "", true},     // the plain agent
      {xCopy, "", true},
      {otherName, "", true},
  };
  ViewerCapture viewer;
  ASSERT_TRUE(viewer.running());
  std::vector<LauncherRun> runs;
  for (const Case& c : cases) runs.push_back(StartLauncher(c.path, c.arguments));
  std::string output = viewer.Stop();
  for (size_t i = 0; i < runs.size(); ++i) ExpectStartAndEnd(runs[i], output, cases[i].autoUpdateProg);
}

// Patches the first string entry's length of a packed setup.
bool PatchFirstLength(const std::string& path, int32_t length) {
  std::string bytes = ReadWholeFile(path);
  std::string stub = ReadWholeFile(test::SiblingExe("VorkitStub.exe"));
  if (bytes.size() < stub.size() + 4) return false;
  std::memcpy(&bytes[stub.size()], &length, 4);
  return test::WriteWholeFile(path, bytes);
}

// The launcher's image and its trailer with a language block of about 1.9 GB
// between them, the hole left sparse: the length fits the file, so only the
// cap on string entries keeps the reader from allocating it.
bool WriteOversizedLanguageBlock(const std::string& path, const std::string& packed, size_t stubSize) {
  const uint32_t length = 0x71000000;
  std::string head = packed.substr(0, stubSize) + std::string(reinterpret_cast<const char*>(&length), 4);
  std::memset(&head[0xF8], 0, 8);  // the package ends at the physical end
  std::string trailer = packed.substr(packed.size() - 74);
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  LARGE_INTEGER at{};
  at.QuadPart = static_cast<LONGLONG>(head.size()) + length;
  bool ok = WriteFile(h, head.data(), static_cast<DWORD>(head.size()), &written, nullptr) &&
            SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
            WriteFile(h, trailer.data(), static_cast<DWORD>(trailer.size()), &written, nullptr);
  CloseHandle(h);
  return ok;
}

TEST(Launcher, DamagedOrMissingPackageEndsCleanly) {
  TempFolder folder("damaged");
  std::string agent = BuildPackage(folder, AgentSettings("VkDamagedAgent.exe"), "Packed.exe");
  ASSERT_FALSE(agent.empty());
  std::string packed = ReadWholeFile(agent);
  std::string stubSize = std::to_string(ReadWholeFile(test::SiblingExe("VorkitStub.exe")).size());

  std::string bare = CopyAs(test::SiblingExe("VorkitStub.exe"), folder / "Bare.exe");
  std::string cutTrailer = folder / "CutTrailer.exe";
  std::string cutHalf = folder / "CutHalf.exe";
  ASSERT_TRUE(test::WriteWholeFile(cutTrailer, packed.substr(0, packed.size() - 30)));
  ASSERT_TRUE(test::WriteWholeFile(cutHalf, packed.substr(0, packed.size() - 60)));
  std::string pastEnd = CopyAs(agent, folder / "PastEnd.exe");
  std::string negative = CopyAs(agent, folder / "Negative.exe");
  ASSERT_TRUE(PatchFirstLength(pastEnd, 0x7FFFFFF0));
  ASSERT_TRUE(PatchFirstLength(negative, -5));
  std::string oversized = folder / "Oversized.exe";
  ASSERT_TRUE(WriteOversizedLanguageBlock(oversized, packed, std::stoul(stubSize)));

  struct Case {
    std::string path;
    bool autoUpdateProg;  // only a trailer with the package magic counts
    DWORD exitCode;       // a setup whose package is damaged ends with 1603
  } cases[] = {
      {bare, false, 1603},  {cutTrailer, false, 1603}, {cutHalf, false, 1603},
      {pastEnd, true, 0},   {negative, true, 0},       {oversized, true, 0},
  };
  ViewerCapture viewer;
  ASSERT_TRUE(viewer.running());
  std::vector<LauncherRun> runs;
  for (const Case& c : cases) runs.push_back(StartLauncher(c.path, "/x /hide"));
  std::string output = viewer.Stop();
  for (size_t i = 0; i < runs.size(); ++i) {
    ExpectStartAndEnd(runs[i], output, cases[i].autoUpdateProg, cases[i].exitCode);
  }
}

std::string AgentLogLinesText(const std::string& logPath) {
  std::string text = ReadWholeFile(logPath);
  DeleteFileA(logPath.c_str());
  return text;
}

bool HasLine(const std::string& text, const std::string& message) {
  return text.find(message + "\r\n") != std::string::npos;
}

// The agent log shows the facts and the branch taken, with the X_ copy's
// lines indented " X ".
TEST(Launcher, AgentLogShowsTheChosenRole) {
  TempFolder folder("agentlog");
  std::string agent = BuildPackage(folder, AgentSettings("VkLogAgent.exe"), "VkLogAgent.exe");
  ASSERT_FALSE(agent.empty());
  std::string xCopy = CopyAs(agent, folder / "X_VkLogAgent.exe");
  std::string log = folder / "X_VkLogAgent.log";
  test::ViewerLock lock;  // the launchers log to any viewer that runs
  ASSERT_TRUE(lock.held());

  RunResult plain = RunProgram(Quoted(agent));
  ASSERT_TRUE(plain.finished);
  EXPECT_EQ(plain.exitCode, 0u);
  std::string text = AgentLogLinesText(log);
  for (const char* line : {"   ", "   === START === ", "   CommandLine=\"", "   Agent Version=1.0.0.0",
                           "   DoRunStubWin() --- Start", "   X_ExeIsRunning=FALSE",
                           "   ThisIs_Plain_AutoUpdate_Exe=TRUE", "   ThisIs_X_AutoUpdate_Exe=FALSE",
                           "   DoRunStubWin() --- End", "   === EXIT === "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_TRUE(HasLine(text, "   === START === " + agent)) << text;

  RunResult x = RunProgram(Quoted(xCopy));
  ASSERT_TRUE(x.finished);
  text = AgentLogLinesText(log);
  for (const char* message : {" X ThisIs_X_AutoUpdate_Exe=TRUE", " X DoRunStubWin() --- End"})
    EXPECT_TRUE(HasLine(text, message)) << message << "\n" << text;

  {
    // A running X_ copy is seen by the plain agent and by a second X_ copy.
    test::ClassWindow running(".AutoUpdate.X_VkLogAgent", DefWindowProcA, /*topLevel=*/true);
    ASSERT_NE(running.Handle(), nullptr);
    ASSERT_TRUE(RunProgram(Quoted(agent)).finished);
    text = AgentLogLinesText(log);
    EXPECT_TRUE(HasLine(text, "   X_ExeIsRunning=TRUE")) << text;
    ASSERT_TRUE(RunProgram(Quoted(xCopy)).finished);
    text = AgentLogLinesText(log);
    EXPECT_TRUE(HasLine(text, " X X_ExeIsRunning=TRUE")) << text;
  }
}

}  // namespace
}  // namespace vk
