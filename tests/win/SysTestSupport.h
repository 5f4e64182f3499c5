// Helpers of the system tests: a temporary folder, the probe program and the
// planted library beside the test program, running a program and reading the
// probe's report.
#pragma once
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vk::systest {

namespace fs = std::filesystem;

class TempFolder {
public:
  explicit TempFolder(const std::string& tag) {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("vk-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
  fs::path path_;
};

inline fs::path TestBinFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return fs::path(std::string(path, n)).parent_path();
}

inline std::string ProbeProgram() { return (TestBinFolder() / "vk_sysinfo_probe.exe").string(); }
inline std::string PlantedLibrary() { return (TestBinFolder() / "vk_planted.dll").string(); }

inline bool SamePath(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Runs the command line in folder and returns the exit code (-1: not started).
inline long RunProgram(const std::string& commandLine, const std::string& folder) {
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  std::vector<char> line(commandLine.begin(), commandLine.end());
  line.push_back('\0');
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    return -1;
  }
  WaitForSingleObject(pi.hProcess, 60000);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<long>(code);
}

using ProbeReport = std::map<std::string, std::string>;

inline ProbeReport ReadReport(const std::string& path) {
  ProbeReport report;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) report[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return report;
}

// Runs program (a probe copy) in its own folder with the arguments after the
// report file; the report, or an empty one when the probe failed.
inline ProbeReport RunProbe(const std::string& program, const std::string& arguments) {
  std::string folder = fs::path(program).parent_path().string();
  std::string report = (fs::path(folder) / "report.txt").string();
  std::remove(report.c_str());
  long code = RunProgram(Quoted(program) + " " + Quoted(report) + " " + arguments, folder);
  return code == 0 ? ReadReport(report) : ProbeReport{};
}

// Sets an environment variable of this process (inherited by what it starts)
// for the life of the object.
class ScopedEnv {
public:
  ScopedEnv(const char* name, const char* value) : name_(name) { SetEnvironmentVariableA(name, value); }
  ~ScopedEnv() { SetEnvironmentVariableA(name_, nullptr); }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  const char* name_;
};

inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string SystemFolder() {
  char path[MAX_PATH + 1];
  UINT n = GetSystemDirectoryA(path, MAX_PATH);
  return std::string(path, n);
}

}  // namespace vk::systest
