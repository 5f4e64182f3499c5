// Runs the command line it is given, waits for the program, and prints its
// exit code with all 32 bits ("exit code: 3010"), which a Linux caller of a
// Wine program cannot see (it gets the low 8 bits). Exits with 0 when the
// program ran, 1 when it could not be started.
#include <windows.h>

#include <cstdio>
#include <cstring>

int main() {
  // Our own name, quoted or not, then the command line to run.
  const char* line = GetCommandLineA();
  bool quoted = *line == '"';
  for (++line; *line && (quoted ? *line != '"' : *line != ' '); ++line) {
  }
  if (*line == '"') ++line;
  while (*line == ' ') ++line;
  char command[32768];
  std::strncpy(command, line, sizeof command - 1);
  command[sizeof command - 1] = '\0';
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start: %s (error %lu)\n", command, GetLastError());
    return 1;
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  std::printf("exit code: %lu\n", code);
  return 0;
}
