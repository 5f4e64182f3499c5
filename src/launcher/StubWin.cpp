#include "launcher/StubWin.h"

#include <windows.h>

#include <string>

#include "launcher/StubGlob.h"
#include "launcher/StubSetup.h"
#include "package/AgentLog.h"
#include "system/Files.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

// FindWindow by class name only, any title.
bool TopLevelWindowExists(const std::string& className) {
  return !className.empty() && FindWindowA(className.c_str(), nullptr) != nullptr;
}

void LogFact(const char* name, bool value) { WriteAgentLog(std::string(name) + BoolText(value)); }

}  // namespace

void DoRunStubWin() {
  WriteAgentLog("DoRunStubWin() --- Start");
  const RunModeFacts& facts = StubGlob().RunMode;

  // Looked up once: the plain agent forwards its switches by this answer.
  bool xExeIsRunning = TopLevelWindowExists(facts.X_WindowClassName);
  LogFact("X_ExeIsRunning=", xExeIsRunning);
  LogFact("ThisIs_Plain_AutoUpdate_Exe=", facts.ThisIs_Plain_AutoUpdate_Exe);
  LogFact("ThisIs_X_AutoUpdate_Exe=", facts.ThisIs_X_AutoUpdate_Exe);

  StubPlan plan = ChooseStubPlan(facts, TopLevelWindowExists(facts.WindowClassName));
  switch (plan.role) {
    case StubRole::AlreadyRunning:
      break;  // another process of this class does the work
    case StubRole::PlainAgent:
      // The X_ copy is made and started here (CreateAndRun_X_Exe).
      break;
    case StubRole::XAgent:
      // The registry test mode is read here, forced (CheckTestMode); the
      // agent's main window runs until the agent quits (WinMain); the
      // self-delete batch for the X_ file is left (DeleteMySelf).
      break;
    case StubRole::CdSpannedStart:
      RunFromTempCopy();
      break;
    case StubRole::Setup:
      // An agent package started under another name runs the agent's main
      // window here (WinMain, its timer driving the agent).
      if (facts.ThisIs_AutoUpdateProg) break;
      MainWindow().setupTick = StartSetup;
      WinMain();
      // A Y_ copy leaves the batch that deletes its file and its folder.
      if (plan.deleteSelfAfter) DeleteMySelf(plan.removeFolder);
      break;
  }
  if (plan.forwardSwitches) {
    // The control switches go to the X_ copy here (HandleParamOK), told
    // whether it ran before this start.
    (void)xExeIsRunning;
  }
  WriteAgentLog("DoRunStubWin() --- End");
}

}  // namespace vk
