// Extraction over arbitrary bytes. The first byte picks the layout: even, the
// rest is one setup file; odd, the next two bytes give where the rest is cut
// into a first disk and a second disk file. A third disk is always missing,
// and every prompt says cancel. No crash, no hang, and nothing written
// outside the target folder (which sits a few folders deep, so that a name
// climbing out of it lands where the check looks).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "package/UnPack.h"
#include "package/ZLibOpen.h"

namespace fs = std::filesystem;

namespace {

// Memory-backed when the system has it: thousands of runs a second write and
// remove their files.
fs::path WorkRoot() {
  std::error_code ec;
  fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("vk-fuzz-extract-" + std::to_string(getpid()));
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = WorkRoot();
  static const fs::path work = root / "a" / "b" / "c";
  static const bool cleanup = std::atexit([] {
    std::error_code ec;
    fs::remove_all(WorkRoot(), ec);
  }) == 0;
  (void)cleanup;
  fs::remove_all(root);
  fs::create_directories(work / "out");

  if (size > 0 && data[0] % 2 == 1 && size >= 3) {
    size_t rest = size - 3;
    size_t cut = rest == 0 ? 0 : (data[1] | (data[2] << 8)) % (rest + 1);
    WriteFile(work / "setup.exe", data + 3, cut);
    WriteFile(work / "setup.exe.002", data + 3 + cut, rest - cut);
  } else {
    WriteFile(work / "setup.exe", size > 0 ? data + 1 : data, size > 0 ? size - 1 : 0);
  }

  vk::ExtractParams params;
  params.SourceFile = (work / "setup.exe").string();
  params.TargetDir = (work / "out").string();
  params.AgentName = "agent.exe";
  vk::ExtractHost host;  // every prompt cancelled
  try {
    vk::Extract(params, host);
  } catch (const vk::EZLibError&) {
    // corrupt data and damaged packages are reported, not a fault
  }

  // Everything outside the target folder is what this function wrote.
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path& path = it->path();
    if (path == work / "out") {
      it.disable_recursion_pending();
      continue;
    }
    bool expected = path == root / "a" || path == root / "a" / "b" || path == work || path == work / "setup.exe" ||
                    path == work / "setup.exe.002";
    if (!expected) std::fprintf(stderr, "written outside the target folder: %s\n", path.c_str());
    VK_FUZZ_CHECK(expected);
  }
  vk::ResetSaveFailures();
  return 0;
}
