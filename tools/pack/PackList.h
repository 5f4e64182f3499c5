// vorkit-pack list: what a package holds, for a person or as JSON.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackX.h"

namespace vk {

struct ListedEntry {
  int64_t offset = 0;        // of the entry's length word
  std::string name;          // header item 0, run marker and arguments included
  uint32_t dosTime = 0;      // header item 1 (0 when not a number)
  int64_t storedSize = 0;    // bytes in the package
  int64_t payloadSize = 0;   // header, NUL and data after inflating
  int64_t dataSize = 0;      // the file's bytes
  bool compressed = false;
};

struct PackageListing {
  explicit PackageListing(const std::string& packagePath) : path(packagePath), info(packagePath) {}
  std::string path;
  TGFileInfo info;
  uint32_t computedChecksum = 0;
  bool checksumOk = false;
  std::vector<ListedEntry> entries;
  std::string damage;        // why the entries stop early; empty when all were read
};

// Reads the trailer, strings and entries. False with a one-line message when
// the file is missing, not a package or its string entries are damaged; true
// otherwise, with listing.damage set when the entries stop early.
bool ReadListing(PackageListing& listing, std::string& error);

std::string ListingText(const PackageListing& listing);
std::string ListingJson(const PackageListing& listing);

// A JSON string literal of bytes: control bytes and bytes above 0x7F are
// written as \u00XX, so the output is ASCII and each byte can be recovered.
std::string JsonString(std::string_view bytes);

}  // namespace vk
