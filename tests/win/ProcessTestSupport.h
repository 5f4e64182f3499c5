// Helpers of the process tests: copies of the test doubles under names of
// their own (tests run in parallel, and a process is found by its name) and
// started child processes that are ended when the test is over.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vk::proctest {

inline std::string TestBinDir() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::filesystem::path(std::string(path, length)).parent_path().string();
}

// A folder of its own under the temporary folder, removed with its contents.
class TempFolder {
public:
  explicit TempFolder(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            ("vk " + tag + " " + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(GetTickCount()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path() const { return path_.string(); }

  // A copy of a test double in this folder under a name unique to this process.
  std::string CopyOf(const std::string& doubleName, const std::string& tag) const {
    std::string name = tag + "_" + std::to_string(GetCurrentProcessId()) + ".exe";
    auto target = path_ / name;
    std::filesystem::copy_file(std::filesystem::path(TestBinDir()) / doubleName, target,
                               std::filesystem::copy_options::overwrite_existing);
    return target.string();
  }

private:
  std::filesystem::path path_;
};

// The event by which WindowOwner tells that its windows are made.
inline std::string ReadyEventName(DWORD pid) { return "VkWindowOwnerReady_" + std::to_string(pid); }

// A started program; ended when the owner goes, if it still runs. A copy of
// WindowOwner is waited for until its windows are made.
class Child {
public:
  Child(const std::string& program, const std::string& switches, bool windowOwner = true) {
    std::string line = "\"" + program + "\" " + switches;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                       &startup, &info)) {
      process_ = info.hProcess;
      pid_ = info.dwProcessId;
      HANDLE ready = windowOwner ? CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pid_).c_str()) : nullptr;
      ResumeThread(info.hThread);
      CloseHandle(info.hThread);
      if (ready) {
        HANDLE both[] = {ready, process_};
        WaitForMultipleObjects(2, both, FALSE, 10000);
        CloseHandle(ready);
      }
    }
  }
  ~Child() {
    if (process_) {
      if (Running()) TerminateProcess(process_, 99);
      CloseHandle(process_);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  DWORD Pid() const { return pid_; }
  bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
  // The exit code once ended within timeoutMs; STILL_ACTIVE otherwise.
  DWORD ExitCode(DWORD timeoutMs) const {
    DWORD code = STILL_ACTIVE;
    if (process_ && WaitForSingleObject(process_, timeoutMs) == WAIT_OBJECT_0) GetExitCodeProcess(process_, &code);
    return code;
  }

private:
  HANDLE process_ = nullptr;
  DWORD pid_ = 0;
};

// The top-level windows of a process (of one class, when given) in the
// system's window order.
struct WindowSearch {
  DWORD pid;
  std::string className;
  std::vector<HWND> found;
};

inline BOOL CALLBACK CollectWindowOf(HWND window, LPARAM context) {
  auto& search = *reinterpret_cast<WindowSearch*>(context);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  char className[256] = "";
  GetClassNameA(window, className, sizeof className);
  if (owner == search.pid && (search.className.empty() || search.className == className)) {
    search.found.push_back(window);
  }
  return TRUE;
}

inline std::vector<HWND> WindowsOf(DWORD pid, const std::string& className = "") {
  WindowSearch search{pid, className, {}};
  EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace vk::proctest
