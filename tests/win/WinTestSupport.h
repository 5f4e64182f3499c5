// Helpers of the Windows tests: temp folders, files, starting programs, the
// log stream and the debug viewer that captures what launchers log. Every
// program of the Windows tree lands in the same bin folder as the test program.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "system/VDebugStream.h"

namespace vk::test {

// This test program's folder, with a trailing backslash.
std::string ExeDir();
// A program built beside the tests, e.g. SiblingExe("VorkitStub.exe").
std::string SiblingExe(const std::string& name);

std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);

// A fresh folder under the temporary folder, removed with its contents.
class TempFolder {
public:
  // A folder of a unique name.
  TempFolder();
  // A folder named by the tag and this process's id, emptied first.
  explicit TempFolder(std::string_view tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder with a trailing backslash.
  const std::string& path() const { return slashed_; }
  // The folder without it.
  const std::string& Path() const { return path_; }
  std::string operator/(std::string_view name) const { return slashed_ + std::string(name); }

  // A plain recursive removal, attributes cleared, independent of the code under test.
  static void Remove(const std::string& folder);

private:
  std::string path_, slashed_;
};

// Packs a setup with vorkit-pack: the launcher as stub, the settings text
// (INI form, see "vorkit-pack --help") and a folder holding one small file.
// Returns the setup's path in folder, or "" when the packer failed.
std::string BuildPackage(const std::string& folder, const std::string& settings, const std::string& outName);

struct RunResult {
  bool started = false;
  bool finished = false;  // false: still running at the time limit (then killed)
  DWORD exitCode = 0;     // all 32 bits, from GetExitCodeProcess
  DWORD processId = 0;
};
// quiet: the program's standard output and error go nowhere.
RunResult RunProgram(const std::string& commandLine, DWORD timeoutMs = 60000, bool quiet = false);

// All launchers send to the first viewer window they find, so tests that run
// a viewer must not overlap: each holds this lock, a mutex shared by every
// test program, while its viewer may run.
class ViewerLock {
public:
  ViewerLock();
  ~ViewerLock();
  ViewerLock(const ViewerLock&) = delete;
  ViewerLock& operator=(const ViewerLock&) = delete;
  bool held() const { return held_; }

private:
  HANDLE mutex_ = nullptr;
  bool held_ = false;
};

// A running viewer tool whose standard output is captured; holds the lock.
class ViewerCapture {
public:
  // frame: ask the viewer to mark each piece (<length>:<bytes><LF>).
  explicit ViewerCapture(bool frame = false);
  ~ViewerCapture();
  ViewerCapture(const ViewerCapture&) = delete;
  ViewerCapture& operator=(const ViewerCapture&) = delete;

  bool running() const { return process_ != nullptr; }
  // Ends the viewer and returns everything it printed.
  std::string Stop();

private:
  ViewerLock lock_;
  HANDLE process_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  TempFolder folder_;
  std::string outputPath_;
  std::string output_;
};

// The pieces of framed viewer output, in order.
std::vector<std::string> FramedPieces(const std::string& output);
// The log lines of one process, each without its process id (so starting with
// the blank that log texts begin with).
std::vector<std::string> LogLinesOf(const std::string& output, DWORD processId);

inline void MakeFile(const std::string& path, std::string_view content = "x", DWORD attributes = 0) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &put, nullptr);
    CloseHandle(h);
  }
  if (attributes) SetFileAttributesA(path.c_str(), attributes);
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Holds a file open with no sharing, as another program that uses it would.
class LockedFile {
public:
  explicit LockedFile(const std::string& path)
      : h_(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
  ~LockedFile() {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool Held() const { return h_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE h_;
};

// Collects what is written to the log stream while it lives.
class LogCapture {
public:
  LogCapture() {
    Text().clear();
    Log().SetDelivery([](std::string_view piece) { Text().append(piece); });
  }
  ~LogCapture() { Log().SetDelivery(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  static std::string& Text() {
    static std::string text;
    return text;
  }
};

// A message-only window whose procedure the test supplies.
class MessageWindow {
public:
  explicit MessageWindow(WNDPROC procedure) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "VkTestMessageWindow";
    UnregisterClassA(wc.lpszClassName, wc.hInstance);
    RegisterClassA(&wc);
    hwnd_ = CreateWindowA(wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  }
  ~MessageWindow() {
    DestroyWindow(hwnd_);
    UnregisterClassA("VkTestMessageWindow", GetModuleHandleA(nullptr));
  }
  MessageWindow(const MessageWindow&) = delete;
  MessageWindow& operator=(const MessageWindow&) = delete;
  HWND Handle() const { return hwnd_; }

private:
  HWND hwnd_;
};

}  // namespace vk::test
