// Download throughput under Wine: HTTP_DownloadFile_Incremental (with a
// progress bar whose events go nowhere) against a bare WinINet loop that
// opens the URL and reads it into a file, taken in turns, best of seven.
//   DownloadBench URL FOLDER
// Prints two rows, name|ours|bare loop|ratio: the throughput in MB/s, and
// the CPU time of this process (user and kernel), which a busy machine
// disturbs less than the wall clock.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "system/Win64.h"
#include "update/InetHTTP.h"
#include "update/VProgBar.h"

namespace {

using namespace vk;

void NoProgress(int, int, uint32_t, const char*, int, int) {}

// The reference: the least a program must do, same buffer and flags.
bool BareLoop(const std::string& url, const std::string& path, int64_t& bytes) {
  static auto open = LoadFunctionAs<decltype(&InternetOpenA)>("WinINet.dll", "InternetOpenA");
  static auto openUrl = LoadFunctionAs<decltype(&InternetOpenUrlA)>("WinINet.dll", "InternetOpenUrlA");
  static auto read = LoadFunctionAs<decltype(&InternetReadFile)>("WinINet.dll", "InternetReadFile");
  static auto close = LoadFunctionAs<decltype(&InternetCloseHandle)>("WinINet.dll", "InternetCloseHandle");
  HINTERNET session = open("bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  HINTERNET request =
      openUrl(session, url.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0);
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  char buffer[8192];
  DWORD got = 0, written = 0;
  bytes = 0;
  bool ok = request && file != INVALID_HANDLE_VALUE;
  while (ok && read(request, buffer, sizeof buffer, &got) && got > 0) {
    ok = WriteFile(file, buffer, got, &written, nullptr) && written == got;
    bytes += got;
  }
  CloseHandle(file);
  close(request);
  close(session);
  return ok;
}

double CpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  auto seconds = [](const FILETIME& t) {
    return static_cast<double>((static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

struct Times {
  double wall = 1e9, cpu = 1e9;
};

template <class Run>
void Measure(Times& best, Run run) {
  const double cpu = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  run();
  best.wall = std::min(best.wall, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  best.cpu = std::min(best.cpu, CpuSeconds() - cpu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: DownloadBench URL FOLDER\n");
    return 2;
  }
  const std::string url = argv[1], folder = argv[2];
  Times ours, bare;
  int64_t bytes = 0;
  for (int round = 0; round < 7; ++round) {
    bool ok = true;
    Measure(ours, [&] {
      TProgBar bar(NoProgress);
      std::string error, data;
      ok = HTTP_DownloadFile_Incremental(nullptr, url, folder + "\\ours.bin", error, &bar, data);
      if (!ok) std::fprintf(stderr, "ours: %s\n", error.c_str());
    });
    DeleteFileA((folder + "\\ours.bin").c_str());
    Measure(bare, [&] { ok = BareLoop(url, folder + "\\bare.bin", bytes) && ok; });
    DeleteFileA((folder + "\\bare.bin").c_str());
    if (!ok) return 1;
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf("Wine download %.0f MB from loopback vs bare WinINet loop (MB/s)|%.1f|%.1f|%.2f\n", mb, mb / ours.wall,
              mb / bare.wall, bare.wall / ours.wall);
  std::printf("  the same, CPU time of the downloading process (s)|%.3f|%.3f|%.2f\n", ours.cpu, bare.cpu,
              bare.cpu / ours.cpu);
  return 0;
}
