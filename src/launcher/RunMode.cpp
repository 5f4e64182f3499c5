/*
 * Works out what role this start of the program plays, from its own path, the agent package
 * settings and the switch tail of its command line. DecideRunModeFacts gathers the facts: whether
 * the file is the plain agent exe or its X_ copy, the window class names, and the span-CD level.
 * ChooseStubPlan then picks one role from those facts in a fixed order of precedence, and sets the
 * forwardSwitches, deleteSelfAfter and removeFolder flags.
 */
#include "launcher/RunMode.h"

#include "system/UtilsSwitches.h"
#include "system/UtilsText.h"

namespace vk {

namespace {
const char kAgentClassPrefix[] = ".AutoUpdate.";
const char kXPrefix[] = "X_";
const char kYPrefix[] = "Y_";
const char kSpanCdLevelSwitch[] = "/SpanCdLvl=";

// Index just past the last backslash, slash or colon. For "C:\a\b.exe" it is 5 and for "C:b.exe"
// it is 2. With no separator it is 0, so the whole text counts as the name.
size_t NameStart(std::string_view path) {
  size_t slash = path.find_last_of("\\/:");
  return slash == std::string_view::npos ? 0 : slash + 1;
}
}  // namespace

std::string OwnFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }
std::string OwnFolder(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

// "setup.tar.gz" gives "setup.tar", and a name without a dot comes back unchanged.
std::string NameWithoutLastExt(std::string_view name) {
  size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string XCopyPath(std::string_view ownPath) { return OwnFolder(ownPath) + kXPrefix + OwnFileName(ownPath); }

// Level 1 marks a spanned start and level 2 (IsSpanCopy) marks the span copy.
bool IsCdSpannedStart(bool spanCd, std::string_view switchTail) {
  return spanCd && GetSwitchInt(switchTail, kSpanCdLevelSwitch, 1) == 1;
}

bool IsSpanCopy(std::string_view switchTail) { return GetSwitchInt(switchTail, kSpanCdLevelSwitch, 1) == 2; }

RunModeFacts DecideRunModeFacts(const RunModeInputs& in) {
  RunModeFacts facts;
  std::string ownName = Trim(OwnFileName(in.ownPath));
  std::string agentName = Trim(in.agentExeName);
  facts.ThisIs_AutoUpdateProg = in.isAgent;
  facts.AgentLogEnabled = in.isAgent && in.agentLog;
  // An agent package without an agent name has neither a plain nor an X_ form.
  bool named = in.isAgent && !agentName.empty();
  facts.ThisIs_Plain_AutoUpdate_Exe = named && SameTextTrimmed(ownName, agentName);
  facts.ThisIs_X_AutoUpdate_Exe = named && SameTextTrimmed(ownName, kXPrefix + agentName);
  // An agent named "Upd.exe" gets ".AutoUpdate.Upd". A program that is not an agent uses its whole
  // path as its class name.
  facts.WindowClassName = in.isAgent ? kAgentClassPrefix + NameWithoutLastExt(ownName) : in.ownPath;
  // Built from the agent name, not from the own name, so the plain exe also knows the class of its
  // X_ copy. For "Upd.exe" this is ".AutoUpdate.X_Upd".
  if (named) facts.X_WindowClassName = std::string(kAgentClassPrefix) + kXPrefix + NameWithoutLastExt(agentName);
  facts.CdSpannedStart = IsCdSpannedStart(in.spanCd, in.switchTail);
  facts.SpanCopy = IsSpanCopy(in.switchTail);
  facts.YCopyRemovesItself = facts.SpanCopy && in.spanCd && StartsWith(kYPrefix, ownName, true);
  return facts;
}

// An existing window wins over every other fact. After that come plain agent, X_ agent and spanned
// start, and Setup is the fallback. forwardSwitches follows the plain-agent fact whatever role is
// chosen.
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
