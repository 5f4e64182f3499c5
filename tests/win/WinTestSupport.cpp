/*
 * Helpers for the Windows tests, built straight on Win32 calls: files and folders, environment
 * variables, child programs, log capture and a debug viewer run under a lock shared by all test
 * programs. At start-up the log's delivery is swapped for a gate that passes pieces on only while
 * this program holds at least one ViewerLock. ViewerCapture takes that lock before anything else,
 * since its members are built in declaration order. It then starts the viewer with its standard
 * output sent to a file in its own TempFolder. Stop signals the viewer, waits for it and reads the
 * file, which FramedPieces or LogLinesOf then split.
 */
#include "WinTestSupport.h"

#include <atomic>
#include <fstream>
#include <iterator>

#include "system/VDebug.h"
#include "update/VMsgBoxWait.h"

namespace vk::test {

namespace {
const char kViewerMutex[] = "VorkitTests.DebugViewer";
// Two minutes; a lock not won by then leaves held() false, and the caller must check it.
constexpr DWORD kViewerWaitMs = 120000;

std::string UniqueName(const char* prefix) {
  // Process id, per-process count and tick count keep event names apart between captures and
  // between test programs, e.g. "VorkitTests.ViewerReady.4321.1.987654".
  static LONG counter = 0;
  return std::string(prefix) + "." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(InterlockedIncrement(&counter)) + "." + std::to_string(GetTickCount());
}

// A plain recursive removal, attributes cleared, independent of the code
// under test.
void RemoveTree(const std::string& folder) {
  WIN32_FIND_DATAA data{};
  // A missing or unreadable folder gives no handle, and only the final RemoveDirectoryA is tried,
  // which then fails quietly.
  HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      std::string path = folder + "\\" + name;
      // Clearing read-only first is what lets DeleteFileA and RemoveDirectoryA succeed on such
      // entries.
      SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(path);
      else
        DeleteFileA(path.c_str());
    } while (FindNextFileA(h, &data));
    FindClose(h);
  }
  // Succeeds only once the folder is empty, so an entry still held by a program keeps the whole
  // folder; TempFolder's destructor retries.
  RemoveDirectoryA(folder.c_str());
}

// This program's own log reaches a viewer only while the program holds the
// viewer lock: at any other time a running viewer is another test's, whose
// capture foreign lines would spoil.
std::atomic<int> g_viewerLocksHeld{0};
// The delivery the log had before the gate, reached only through DeliverWhileViewerLocked.
LogDelivery g_installedDelivery = nullptr;

void DeliverWhileViewerLocked(std::string_view piece) {
  // A piece arriving while no lock is held is dropped, not queued.
  if (g_viewerLocksHeld > 0 && g_installedDelivery) g_installedDelivery(piece);
}

// Runs after the log's own installer, which comes first of all start-up code.
const bool kLogGated = [] {
  // Must be read before SetDelivery, or the gate would be saved as its own target.
  g_installedDelivery = Log().Delivery();
  Log().SetDelivery(&DeliverWhileViewerLocked);
  return true;
}();

// The system units pump messages through the dialog layer, as in the launcher.
const bool kPumpInstalled = [] {
  InstallMessagePump();
  return true;
}();

// A viewer left behind by a test that crashed would take every piece.
void CloseStrayViewers() {
  // At most 50 rounds 100 ms apart, about five seconds; a viewer that ignores WM_CLOSE is left
  // running after that.
  for (int i = 0; i < 50; ++i) {
    HWND stray = FindWindowA(vk::kDebugViewerClass, nullptr);
    if (!stray) return;
    PostMessageA(stray, WM_CLOSE, 0, 0);
    Sleep(100);
  }
}
}  // namespace

