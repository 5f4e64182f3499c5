/*
 * Lists the desktop's top-level windows into a TProcessData and names the executables behind
 * processes, each time from a fresh Toolhelp process snapshot. EnumProcessWindows takes one
 * snapshot into a pid-to-name map, then EnumWindows calls ListWindow for each window, which fills
 * a ListedWindow and hands it to TProcessData::Take. A true answer from Take stops the
 * enumeration. ExeNameOfWindow takes a new snapshot on every call.
 */
#include "system/Process.h"

#include <tlhelp32.h>

#include <cstring>
#include <unordered_map>

#include "system/UtilsSysInfo.h"
#include "system/WinOwners.h"

namespace vk {

namespace {

std::string SnapshotExeName(const PROCESSENTRY32& entry) {
  // strnlen bounds the name by the array, so a name without a terminating zero still gives at most
  // the array's length.
  return std::string(entry.szExeFile, strnlen(entry.szExeFile, sizeof entry.szExeFile));
}

struct Enumeration {
  TProcessData* data;
  std::unordered_map<ProcessId, std::string> exeOf;
};

BOOL CALLBACK ListWindow(HWND window, LPARAM context) {
  auto& run = *reinterpret_cast<Enumeration*>(context);
  DWORD pid = 0;
  DWORD threadId = GetWindowThreadProcessId(window, &pid);
  ListedWindow listed;
  listed.pid = pid;
  // A process that is not in the snapshot, such as one started after it was taken, leaves exeName
  // empty.
  auto exe = run.exeOf.find(pid);
  if (exe != run.exeOf.end()) listed.exeName = exe->second;
  listed.handle = reinterpret_cast<WindowId>(window);
  listed.threadId = threadId;
  // Only windows that are listed need their texts; the target test needs none.
  if (run.data->Lists(listed.exeName)) {
    listed.className = WindowClassName(window);
    listed.title = WindowText(window);
    listed.visible = IsWindowVisible(window) != FALSE;
  }
  // Returning FALSE ends EnumWindows after this window, the target; TRUE goes on to the next
  // window.
  return run.data->Take(listed) ? FALSE : TRUE;
}

}  // namespace

std::vector<SnapshotProcess> TakeProcessSnapshot() {
  std::vector<SnapshotProcess> processes;
  WinHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  PROCESSENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot.Get(), &entry); more; more = Process32Next(snapshot.Get(), &entry)) {
    processes.push_back({entry.th32ProcessID, SnapshotExeName(entry)});
  }
  return processes;
}

TProcessData EnumProcessWindows(bool allWindows, std::string_view targetExe, int32_t targetPid) {
  TProcessData data(allWindows, targetExe, targetPid);
  // One snapshot serves the whole enumeration: a snapshot per window would
  // cost a full process walk for each of the desktop's hundreds of windows.
  Enumeration run{&data, {}};
  for (auto& process : TakeProcessSnapshot()) run.exeOf.emplace(process.pid, std::move(process.exeName));
  EnumWindows(ListWindow, reinterpret_cast<LPARAM>(&run));
  return data;
}

std::string ExeNameOfWindow(HWND window) {
  DWORD pid = 0;
  if (!window || !GetWindowThreadProcessId(window, &pid)) return "";
  for (auto& process : TakeProcessSnapshot()) {
    if (process.pid == pid) return process.exeName;
  }
  return "";
}

}  // namespace vk
