// vorkit-pack build: a launcher, a folder of files and the settings make a
// setup file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "PackSettings.h"

namespace vk {

struct BuildRequest {
  std::string stubPath;   // the launcher executable
  std::string filesDir;   // empty: a package without files
  std::string outPath;
};

// What was packed, for the report.
struct BuiltEntry {
  std::string name;       // as in the entry header, run marker included
  uint64_t size = 0;
  bool compressed = false;
};

// A file of the folder: its entry name inside the folder ("sub\\name") and
// its path on this machine.
struct CollectedFile {
  std::string name;
  std::string path;
};
// The files of a folder and its subfolders, sorted by name.
bool CollectFiles(const std::string& folder, std::vector<CollectedFile>& files, std::string& error);

bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::string& error);

}  // namespace vk