std::string ExeDir() {
  char path[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir = path;
  // The +1 keeps the trailing backslash; with no backslash at all, npos+1 wraps to 0 and the
  // result is empty.
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string SiblingExe(const std::string& name) { return ExeDir() + name; }

std::string SystemFolder() {
  char path[MAX_PATH + 1] = {};
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  // n is the length copied, without the terminator, so the string holds no NUL.
  return std::string(path, n);
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Only letter case is ignored: "a\\b" and "a/b", or paths with "..", compare unequal.
bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened gives the same empty string as an empty file.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

void MakeFile(const std::string& path, std::string_view content, DWORD attributes) {
  // CREATE_ALWAYS truncates an existing file; if opening fails, the attributes are still applied
  // to whatever stands at the path.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(h);
  }
  if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

TempFolder::TempFolder(std::string_view tag) {
  static LONG counter = 0;
  char temp[MAX_PATH + 1] = {};
  GetTempPathA(sizeof temp, temp);  // ends with a backslash
  // E.g. tag "work", process 4321, second folder of the run: %TEMP%\vk_work_4321_2.
  path_ = std::string(temp) + "vk_" + std::string(tag) + "_" + std::to_string(GetCurrentProcessId()) + "_" +
          std::to_string(InterlockedIncrement(&counter));
  RemoveTree(path_);  // left by an ended test program that had the same id
  CreateDirectoryA(path_.c_str(), nullptr);
}

TempFolder::~TempFolder() {
  // A program that just ended may still hold its file for a moment.
  for (int i = 0; i < 20; ++i) {
    // Up to 20 tries over about two seconds; a folder still present after that is left behind.
    RemoveTree(path_);
    if (!Exists(path_)) return;
    Sleep(100);
  }
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The size counts the terminator, the second call's result does not: for "abc" the first call
  // gives 4, the second 3, and resize trims the extra byte.
  DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size > 0) {
    old_.resize(size);
    old_.resize(GetEnvironmentVariableA(name, old_.data(), size));
    had_ = true;
  }
  SetEnvironmentVariableA(name, value);
}

// Passing null removes a variable that was absent before.
ScopedEnv::~ScopedEnv() { SetEnvironmentVariableA(name_.c_str(), had_ ? old_.c_str() : nullptr); }

RunResult RunProgram(const std::string& commandLine, const RunOptions& options) {
  RunResult result;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Opened inheritable so the child can use it; handles are inherited only when it was opened.
  HANDLE nul = options.quiet ? CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherit, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
  if (nul != INVALID_HANDLE_VALUE) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
  }
  PROCESS_INFORMATION pi{};
  // CreateProcessA may write into the command-line buffer, so it gets a modifiable copy.
  std::string line = commandLine;
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, nul != INVALID_HANDLE_VALUE,
                                options.detached ? DETACHED_PROCESS : 0, nullptr,
                                options.folder.empty() ? nullptr : options.folder.c_str(), &si, &pi);
  // The child holds its own inherited copy, so ours can go once it has started.
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return result;
  result.started = true;
  result.processId = pi.dwProcessId;
  result.finished = WaitForSingleObject(pi.hProcess, options.timeoutMs) == WAIT_OBJECT_0;
  // A program ended for time reports 99 as its exit code unless it finished just before.
  if (!result.finished) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &result.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

std::string BuildPackage(const TempFolder& folder, const std::string& settings, const std::string& outName) {
  const std::string files = folder / "package-files", ini = folder / "package.ini", out = folder / outName;
  CreateDirectoryA(files.c_str(), nullptr);
  if (!WriteWholeFile(files + "\\readme.txt", "Read me.\r\n") || !WriteWholeFile(ini, settings)) return "";
  RunResult packed = RunProgram(Quoted(SiblingExe("vorkit-pack.exe")) + " build --stub " +
                                    Quoted(SiblingExe("VorkitStub.exe")) + " --files " + Quoted(files) +
                                    " --settings " + Quoted(ini) + " --out " + Quoted(out),
                                {.quiet = true});
  // Empty on timeout or any nonzero exit code of the packer.
  return packed.finished && packed.exitCode == 0 ? out : "";
}

ViewerLock::ViewerLock() {
  mutex_ = CreateMutexA(nullptr, FALSE, kViewerMutex);
  // CreateMutexA opens the mutex another test program already made under this name.
  DWORD waited = mutex_ ? WaitForSingleObject(mutex_, kViewerWaitMs) : WAIT_FAILED;
  // Abandoned: a test program died holding it; the lock is ours all the same.
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (!held_) return;
  // Strays are closed only while holding the lock, so a live viewer of another test is never
  // touched.
  CloseStrayViewers();
  ++g_viewerLocksHeld;
}

ViewerLock::~ViewerLock() {
  if (held_) {
    // Flushed while the count is still raised, so buffered pieces of this program still pass the
    // gate.
    Log().Flush();
    --g_viewerLocksHeld;
    ReleaseMutex(mutex_);
  }
  if (mutex_) CloseHandle(mutex_);
}

ViewerCapture::ViewerCapture(bool frame) {
  // Without the lock no viewer starts: running() stays false and Stop returns an empty string.
  if (!lock_.held()) return;

  std::string readyName = UniqueName("VorkitTests.ViewerReady");
  std::string stopName = UniqueName("VorkitTests.ViewerStop");
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, stopName.c_str());

  outputPath_ = folder_ / "viewer.out";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // Inheritable for the child; FILE_SHARE_READ lets ReadWholeFile open it while the handle is
  // held.
  HANDLE out = CreateFileA(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string line = Quoted(SiblingExe("vorkit-viewer.exe")) + (frame ? " --frame" : "") +
                     " --ready-event " + readyName + " --stop-event " + stopName;
  if (ready && stopEvent_ && out != INVALID_HANDLE_VALUE &&
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    HANDLE both[] = {ready, process_};
    // Index 0 is the ready event; a viewer that ends first or stays silent for 30 s is stopped,
    // keeping whatever it wrote.
    if (WaitForMultipleObjects(2, both, FALSE, 30000) != WAIT_OBJECT_0) Stop();
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (ready) CloseHandle(ready);
}

std::string ViewerCapture::Stop() {
  if (process_) {
    SetEvent(stopEvent_);
    // The viewer gets 30 s to end on the event before it is killed.
    if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
    process_ = nullptr;
    // The file is read once; later calls return the kept text.
    output_ = ReadWholeFile(outputPath_);
  }
  return output_;
}

ViewerCapture::~ViewerCapture() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

// E.g. "3:abc\n2:hi\n" gives "abc" then "hi".
std::vector<std::string> FramedPieces(const std::string& output) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < output.size()) {
    size_t colon = output.find(':', at);
    if (colon == std::string::npos) break;
    // std::stoul throws when the text before the colon holds no digits.
    size_t length = std::stoul(output.substr(at, colon - at));
    // A final piece shorter than its length, or lacking its LF, ends the parse without it.
    if (colon + 1 + length + 1 > output.size()) break;
    pieces.push_back(output.substr(colon + 1, length));
    at = colon + 1 + length + 1;  // the piece and its LF
  }
  return pieces;
}

