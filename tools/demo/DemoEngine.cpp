// The demo's setup engine: a stand-in for a product's installer. It reports
// its command line and working folder to the debug log (so the viewer shows
// it beside the launcher's lines) and ends with the exit code asked for by
// "/ExitCode=" (0 when absent).
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "system/VDebugCore.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const char* commandLine = GetCommandLineA();
  char folder[MAX_PATH] = {};
  GetCurrentDirectoryA(MAX_PATH, folder);
  vk::Log() << vk::LogProcessId() << " DemoEngine: command line=" << commandLine << vk::LogEnd;
  vk::Log() << vk::LogProcessId() << " DemoEngine: working folder=" << folder << vk::LogEnd;
  const char* code = std::strstr(commandLine, "/ExitCode=");
  int exitCode = code ? std::atoi(code + std::strlen("/ExitCode=")) : 0;
  vk::Log() << vk::LogProcessId() << " DemoEngine: exit code=" << exitCode << vk::LogEnd;
  return exitCode;
}
