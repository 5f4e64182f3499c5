/*
 * Finds a running process by its executable name, with one of four methods chosen for the running
 * Windows family, and acts on it through its main window or its handle. The process-status
 * functions are looked up once at run time and may be absent, so each use checks them first.
 * FindProcessMainWindow resolves a pid, collects that process's top-level windows into a TAnalizer
 * through CollectWindow, then scores them and takes the best. The close, quit and post calls all
 * go through it, and the waits poll between checks with WaitPumping so the caller's windows stay
 * alive.
 */
#include "system/ProcessViewer.h"

#include <vector>

#include "system/ExecPipe.h"
#include "system/Files.h"
#include "system/FilesPath.h"
#include "system/MessagePump.h"
#include "system/Process.h"
#include "system/ProcessMainWindow.h"
#include "system/UtilsLastError.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {

constexpr WPARAM kCloseWParam = 15;
constexpr LPARAM kCloseLParam = 255;

// The process-status functions, looked up at run time in the system
// folder's "psapi.dll".
struct Psapi {
  using EnumProcessesFn = BOOL(WINAPI*)(DWORD*, DWORD, DWORD*);
  using EnumProcessModulesFn = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);
  using ModuleNameFn = DWORD(WINAPI*)(HANDLE, HMODULE, LPSTR, DWORD);
  using ImageNameFn = BOOL(WINAPI*)(HANDLE, DWORD, LPSTR, DWORD*);

  EnumProcessesFn enumProcesses = nullptr;
  EnumProcessModulesFn enumProcessModules = nullptr;
  ModuleNameFn moduleFileName = nullptr;
  ModuleNameFn moduleBaseName = nullptr;
  ImageNameFn imageName = nullptr;  // kernel32, Vista and later
};

template <typename Fn>
Fn Function(const char* library, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadFunction(library, name)));
}

// Looked up once; the libraries stay loaded for the life of the process.
const Psapi& PsapiFunctions() {
  // A function-local static: the five lookups run on the first call only. Any pointer may stay
  // null, and every caller tests the one it uses.
  static const Psapi psapi = [] {
    Psapi p;
    p.enumProcesses = Function<Psapi::EnumProcessesFn>("psapi.dll", "EnumProcesses");
    p.enumProcessModules = Function<Psapi::EnumProcessModulesFn>("psapi.dll", "EnumProcessModules");
    p.moduleFileName = Function<Psapi::ModuleNameFn>("psapi.dll", "GetModuleFileNameExA");
    p.moduleBaseName = Function<Psapi::ModuleNameFn>("psapi.dll", "GetModuleBaseNameA");
    p.imageName = Function<Psapi::ImageNameFn>("kernel32.dll", "QueryFullProcessImageNameA");
    return p;
  }();
  return psapi;
}

WindowsFamily CurrentFamily() {
  WindowsFamily family;
  family.nt = IsWindowsNT();
  family.xp = IsWindowsXP();
  family.win8OrLater = IsWindows8OrLater();
  return family;
}

