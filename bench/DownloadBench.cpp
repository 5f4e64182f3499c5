// Download throughput under Wine: HTTP_DownloadFile_Incremental (with a
// progress bar whose events go nowhere) against a bare WinINet loop that
// opens the URL and reads it into a file, taken in turns, best of five.
//   DownloadBench URL FOLDER
// Prints one row: name|ours MB/s|bare loop MB/s|ratio.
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

template <class Run>
double Seconds(Run run) {
  auto start = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: DownloadBench URL FOLDER\n");
    return 2;
  }
  const std::string url = argv[1], folder = argv[2];
  double ours = 1e9, bare = 1e9;
  int64_t bytes = 0;
  for (int round = 0; round < 5; ++round) {
    bool ok = true;
    ours = std::min(ours, Seconds([&] {
                      TProgBar bar(NoProgress);
                      std::string error, data;
                      ok = HTTP_DownloadFile_Incremental(nullptr, url, folder + "\\ours.bin", error, &bar, data);
                      if (!ok) std::fprintf(stderr, "ours: %s\n", error.c_str());
                    }));
    DeleteFileA((folder + "\\ours.bin").c_str());
    bare = std::min(bare, Seconds([&] { ok = BareLoop(url, folder + "\\bare.bin", bytes) && ok; }));
    DeleteFileA((folder + "\\bare.bin").c_str());
    if (!ok) return 1;
  }
  const double mb = static_cast<double>(bytes) / 1e6;
  std::printf("Wine download %.0f MB from loopback, ours vs bare loop (MB/s)|%.1f|%.1f|%.2f\n", mb, mb / ours,
              mb / bare, bare / ours);
  return 0;
}
