// Helpers of the Windows tests: temp folders, starting programs, and the
// debug viewer that captures what launchers log. Every program of the Windows
// tree lands in the same bin folder as the test program.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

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
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  // The folder with a trailing backslash.
  const std::string& path() const { return path_; }

private:
  std::string path_;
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

}  // namespace vk::test
