// Which role a launcher start takes: pure decisions over the own package's
// flags, the own path, the switches and whether a window of the own class
// already exists. The Win32 side (StubWin) gathers these and carries out the
// plan. Names are compared trimmed and ignoring letter case.
#pragma once
#include <string>
#include <string_view>

namespace vk {

struct RunModeInputs {
  bool isAgent = false;      // the trailer's IsAgent
  bool agentLog = false;     // the trailer's AgentLog bit
  bool spanCd = false;       // the trailer's SpanCd bit
  std::string agentExeName;  // the update list's AgentExeName
  std::string ownPath;       // the full path of the running executable
  std::string switchTail;    // the command line without the program's name
};

// Computed once at start-up and not changed afterwards.
struct RunModeFacts {
  bool ThisIs_AutoUpdateProg = false;        // an agent package
  bool AgentLogEnabled = false;              // ... whose AgentLog bit is set
  bool ThisIs_Plain_AutoUpdate_Exe = false;  // ... started under AgentExeName
  bool ThisIs_X_AutoUpdate_Exe = false;      // ... started under "X_" + AgentExeName
  // The main window's class and the single-instance key: ".AutoUpdate." + own
  // name without extension for an agent package, else the own path.
  std::string WindowClassName;
  // The class of a running X_ copy's window (X_ExeIsRunning looks for it);
  // empty unless this is an agent package with an agent name.
  std::string X_WindowClassName;
  bool CdSpannedStart = false;  // IsCdSpannedStart
  bool SpanCopy = false;        // IsSpanCopy
  // A Y_ copy of a CD-spanned package ("/SpanCdLvl=2", SpanCd set, own name
  // "Y_..."), which removes itself and its work directory at the end. The
  // switch alone must not make any other setup file delete itself.
  bool YCopyRemovesItself = false;
};

RunModeFacts DecideRunModeFacts(const RunModeInputs& inputs);

// SpanCd set and "/SpanCdLvl=" 1 (its default): restart from the Y_ copy.
bool IsCdSpannedStart(bool spanCd, std::string_view switchTail);
// "/SpanCdLvl=" is 2: this process is the Y_ copy.
bool IsSpanCopy(std::string_view switchTail);

enum class StubRole {
  AlreadyRunning,  // a window of the own class exists: no work of its own
  PlainAgent,      // make and start the X_ copy
  XAgent,          // the resident agent: test mode, main window, self-delete
  CdSpannedStart,  // start the Y_ copy and end
  Setup,           // the main window and the setup road
};

struct StubPlan {
  StubRole role = StubRole::Setup;
  bool forwardSwitches = false;  // a plain agent hands its control switches on, running copy or not
  bool deleteSelfAfter = false;  // leave the self-delete batch once the main window is gone
  bool removeFolder = false;     // ... and remove the executable's folder (a Y_ copy's work directory)
};

StubPlan ChooseStubPlan(const RunModeFacts& facts, bool ownWindowExists);

// Path parts (the last "\", "/" or ":" ends the folder).
std::string OwnFileName(std::string_view path);
std::string OwnFolder(std::string_view path);  // with its trailing separator
std::string NameWithoutLastExt(std::string_view name);
// The X_ copy beside the plain agent: own folder + "X_" + own file name.
std::string XCopyPath(std::string_view ownPath);

}  // namespace vk