// The system's short form of an existing path; "" when it has none.
std::string ShortPathOf(std::string_view path) {
  if (path.empty()) return "";
  char buffer[MAX_PATH + 1];
  DWORD length = GetShortPathNameA(std::string(path).c_str(), buffer, sizeof buffer);
  // GetShortPathNameA returns the size it needs when the buffer is too small, so only a length
  // below the buffer's size means the path was written whole.
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

std::string ShortPathOrPlaceholder(std::string_view path) {
  std::string shortPath = ShortPathOf(path);
  return shortPath.empty() ? std::string(kNoShortPathPlaceholder) : shortPath;
}

// The system's list of process ids, asked again with a larger buffer for as
// long as the answer fills it.
std::vector<DWORD> ProcessIds() {
  std::vector<DWORD> ids;
  auto enumProcesses = PsapiFunctions().enumProcesses;
  if (!enumProcesses) return ids;
  // EnumProcesses reports only the bytes it wrote, so a full buffer may have cut the list short.
  // With 300 processes, 1024 bytes hold 256 ids and got equals 1024; the next pass at 2048 bytes
  // gets 1200, that is 300 ids, and stops.
  for (DWORD bytes = 1024;; bytes += 1024) {
    ids.resize(bytes / sizeof(DWORD));
    DWORD got = 0;
    if (!enumProcesses(ids.data(), bytes, &got)) {
      ids.clear();
      return ids;
    }
    if (got < bytes) {
      ids.resize(got / sizeof(DWORD));
      return ids;
    }
  }
}

// The names of a process's executable from its first module; where the
// modules cannot be read (a 32-bit caller cannot read a 64-bit process's),
// from the system's direct query of the image name. Empty when the process
// cannot be opened.
ProcessNames NamesOfProcess(DWORD pid) {
  const Psapi& psapi = PsapiFunctions();
  ProcessNames names;
  char buffer[MAX_PATH];
  WinHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid));
  HMODULE module = nullptr;
  DWORD needed = 0;
  if (process && psapi.enumProcessModules && psapi.moduleFileName && psapi.moduleBaseName &&
      psapi.enumProcessModules(process.Get(), &module, sizeof module, &needed) && needed >= sizeof module) {
    DWORD length = psapi.moduleFileName(process.Get(), module, buffer, sizeof buffer);
    // A length that fills the whole buffer may be cut short, so it is left empty rather than kept.
    if (length > 0 && length < sizeof buffer) names.fullName.assign(buffer, length);
    length = psapi.moduleBaseName(process.Get(), module, buffer, sizeof buffer);
    if (length > 0 && length < sizeof buffer) names.baseName.assign(buffer, length);
  }
  if (names.fullName.empty() && psapi.imageName) {
    // The limited right is enough for the image-name query and can be granted where the read
    // access above was refused.
    WinHandle limited(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    // length goes in as the buffer's size and comes back as the number of characters written.
    DWORD length = sizeof buffer;
    if (limited && psapi.imageName(limited.Get(), 0, buffer, &length) && length > 0 && length < sizeof buffer) {
      names.fullName.assign(buffer, length);
      names.baseName = FileNameOf(names.fullName);
    }
  }
  // Empty when there is no full name or it has no short form.
  names.shortName = ShortPathOf(names.fullName);
  return names;
}

std::string ModulesNameList(bool fullPaths) {
  std::string list = "|";
  for (DWORD pid : ProcessIds()) {
    // Pid 0 has no image to open, so it gets a fixed name; any other pid whose name stays empty is
    // left out of the list.
    std::string name = pid == 0 ? "System Idle Process" : NamesOfProcess(pid).fullName;
    if (!fullPaths && pid != 0) name = FileNameOf(name);
    if (!name.empty()) list.append(NameListEntry(name, pid)).append("|");
  }
  return list;
}

ProcessId PidByMethod(PidMethod method, std::string_view exeName, bool fullPathOnly) {
  switch (method) {
    case PidMethod::TaskList: return ProcessIdByTaskList(exeName);
    case PidMethod::Modules: return ProcessIdByModules(exeName, fullPathOnly);
    case PidMethod::Snapshot: return ProcessIdBySnapshot(exeName, fullPathOnly);
    case PidMethod::NameList: return ProcessIdFromNameList(exeName, fullPathOnly);
  }
  // Reached only for a method value outside the four cases; 0 means no process.
  return 0;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM context) {
  auto& chooser = *reinterpret_cast<TAnalizer*>(context);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  // Windows of other processes are skipped, but TRUE keeps the walk going over the whole desktop;
  // Add stops storing after kMaxWindows.
  if (static_cast<int32_t>(pid) != chooser.Pid) return TRUE;
  CandidateWindow candidate;
  candidate.handle = reinterpret_cast<WindowId>(window);
  candidate.rootOwner = reinterpret_cast<WindowId>(RootOwner(window));
  candidate.hasText = !WindowText(window).empty();
  candidate.visible = IsWindowVisible(window) != FALSE;
  chooser.Add(candidate);
  return TRUE;
}

}  // namespace

ProcessId ProcessIdByTaskList(std::string_view exeName) {
  std::string fileName = FileNameOf(Trim(exeName));
  if (Trim(fileName).empty()) return 0;
  // By its full path in the system folder: a program of that name in the
  // launcher's own folder (often the Downloads folder) must never run instead.
  std::string errText, outText;
  uint32_t exitCode = 0;
  RunAndCapture(SystemDir(true) + "tasklist.exe", "/FO csv", SW_HIDE, nullptr, nullptr, 1, errText, outText,
                exitCode);
  // The CSV output is matched against the bare file name, so a path given in exeName counts only
  // by its last part.
  return PidFromTaskListOutput(outText, fileName);
}

ProcessId ProcessIdByModules(std::string_view exeName, bool fullPathOnly) {
  std::string exeShort = ShortPathOrPlaceholder(exeName);
  std::vector<DWORD> ids = ProcessIds();
  // The latest process of the name wins: the system lists newer ones later.
  for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
    if (ProcessRunsExe(exeName, exeShort, NamesOfProcess(*id), fullPathOnly)) return *id;
  }
  return 0;
}