std::vector<std::string> LogLinesOf(const std::string& output, DWORD processId) {
  std::vector<std::string> lines;
  std::string prefix = std::to_string(processId) + " ";
  size_t at = 0;
  while (at < output.size()) {
    size_t end = output.find("\r\n", at);
    if (end == std::string::npos) end = output.size();
    std::string line = output.substr(at, end - at);
    // E.g. process 12 and line "12 hello": the prefix is "12 ", and substr(2) keeps " hello" with
    // its blank.
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size() - 1));
    // Skips the CRLF; on the last line end equals the size, so the loop ends.
    at = end + 2;
  }
  return lines;
}

LogCapture::LogCapture() {
  Log().Flush();  // what was written before goes where it was going
  saved_ = Log().Delivery();
  // Text() is one static string, so nested captures share it and the inner one clears the outer's
  // text.
  Text().clear();
  Log().SetDelivery([](std::string_view piece) { Text().append(piece); });
}

LogCapture::~LogCapture() {
  Log().Flush();
  // Puts back what was there, normally the viewer gate.
  Log().SetDelivery(saved_);
}

std::string& LogCapture::Text() {
  static std::string text;
  return text;
}

LockedFile::LockedFile(const std::string& path)
    : h_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}

LockedFile::~LockedFile() {
  if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
}

ClassWindow::ClassWindow(const std::string& className, WNDPROC procedure, bool topLevel) : className_(className) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = className_.c_str();
  UnregisterClassA(wc.lpszClassName, wc.hInstance);  // left by a test that failed half-way
  RegisterClassA(&wc);
  // Neither form is given WS_VISIBLE; HWND_MESSAGE makes the window message-only.
  hwnd_ = topLevel ? CreateWindowA(wc.lpszClassName, "", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance,
                                   nullptr)
                   : CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
}

ClassWindow::~ClassWindow() {
  if (hwnd_) DestroyWindow(hwnd_);
  // Done after DestroyWindow, since a class with live windows cannot be unregistered.
  UnregisterClassA(className_.c_str(), GetModuleHandleA(nullptr));
}

}  // namespace vk::test
