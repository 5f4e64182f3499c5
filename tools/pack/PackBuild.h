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
  bool followLinks = false;  // pack what links to folders hold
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

// A file of the folder: its entry name inside the folder ("sub\\name", in the
// target code page), its path on this machine, and its path below the folder
// as this machine spells it (for messages).
struct CollectedFile {
  std::string name;
  std::string path;
  std::string shown;
};
// A file or folder below the folder that is not packed, and why.
struct LeftOut {
  std::string shown;
  std::string reason;
};
struct CollectOptions {
  int codePage = kDefaultCodePage;
  bool followLinks = false;   // else a link to a folder is left out
  std::string outPath;        // the setup being written: it and its disks are left out
};
// The files of a folder and its subfolders, sorted by name. A link to a file
// is packed under the link's name with the content it leads to; links to
// folders (unless followed), broken links, loops and what is not a regular
// file are left out. False when a folder cannot be read or the names cannot
// all be extracted on Windows (a name the code page cannot hold, a name
// Windows refuses, two names that are one file there).
bool CollectFiles(const std::string& folder, const CollectOptions& options, std::vector<CollectedFile>& files,
                  std::vector<LeftOut>& leftOut, std::string& error);

// What Windows makes of a name ("sub/Name. " and "SUB\\name" are one file):
// separators as "\\", trailing dots and blanks of each component dropped,
// letters in one case. The name is UTF-8; empty when it is not.
std::string WindowsNameKey(std::string_view name);

// What a build did besides the entries.
struct BuildReport {
  std::vector<std::string> files;    // every file of the set, the setup first
  std::vector<LeftOut> leftOut;
  std::vector<std::string> removed; // stale disks of an earlier build of this set
};

// Writes the setup into a folder of its own beside the target and moves the
// files into place only when all of them are complete: a failed build leaves
// every file as it was.
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                BuildReport& report, std::string& error);
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::string& error);

}  // namespace vk
