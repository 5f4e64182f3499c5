// The set's manifest: what lets the extractor check every byte of a setup
// before its engine runs. It is the fourth string entry of the first disk
// (Version 4, the download list always before it, empty when the setup is no
// web installer), so a reader that takes three string entries never sees it
// and an extractor that skips Version entries passes over it:
//
//   0     8    "VKSHA256"
//   8     8    set id: random, also in trailer bytes 20..27 of every disk
//   16    4    E: file entries of the first disk
//   20    4    D: further disks (disk 2 .. D+1)
//   24    32   SHA-256 of the string entries before the manifest (length
//              words included)
//   56    32*E SHA-256 of each file entry of the first disk in order, its
//              length word and its stored bytes
//   ..    32*D SHA-256 of each further disk file as a whole
//
// Entries on further disks are covered by their disk's hash, checked before
// the disk is read. A first disk that carries no manifest (Version 2 or 3) is
// extracted unchecked, as it always was.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "package/PackFormat.h"
#include "system/BinFile.h"
#include "system/Sha256.h"

namespace vk {

class ReadHooks;

constexpr uint8_t kVersionWithManifest = 4;
constexpr std::string_view kManifestTag = "VKSHA256";
constexpr int64_t kManifestFixedSize = 56;

using SetId = std::array<uint8_t, 8>;

struct TSetManifest {
  SetId setId{};
  Sha256Digest strings{};
  std::vector<Sha256Digest> entries;  // file entries of the first disk
  std::vector<Sha256Digest> disks;    // disk 2, 3, ...
};

int64_t ManifestSize(size_t entries, size_t disks);
std::string EncodeManifest(const TSetManifest& manifest);
// False, with the reason in why, when text is not a whole manifest.
bool DecodeManifest(std::string_view text, TSetManifest& manifest, std::string& why);

// The set id every disk of a set carries in its trailer (zero: none).
SetId TrailerSetId(const TPackTrailer& trailer);
void SetTrailerSetId(TPackTrailer& trailer, const SetId& id);

// SHA-256 of count bytes of an open file from offset, read in pieces (hooks
// pump between them when given). False when the bytes cannot all be read
// or the system offers no SHA-256.
bool HashFileRange(BinFile& file, int64_t offset, int64_t count, Sha256Digest& digest, ReadHooks* hooks = nullptr);

// A disk of another set (or of an earlier build of this one) is asked for
// again like a missing one: "PATH is not a disk of this setup".
constexpr std::string_view kNotOfThisSetup = "is not a disk of this setup";

struct EntrySpan;

// The checks of one set, driven by its first disk's manifest. Every failed
// check raises the error of a damaged package (PackXEntries.h) saying what
// and where; without a manifest nothing is checked.
class TSetCheck {
public:
  // Takes the manifest of a first disk (span from FileEntrySpan): checks its
  // form, the set id in the trailer and the string entries before it.
  void Start(BinFile& firstDisk, const EntrySpan& span, const TPackTrailer& trailer);
  bool Active() const { return active_; }
  const TSetManifest& Manifest() const { return manifest_; }
  // The first disk's entries were read: none may be missing.
  void FirstDiskDone(int64_t entriesRead) const;
  // Whether path's trailer carries this set's id (always, without a manifest).
  bool IsOfSet(const std::string& path) const;
  // Disk number disk (>= 2) as a whole file against its hash, before it is read.
  void CheckDisk(int disk, const std::string& path, ReadHooks* hooks) const;
  // The set ended at lastDisk (no further disk follows it): none may be missing.
  void SetDone(int lastDisk) const;

private:
  bool active_ = false;
  TSetManifest manifest_;
};

}  // namespace vk
