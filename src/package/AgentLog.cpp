// The agent log's state and its file.
#include "package/AgentLog.h"

#include <windows.h>

#include "system/FilesText.h"

namespace vk {

namespace {

struct AgentLogState {
  bool enabled = false;
  std::string path;  // computed on first use
  std::string indent = "   ";
};

AgentLogState& State() {
  static AgentLogState state;
  return state;
}

}  // namespace

void SetAgentLogEnabled(bool enabled) { State().enabled = enabled; }
bool AgentLogEnabled() { return State().enabled; }

std::string AgentLogPath() {
  AgentLogState& state = State();
  if (state.path.empty()) {
    char own[MAX_PATH + 1] = {};
    DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
    state.path = AgentLogPathFor(std::string_view(own, length < MAX_PATH ? length : MAX_PATH));
  }
  return state.path;
}

void SetAgentLogIndent(std::string_view indent) { State().indent = indent; }

void WriteAgentLog(std::string_view message) {
  AgentLogState& state = State();
  if (!state.enabled) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = AgentLogLineText({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond},
                                      GetCurrentThreadId(), state.indent, message);
  // The agent and its X_ copy append to the same file: neither overwrites
  // the other's lines.
  AppendFileText(AgentLogPath(), line, false);
}

}  // namespace vk
