// The launch-to-engine benchmark's two ends, in one program:
//   LaunchBench run STAMPS COMMAND...  starts COMMAND, waits for it, and
//                                      writes "launch T" and "exit T" to STAMPS
//   LaunchBench (any other arguments)  the engine: appends "engine-start T"
//                                      and "engine-end T" to the file named by
//                                      BENCH_STAMPS, with no work between
// T is the performance counter in microseconds, one clock for every process.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

long long Microseconds() {
  LARGE_INTEGER now, frequency;
  QueryPerformanceCounter(&now);
  QueryPerformanceFrequency(&frequency);
  return now.QuadPart / frequency.QuadPart * 1000000 + now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}

void Append(const char* path, const std::string& text) {
  if (FILE* file = std::fopen(path, "ab")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

std::string Stamp(const char* name, long long t) { return std::string(name) + " " + std::to_string(t) + "\n"; }

// The command line after the first three words (program, "run", STAMPS).
const char* CommandAfterThreeWords(const char* line) {
  for (int word = 0; word < 3; ++word) {
    bool quoted = *line == '"';
    if (quoted) ++line;
    while (*line && (quoted ? *line != '"' : *line != ' ')) ++line;
    if (*line == '"') ++line;
    while (*line == ' ') ++line;
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "run") == 0) {
    std::string command = CommandAfterThreeWords(GetCommandLineA());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    long long launch = Microseconds();
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start %s\n", command.c_str());
      return 1;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    long long end = Microseconds();
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    Append(argv[2], Stamp("launch", launch) + Stamp("exit", end));
    std::printf("exit code: %lu\n", code);
    return 0;
  }
  const char* stamps = std::getenv("BENCH_STAMPS");
  if (stamps) Append(stamps, Stamp("engine-start", Microseconds()) + Stamp("engine-end", Microseconds()));
  return 0;
}
