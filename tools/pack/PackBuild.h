// vorkit-pack build: a launcher, a folder of files and the settings make a
// setup file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "PackSettings.h"

namespace vk {

struct BuildRequest {
  std::string stubPath;   // the launcher executable
  std::string filesDir;   // empty: a package without files
  std::string outPath;
  int64_t diskSize = 0;   // > 0: a disk set of files of at most this size
  bool cdSet = false;     // with diskSize: the CD layout
  int64_t entrySize = 0;  // > 0: files cut into entries of at most this size
};

// A size with an optional K, M or G (powers of 1024, an optional B or iB
// after them): 650M, 64KiB, 4096. False for anything else, 0 or overflow.
bool ParseByteSize(std::string_view text, int64_t& bytes);

// What was packed, for the report.
struct BuiltEntry {
  std::string name;       // as in the entry header, run marker included
  uint64_t size = 0;
  bool compressed = false;
  int entries = 1;        // more when the file was cut
};

// A file of the folder: its entry name inside the folder ("sub\\name") and
// its path on this machine.
struct CollectedFile {
  std::string name;
  std::string path;
};
// The files of a folder and its subfolders, sorted by name.
bool CollectFiles(const std::string& folder, std::vector<CollectedFile>& files, std::string& error);

// Writes the setup; files lists every file of the set (the setup first).
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::vector<std::string>& files, std::string& error);
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::string& error);

}  // namespace vk
