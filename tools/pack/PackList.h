// vorkit-pack list: what a package holds, for a person or as JSON.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackX.h"
#include "package/PackXEntries.h"

namespace vk {

struct ListedEntry {
  FileEntry entry;
  std::string refused;  // why the extractor refuses the name; empty when it takes it
  // Header, NUL and data after inflating.
  int64_t PayloadSize() const { return entry.headerSize + 1 + entry.dataSize; }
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

// Reads the trailer, strings and entries through the extractor's reader.
// False with a one-line message when the file is missing, not a package or
// its trailer or string entries are damaged; true otherwise, with
// listing.damage set when the entries stop early.
bool ReadListing(PackageListing& listing, std::string& error);

// What makes the listed package one that the extractor would not extract in
// full (damage, a checksum that differs, a name it refuses), as a one-line
// message; "" when there is nothing.
std::string ListingProblem(const PackageListing& listing);

std::string ListingText(const PackageListing& listing);
std::string ListingJson(const PackageListing& listing);

// A JSON string literal of bytes: control bytes and bytes above 0x7F are
// written as \u00XX, so the output is ASCII and each byte can be recovered.
std::string JsonString(std::string_view bytes);

}  // namespace vk
