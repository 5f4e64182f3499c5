#include "launcher/RunMode.h"

#include "system/FilesPath.h"
#include "system/UtilsSwitches.h"
#include "system/UtilsText.h"

namespace vk {

namespace {
const char kAgentClassPrefix[] = ".AutoUpdate.";
const char kXPrefix[] = "X_";
const char kYPrefix[] = "Y_";
const char kSpanCdLevelSwitch[] = "/SpanCdLvl=";
}  // namespace

std::string XCopyPath(std::string_view ownPath) { return FolderOf(ownPath, true) + kXPrefix + FileNameOf(ownPath); }

bool IsCdSpannedStart(bool spanCd, std::string_view switchTail) {
  return spanCd && GetSwitchInt(switchTail, kSpanCdLevelSwitch, 1) == 1;
}

bool IsSpanCopy(std::string_view switchTail) { return GetSwitchInt(switchTail, kSpanCdLevelSwitch, 1) == 2; }

RunModeFacts DecideRunModeFacts(const RunModeInputs& in) {
  RunModeFacts facts;
  std::string ownName = Trim(FileNameOf(in.ownPath));
  std::string agentName = Trim(in.agentExeName);
  facts.ThisIs_AutoUpdateProg = in.isAgent;
  facts.AgentLogEnabled = in.isAgent && in.agentLog;
  // An agent package without an agent name has neither a plain nor an X_ form.
  bool named = in.isAgent && !agentName.empty();
  facts.ThisIs_Plain_AutoUpdate_Exe = named && SameTextTrimmed(ownName, agentName);
  facts.ThisIs_X_AutoUpdate_Exe = named && SameTextTrimmed(ownName, kXPrefix + agentName);
  facts.WindowClassName = in.isAgent ? kAgentClassPrefix + FileNameWithoutExt(ownName, false) : in.ownPath;
  if (named) facts.X_WindowClassName = std::string(kAgentClassPrefix) + kXPrefix + FileNameWithoutExt(agentName, false);
  facts.CdSpannedStart = IsCdSpannedStart(in.spanCd, in.switchTail);
  facts.SpanCopy = IsSpanCopy(in.switchTail);
  facts.YCopyRemovesItself = facts.SpanCopy && in.spanCd && StartsWith(kYPrefix, ownName, true);
  return facts;
}

StubPlan ChooseStubPlan(const RunModeFacts& facts, bool ownWindowExists) {
  StubPlan plan;
  plan.forwardSwitches = facts.ThisIs_Plain_AutoUpdate_Exe;
  if (ownWindowExists) {
    plan.role = StubRole::AlreadyRunning;
  } else if (facts.ThisIs_Plain_AutoUpdate_Exe) {
    plan.role = StubRole::PlainAgent;
  } else if (facts.ThisIs_X_AutoUpdate_Exe) {
    plan.role = StubRole::XAgent;
    plan.deleteSelfAfter = true;
  } else if (facts.CdSpannedStart) {
    plan.role = StubRole::CdSpannedStart;
  } else {
    plan.role = StubRole::Setup;
    plan.deleteSelfAfter = plan.removeFolder = facts.YCopyRemovesItself;
  }
  return plan;
}

}  // namespace vk
