#include "WinTestSupport.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "system/VDebug.h"

namespace vk::test {

namespace {
const char kViewerMutex[] = "VorkitTests.DebugViewer";
constexpr DWORD kViewerWaitMs = 120000;

std::string UniqueName(const char* prefix) {
  static LONG counter = 0;
  return std::string(prefix) + "." + std::to_string(GetCurrentProcessId()) + "." +
         std::to_string(InterlockedIncrement(&counter)) + "." + std::to_string(GetTickCount());
}

// A viewer left behind by a test that crashed would take every piece.
void CloseStrayViewers() {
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
  return dir.substr(0, dir.find_last_of('\\') + 1);
}

std::string SiblingExe(const std::string& name) { return ExeDir() + name; }

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

TempFolder::TempFolder() {
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + UniqueName("vkt") + "\\";
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A launcher that just ended may still hold its file for a moment.
  for (int i = 0; i < 20; ++i) {
    std::filesystem::remove_all(path_, ignored);
    if (!std::filesystem::exists(path_, ignored)) return;
    Sleep(100);
  }
}

RunResult RunProgram(const std::string& commandLine, DWORD timeoutMs, bool quiet) {
  RunResult result;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE nul = quiet ? CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr)
                     : INVALID_HANDLE_VALUE;
  if (nul != INVALID_HANDLE_VALUE) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = nul;
  }
  PROCESS_INFORMATION pi{};
  std::string line = commandLine;
  BOOL started = CreateProcessA(nullptr, line.data(), nullptr, nullptr, nul != INVALID_HANDLE_VALUE, 0, nullptr,
                                nullptr, &si, &pi);
  if (nul != INVALID_HANDLE_VALUE) CloseHandle(nul);
  if (!started) return result;
  result.started = true;
  result.processId = pi.dwProcessId;
  result.finished = WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
  if (!result.finished) TerminateProcess(pi.hProcess, 99);
  GetExitCodeProcess(pi.hProcess, &result.exitCode);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return result;
}

std::string BuildPackage(const std::string& folder, const std::string& settings, const std::string& outName) {
  std::string files = folder + "package-files\\";
  std::filesystem::create_directories(files);
  if (!WriteWholeFile(files + "readme.txt", "Read me.\r\n") || !WriteWholeFile(folder + "package.ini", settings))
    return "";
  std::string out = folder + outName;
  RunResult packed = RunProgram("\"" + SiblingExe("vorkit-pack.exe") + "\" build --stub \"" +
                                SiblingExe("VorkitStub.exe") + "\" --files \"" + files.substr(0, files.size() - 1) +
                                "\" --settings \"" + folder + "package.ini\" --out \"" + out + "\"",
                                60000, /*quiet=*/true);
  return packed.finished && packed.exitCode == 0 ? out : "";
}

ViewerLock::ViewerLock() {
  mutex_ = CreateMutexA(nullptr, FALSE, kViewerMutex);
  DWORD waited = mutex_ ? WaitForSingleObject(mutex_, kViewerWaitMs) : WAIT_FAILED;
  // Abandoned: a test program died holding it; the lock is ours all the same.
  held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  if (held_) CloseStrayViewers();
}

ViewerLock::~ViewerLock() {
  if (held_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}

ViewerCapture::ViewerCapture(bool frame) {
  if (!lock_.held()) return;

  std::string readyName = UniqueName("VorkitTests.ViewerReady");
  std::string stopName = UniqueName("VorkitTests.ViewerStop");
  HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
  stopEvent_ = CreateEventA(nullptr, TRUE, FALSE, stopName.c_str());

  outputPath_ = folder_.path() + "viewer.out";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outputPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION pi{};
  std::string line = "\"" + SiblingExe("vorkit-viewer.exe") + "\"" + (frame ? " --frame" : "") +
                     " --ready-event " + readyName + " --stop-event " + stopName;
  if (ready && stopEvent_ && out != INVALID_HANDLE_VALUE &&
      CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    process_ = pi.hProcess;
    HANDLE both[] = {ready, process_};
    if (WaitForMultipleObjects(2, both, FALSE, 30000) != WAIT_OBJECT_0) Stop();
  }
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (ready) CloseHandle(ready);
}

std::string ViewerCapture::Stop() {
  if (process_) {
    SetEvent(stopEvent_);
    if (WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
    CloseHandle(process_);
    process_ = nullptr;
    output_ = ReadWholeFile(outputPath_);
  }
  return output_;
}

ViewerCapture::~ViewerCapture() {
  Stop();
  if (stopEvent_) CloseHandle(stopEvent_);
}

std::vector<std::string> FramedPieces(const std::string& output) {
  std::vector<std::string> pieces;
  size_t at = 0;
  while (at < output.size()) {
    size_t colon = output.find(':', at);
    if (colon == std::string::npos) break;
    size_t length = std::stoul(output.substr(at, colon - at));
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
    if (line.compare(0, prefix.size(), prefix) == 0) lines.push_back(line.substr(prefix.size() - 1));
    at = end + 2;
  }
  return lines;
}

}  // namespace vk::test
