// Extraction over arbitrary bytes. The first byte picks the layout: even, the
// rest is one setup file; odd, the next two bytes give where the rest is cut
// into a first disk and a second disk file. A third disk is always missing,
// and every prompt says cancel. No crash, no hang, nothing written outside
// the target folder (which sits a few folders deep, so that a name climbing
// out of it lands where the check looks), and no run entry outside it
// either: the program to start is a file the extraction wrote inside it.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "package/PackFormatEntry.h"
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
  vk::ExtractResult result;
  try {
    result = vk::Extract(params, host);
  } catch (const vk::EZLibError&) {
    // corrupt data and damaged packages are reported, not a fault
  }

  if (!result.RunEntry.empty() || !result.RunPath.empty()) {
    VK_FUZZ_CHECK(result.RunEntry == result.RunPath + "*" + result.RunParams);
    VK_FUZZ_CHECK(vk::IsSafeEntryName(result.RunPath));
    std::string local = result.RunPath;
    std::replace(local.begin(), local.end(), '\\', '/');
    std::error_code ec;
    fs::path program = fs::weakly_canonical(work / "out" / local, ec);
    fs::path out = fs::canonical(work / "out", ec);
    auto [outEnd, programAt] = std::mismatch(out.begin(), out.end(), program.begin(), program.end());
    bool inside = outEnd == out.end() && programAt != program.end();
    if (!inside) std::fprintf(stderr, "run entry outside the target folder: %s\n", result.RunEntry.c_str());
    VK_FUZZ_CHECK(inside);
    VK_FUZZ_CHECK(fs::is_regular_file(fs::symlink_status(work / "out" / local)));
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
