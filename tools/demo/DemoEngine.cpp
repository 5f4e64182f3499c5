// The demo's setup engine: a stand-in for a product's installer. It reports
// its command line, its working folder and the token it was given to the
// debug log (so the viewer shows them beside the launcher's lines), takes the
// token (deletes the atom that "/TH_ID=" names, telling the launcher that the
// setup completed) and ends with the exit code asked for by "/ExitCode="
// (0 when absent).
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "system/VDebugCore.h"

namespace {

void Say(const std::string& text) { vk::Log() << vk::LogProcessId() << " DemoEngine: " << text << vk::LogEnd; }

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string commandLine = GetCommandLineA();
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  Say("command line=" + commandLine);
  Say(std::string("working folder=") + folder);

  size_t tag = commandLine.find("/TH_ID=");
  if (tag != std::string::npos) {
    tag += std::strlen("/TH_ID=");
    std::string atomName = "YkgbGxjkzvMpyzPtgwmQuCnaxmr" + commandLine.substr(tag, commandLine.find(' ', tag) - tag);
    ATOM atom = GlobalFindAtomA(atomName.c_str());
    Say("token " + atomName + (atom ? " found, taken" : " not found"));
    if (atom) GlobalDeleteAtom(atom);
  }
  const char* code = std::strstr(commandLine.c_str(), "/ExitCode=");
  int exitCode = code ? std::atoi(code + std::strlen("/ExitCode=")) : 0;
  Say("exit code=" + std::to_string(exitCode));
  return exitCode;
}
