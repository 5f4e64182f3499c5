/*
 * Table-driven tests of the launcher's start-up decisions. DecideRunModeFacts turns a package's
 * flags, own path and switch tail into facts, and ChooseStubPlan turns those facts, plus whether
 * the own window already exists, into a role and follow-up steps. The plan test feeds the first
 * function's output straight into the second. The path helpers split a path into its parts and
 * form the X_ copy beside it.
 */
#include <gtest/gtest.h>

#include "launcher/RunMode.h"

namespace vk {
namespace {

// Fills RunModeInputs in field order (agent flag, agent log flag, span-CD flag, agent file name,
// own path, switch tail) so each case fits on one line.
RunModeInputs Inputs(bool isAgent, bool agentLog, bool spanCd, const char* agentExeName, const char* ownPath,
                     const char* tail) {
  return {isAgent, agentLog, spanCd, agentExeName, ownPath, tail};
}

TEST(RunModeFacts, FromPackageFlagsNameAndSwitches) {
  // Across the rows, autoUpdate follows the agent flag, and the log is on only for an agent
  // package. An agent's window class is ".AutoUpdate." plus its own name without the last
  // extension, while a setup's is its full path. The X class comes from the trimmed agent name and
  // is empty when that name is.
  struct Case {
    RunModeInputs in;
    bool autoUpdate, logEnabled, plain, x;
    const char *windowClass, *xClass;
    // A span package whose tail does not reach level 2 is a first start, so "/SpanCdLvl=1" and
    // "abc" count too. A level-2 tail sets spanCopy even without the package flag, but yRemoves
    // needs both the flag and the Y_ copy's path.
    bool cdSpannedStart, spanCopy, yRemoves;
  } cases[] = {
      // A setup file: its path is its single-instance key.
      {Inputs(false, true, false, "", "C:\\Dl\\setup.exe", ""),
       false, false, false, false, "C:\\Dl\\setup.exe", "", false, false, false},
      // The plain agent: names compare trimmed and in any case.
      {Inputs(true, true, false, " Agent.exe ", "C:\\Prog\\agent.EXE", ""),
       true, true, true, false, ".AutoUpdate.agent", ".AutoUpdate.X_Agent", false, false, false},
      {Inputs(true, false, false, "Agent.exe", "C:\\Prog\\x_AGENT.exe", "/STOP=0"),
       true, false, false, true, ".AutoUpdate.x_AGENT", ".AutoUpdate.X_Agent", false, false, false},
      // An agent package under another name runs its window itself.
      {Inputs(true, true, false, "Agent.exe", "C:\\Prog\\Other.v2.exe", ""),
       true, true, false, false, ".AutoUpdate.Other.v2", ".AutoUpdate.X_Agent", false, false, false},
      {Inputs(true, false, false, "", "C:\\Prog\\X_", ""),
       true, false, false, false, ".AutoUpdate.X_", "", false, false, false},
      // CD-spanned: the first start restarts from its Y_ copy.
      {Inputs(false, false, true, "", "D:\\setup.exe", ""),
       false, false, false, false, "D:\\setup.exe", "", true, false, false},
      {Inputs(false, false, true, "", "D:\\setup.exe", "/SpanCdLvl=1 /hide"),
       false, false, false, false, "D:\\setup.exe", "", true, false, false},
      {Inputs(false, false, true, "", "D:\\setup.exe", "/spancdlvl=abc"),
       false, false, false, false, "D:\\setup.exe", "", true, false, false},
      {Inputs(false, false, true, "", "C:\\Temp\\SETUP_1\\Y_setup.exe",
              "/SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\""),
       false, false, false, false, "C:\\Temp\\SETUP_1\\Y_setup.exe", "", false, true, true},
      // "/SpanCdLvl=2" from outside: a span copy by the switch, but it keeps its file.
      {Inputs(false, false, false, "", "C:\\Dl\\Y_setup.exe", "/SpanCdLvl=2"),
       false, false, false, false, "C:\\Dl\\Y_setup.exe", "", false, true, false},
      {Inputs(false, false, true, "", "C:\\Dl\\setup.exe", "/SpanCdLvl=2"),
       false, false, false, false, "C:\\Dl\\setup.exe", "", false, true, false},
  };
  for (const Case& c : cases) {
    RunModeFacts f = DecideRunModeFacts(c.in);
    // The rows have no names, so the path and tail identify a failing one.
    SCOPED_TRACE(c.in.ownPath + " [" + c.in.switchTail + "]");
    EXPECT_EQ(f.ThisIs_AutoUpdateProg, c.autoUpdate);
    EXPECT_EQ(f.AgentLogEnabled, c.logEnabled);
    EXPECT_EQ(f.ThisIs_Plain_AutoUpdate_Exe, c.plain);
    EXPECT_EQ(f.ThisIs_X_AutoUpdate_Exe, c.x);
    EXPECT_EQ(f.WindowClassName, c.windowClass);
    EXPECT_EQ(f.X_WindowClassName, c.xClass);
    EXPECT_EQ(f.CdSpannedStart, c.cdSpannedStart);
    EXPECT_EQ(f.SpanCopy, c.spanCopy);
    EXPECT_EQ(f.YCopyRemovesItself, c.yRemoves);
  }
}

TEST(StubPlan, FirstApplyingRoleAndWhatFollows) {
  struct Case {
    const char* name;
    RunModeInputs in;
    bool ownWindowExists;
    // An existing own window turns setups, plain agents and X_ copies alike into AlreadyRunning.
    // Even then the plain agent still forwards its switches, while the X_ copy no longer deletes
    // itself. Agent roles come before the CD-spanned start, and an agent package under a foreign
    // name is a Setup.
    StubRole role;
    // Only the Y_ copy of a span package removes its folder as well as itself; the same level-2
    // tail on a downloaded setup removes nothing.
    bool forward, deleteSelf, removeFolder;
  } cases[] = {
      {"setup", Inputs(false, false, false, "", "C:\\Dl\\setup.exe", ""), false, StubRole::Setup, false, false, false},
      {"setup twice", Inputs(false, false, false, "", "C:\\Dl\\setup.exe", ""), true, StubRole::AlreadyRunning, false, false, false},
      {"plain agent", Inputs(true, false, false, "Agent.exe", "C:\\P\\Agent.exe", ""), false, StubRole::PlainAgent, true, false, false},
      // A plain agent whose own window exists still forwards its switches.
      {"plain agent twice", Inputs(true, false, false, "Agent.exe", "C:\\P\\Agent.exe", "/STOP=0"), true, StubRole::AlreadyRunning, true, false, false},
      {"X_ copy", Inputs(true, false, false, "Agent.exe", "C:\\P\\X_Agent.exe", ""), false, StubRole::XAgent, false, true, false},
      {"X_ copy twice", Inputs(true, false, false, "Agent.exe", "C:\\P\\X_Agent.exe", ""), true, StubRole::AlreadyRunning, false, false, false},
      {"agent elsewhere", Inputs(true, false, false, "Agent.exe", "C:\\P\\Copy.exe", ""), false, StubRole::Setup, false, false, false},
      // The agent roles come before the CD-spanned start.
      {"spanned agent", Inputs(true, false, true, "Agent.exe", "D:\\Agent.exe", ""), false, StubRole::PlainAgent, true, false, false},
      {"spanned start", Inputs(false, false, true, "", "D:\\setup.exe", ""), false, StubRole::CdSpannedStart, false, false, false},
      {"Y_ copy", Inputs(false, false, true, "", "C:\\T\\SETUP_1\\Y_setup.exe", "/SpanCdLvl=2"), false, StubRole::Setup, false, true, true},
      {"level 2 typed", Inputs(false, false, false, "", "C:\\Dl\\setup.exe", "/SpanCdLvl=2"), false, StubRole::Setup, false, false, false},
  };
  for (const Case& c : cases) {
    StubPlan plan = ChooseStubPlan(DecideRunModeFacts(c.in), c.ownWindowExists);
    EXPECT_EQ(plan.role, c.role) << c.name;
    EXPECT_EQ(plan.forwardSwitches, c.forward) << c.name;
    EXPECT_EQ(plan.deleteSelfAfter, c.deleteSelf) << c.name;
    EXPECT_EQ(plan.removeFolder, c.removeFolder) << c.name;
  }
}

TEST(RunModePaths, NamesAndTheXCopy) {
  struct Case {
    // The name starts after the last backslash or drive colon, so "D:setup.tar.exe" has the folder
    // "D:". The folder keeps its separator and is empty for a bare name. Only the final extension
    // is dropped, never a dot in a folder name.
    const char *path, *name, *folder, *bare, *xCopy;
  } cases[] = {
      {"C:\\Prog\\Agent.exe", "Agent.exe", "C:\\Prog\\", "Agent", "C:\\Prog\\X_Agent.exe"},
      {"C:\\My.Prog\\agent", "agent", "C:\\My.Prog\\", "agent", "C:\\My.Prog\\X_agent"},
      {"D:setup.tar.exe", "setup.tar.exe", "D:", "setup.tar", "D:X_setup.tar.exe"},
      {"setup.exe", "setup.exe", "", "setup", "X_setup.exe"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OwnFileName(c.path), c.name);
    EXPECT_EQ(OwnFolder(c.path), c.folder);
    EXPECT_EQ(NameWithoutLastExt(OwnFileName(c.path)), c.bare);
    EXPECT_EQ(XCopyPath(c.path), c.xCopy);
  }
}

}  // namespace
}  // namespace vk
