// Helpers of the Windows tests: temporary folders, files, the environment,
// starting programs, the log stream, windows of a class of their own, and the
// debug viewer that captures what launchers log. Every program of the Windows
// tree (launcher, tools, test doubles, probes) lands in the same bin folder
// as the test program.
//
// These helpers use the system directly, not the units under test, so that a
// test never checks a unit with itself.
#pragma once
#include <windows.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "system/VDebugCore.h"

namespace vk::test {

// This test program's folder, with a trailing backslash.
std::string ExeDir();
// A file built beside the tests, e.g. SiblingExe("VorkitStub.exe").
std::string SiblingExe(const std::string& name);
// The system folder, without a trailing backslash.
std::string SystemFolder();

std::string Quoted(const std::string& text);
// The same path but for letter case.
bool SamePath(const std::string& a, const std::string& b);

// The whole file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const std::string& bytes);
// Writes content to path, then gives it the attributes (0: leaves them).
void MakeFile(const std::string& path, std::string_view content = "x", DWORD attributes = 0);
bool Exists(const std::string& path);

// Asks done() every 50 ms until it holds or timeoutMs have passed; its last
// answer.
template <class Done>
bool WaitUntil(Done done, DWORD timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (; std::chrono::steady_clock::now() < end; Sleep(50)) {
    if (done()) return true;
  }
  return done();
}

// A fresh folder %TEMP%\vk_<tag>_<process id>_<count>, removed with its
// contents (attributes cleared) when the object goes. A tag may hold blanks or
// accented letters where a test wants them in its paths.
class TempFolder {
public:
  explicit TempFolder(std::string_view tag);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, without a trailing backslash.
  const std::string& Path() const { return path_; }
  // A path inside the folder.
  std::string operator/(std::string_view name) const { return path_ + "\\" + std::string(name); }

private:
  std::string path_;
};

// Sets an environment variable of this process (and so of the programs it
// starts) for the life of the object, then puts the old value back. A null
// value removes the variable.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_, old_;
  bool had_ = false;
};

struct RunOptions {
  DWORD timeoutMs = 60000;  // then the program is ended
  bool quiet = false;       // its standard input, output and error go nowhere
  std::string folder{};     // its working folder; empty: this process's
  bool detached = false;    // it runs without a console
};
struct RunResult {
  bool started = false;
  bool finished = false;  // false: still running at the time limit (then ended)
  DWORD exitCode = 0;     // all 32 bits, from GetExitCodeProcess
  DWORD processId = 0;
};
// Runs the command line and waits for the program to end.
RunResult RunProgram(const std::string& commandLine, const RunOptions& options = {});

// Packs a setup with vorkit-pack: the launcher as stub, the settings text
// (INI form, see "vorkit-pack --help") and a folder holding one small file.
// Returns the setup's path in folder, or "" when the packer failed.
std::string BuildPackage(const TempFolder& folder, const std::string& settings, const std::string& outName);

// All launchers send to the first viewer window they find, so tests that run
// a viewer, or launchers, must not overlap: each holds this lock, a mutex
// shared by every test program, while its viewer or launchers may run. The
// test program's own log reaches a viewer only while it holds the lock.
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
  TempFolder folder_{"viewer"};
  std::string outputPath_;
  std::string output_;
};

// The pieces of framed viewer output, in order.
std::vector<std::string> FramedPieces(const std::string& output);
// The log lines of one process, each without its process id (so starting with
// the blank that log texts begin with).
std::vector<std::string> LogLinesOf(const std::string& output, DWORD processId);

// Collects what is written to the log stream while it lives, in place of the
// delivery it had, which it puts back.
class LogCapture {
public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  // What was collected; kept after the capture ends, until the next begins.
  static std::string& Text();

private:
  LogDelivery saved_ = nullptr;
};

// Holds a file open with no sharing, as another program that uses it would.
class LockedFile {
public:
  explicit LockedFile(const std::string& path);
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;
  bool Held() const { return h_ != INVALID_HANDLE_VALUE; }

private:
  HANDLE h_;
};

// A window of a class registered for it alone, destroyed and the class
// unregistered when the object goes. Message-only (which FindWindow does not
// see), or hidden top-level as another program's window would be.
class ClassWindow {
public:
  ClassWindow(const std::string& className, WNDPROC procedure, bool topLevel = false);
  ~ClassWindow();
  ClassWindow(const ClassWindow&) = delete;
  ClassWindow& operator=(const ClassWindow&) = delete;
  HWND Handle() const { return hwnd_; }

private:
  std::string className_;
  HWND hwnd_ = nullptr;
};

}  // namespace vk::test