ProcessId ProcessIdBySnapshot(std::string_view exeName, bool fullPathOnly) {
  std::string exeShort = ShortPathOrPlaceholder(exeName);
  ProcessId found = 0;
  for (const auto& process : TakeProcessSnapshot()) {
    ProcessNames names{process.exeName, FileNameOf(process.exeName), ShortPathOf(process.exeName)};
    // No early return: each later match overwrites found, so the last match in snapshot order
    // wins, as in the reverse walk by modules.
    if (ProcessRunsExe(exeName, exeShort, names, fullPathOnly)) found = process.pid;
  }
  return found;
}

ProcessId ProcessIdFromNameList(std::string_view exeName, bool fullPathOnly) {
  std::string key = FileNameOf(exeName);
  std::string keyShort = ShortPathOrPlaceholder(exeName);
  return PidFromNameList(ProcessNameList(fullPathOnly), key, keyShort, ShortPathOf);
}

std::string ProcessNameList(bool fullPaths) {
  if (NameListMethodFor(CurrentFamily()) == NameListMethod::Modules) return ModulesNameList(fullPaths);
  // "*" and -1 match no window, so the enumeration runs to the end and each executable with a
  // window is listed once, with its first window's pid.
  return EnumProcessWindows(false, "*", -1).NameList();
}

HWND FindProcessMainWindow(std::string_view exeName, bool fullPathOnly) {
  // No pid, or no window of it that scores above 0, gives a null handle.
  ProcessId pid = PidByMethod(MainWindowPidMethod(CurrentFamily()), exeName, fullPathOnly);
  if (pid == 0) return nullptr;
  TAnalizer chooser(static_cast<int32_t>(pid));
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&chooser));
  chooser.Score();
  return reinterpret_cast<HWND>(chooser.MainWindow());
}

bool PostProcessMessage(std::string_view exeName, bool fullPathOnly, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND window = FindProcessMainWindow(exeName, fullPathOnly);
  if (!window) return false;
  // A window that has gone meanwhile loses the message silently.
  PostMessageA(window, msg, wParam, lParam);
  return true;
}

bool IsProcessRunning(std::string_view exeName) {
  std::string name = CleanExeName(exeName);
  // The cleaned name is always matched with fullPathOnly false.
  return PidByMethod(RunningPidMethod(CurrentFamily()), name, false) != 0;
}

bool CloseProcessWindow(std::string_view exeName, bool fullPathOnly, uint32_t waitMs) {
  // The result says only whether the message was posted; the optional wait does not change it.
  bool posted = PostProcessMessage(exeName, fullPathOnly, WM_CLOSE, kCloseWParam, kCloseLParam);
  if (waitMs > 0) WaitUntilProcessGone(exeName, waitMs);
  return posted;
}

bool QuitProcessWindow(std::string_view exeName, bool fullPathOnly) {
  return PostProcessMessage(exeName, fullPathOnly, WM_QUIT, kCloseWParam, kCloseLParam);
}

bool TerminateProcessByName(std::string_view exeName, bool fullPathOnly) {
  ProcessId pid = PidByMethod(RunningPidMethod(CurrentFamily()), exeName, fullPathOnly);
  if (pid == 0) return false;
  WinHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, pid));
  // TerminateProcess is reached only when the process could be opened; either failure is logged
  // with the system's error text.
  bool ended = process && TerminateProcess(process.Get(), 0);
  if (!ended) LogLine(" TerminateProcessByName() --- " + std::string(exeName) + " --- " + LastErrorText());
  return ended;
}

void WaitUntilProcessGone(std::string_view exeName, uint32_t timeoutMs) {
  std::string name = CleanExeName(exeName);
  // A timeout of 0 becomes 1000 ms. The running test comes before the time test, so at least one
  // check is made.
  DWORD limit = timeoutMs == 0 ? 1000 : timeoutMs;
  DWORD start = GetTickCount();
  do {
    if (!IsProcessRunning(name)) return;
    WaitPumping(0, 100);
  } while (GetTickCount() - start < limit);
}

void WaitWhileWindowExists(std::string_view className, std::string_view title) {
  // Without a class and a title every window would match: nothing to wait for.
  if (className.empty() && title.empty()) return;
  std::string classText(className), titleText(title);
  // An empty class or title becomes null, so FindWindowA matches on the other part alone.
  while (FindWindowA(classText.empty() ? nullptr : classText.c_str(),
                     titleText.empty() ? nullptr : titleText.c_str())) {
    // Checks again about every 100 ms, pumping meanwhile, or only sleeping when no pump is
    // installed.
    WaitPumping(100, 100);
  }
}

}  // namespace vk
