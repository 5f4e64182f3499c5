// The agent log's state and its file.
#include "package/AgentLog.h"

#include <windows.h>

namespace vk {

namespace {

// Process-wide: logging stays off until SetAgentLogEnabled, and the path is filled on the first
// AgentLogPath call.
struct AgentLogState {
  bool enabled = false;
  std::string path;  // computed on first use
  std::string indent = "   ";
};

AgentLogState& State() {
  static AgentLogState state;
  return state;
}

// Closes the handle when it leaves scope, so each WriteAgentLog opens and closes the file once.
class FileHandle {
public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE handle_;
};

}  // namespace

void SetAgentLogEnabled(bool enabled) { State().enabled = enabled; }
bool AgentLogEnabled() { return State().enabled; }

std::string AgentLogPath() {
  AgentLogState& state = State();
  if (state.path.empty()) {
    char own[MAX_PATH + 1] = {};
    // The length is capped at MAX_PATH so the view never runs past the buffer when the name was
    // cut.
    DWORD length = GetModuleFileNameA(nullptr, own, MAX_PATH);
    state.path = AgentLogPathFor(std::string_view(own, length < MAX_PATH ? length : MAX_PATH));
  }
  return state.path;
}

void SetAgentLogIndent(std::string_view indent) { State().indent = indent; }

void WriteAgentLog(std::string_view message) {
  AgentLogState& state = State();
  // With logging off no clock is read and no file is touched.
  if (!state.enabled) return;
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::string line = AgentLogLineText({now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond},
                                      GetCurrentThreadId(), state.indent, message);
  // Append access: the agent and its X_ copy write to the same file, and
  // neither may overwrite the other's lines.
  FileHandle file(CreateFileA(AgentLogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.ok()) return;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace vk
