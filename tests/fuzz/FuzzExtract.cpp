// Extraction over arbitrary bytes: the input becomes a package file (and, when
// it sets the more-disks bit, the next disks are missing and the prompt says
// cancel). No crash, no hang, nothing written outside the target folder.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "package/UnPack.h"
#include "package/ZLibOpen.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path root = fs::temp_directory_path() / ("vk-fuzz-extract-" + std::to_string(getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "out");
  const fs::path package = root / "setup.exe";
  std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  vk::ExtractParams params;
  params.SourceFile = package.string();
  params.TargetDir = (root / "out").string();
  params.AgentName = "agent.exe";
  vk::ExtractHost host;  // every prompt cancelled
  try {
    vk::Extract(params, host);
  } catch (const vk::EZLibError&) {
    // corrupt data is reported, not a fault
  }
  for (const auto& item : fs::directory_iterator(root)) {
    const std::string name = item.path().filename().string();
    if (name != "out" && name != "setup.exe") __builtin_trap();  // wrote outside the target
  }
  vk::ResetSaveFailures();
  return 0;
}
