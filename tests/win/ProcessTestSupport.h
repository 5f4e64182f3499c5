// Helpers of the process tests: copies of the test double WindowOwner,
// started child processes that are ended when the test is over, and the
// windows of a process.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "WinTestSupport.h"

namespace vk::test {

// A copy of the test double WindowOwner in folder under a name of its own
// (tests run in parallel, and a process is found by its name). The process
// tests give their folders tags with blanks, as in "Program Files".
inline std::string OwnerCopy(const TempFolder& folder, const std::string& name) {
  std::string copy = folder / (name + "_" + std::to_string(GetCurrentProcessId()) + ".exe");
  std::filesystem::copy_file(SiblingExe("WindowOwner.exe"), copy, std::filesystem::copy_options::overwrite_existing);
  return copy;
}

// A window class of this test program's own: programs find windows by class
// and title, and the same test may run in another test program meanwhile.
inline std::string OwnClass(const std::string& name) { return name + "_" + std::to_string(GetCurrentProcessId()); }

// The event by which WindowOwner tells that its windows are made.
inline std::string ReadyEventName(DWORD pid) { return "VkWindowOwnerReady_" + std::to_string(pid); }

// A started copy of WindowOwner, waited for until its windows are made;
// ended when the object goes, if it still runs.
class Child {
public:
  Child(const std::string& program, const std::string& switches) {
    std::string line = Quoted(program) + " " + switches;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                       &startup, &info)) {
      process_ = info.hProcess;
      pid_ = info.dwProcessId;
      HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, ReadyEventName(pid_).c_str());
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

}  // namespace vk::test
