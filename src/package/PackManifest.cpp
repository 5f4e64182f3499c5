/*
 * Builds and reads the set manifest as one flat byte string, and runs its checks over a package of
 * one or more disks. EncodeManifest writes the tag, the set id, two little-endian counts, the
 * strings digest, then one 32-byte digest per first-disk entry and per further disk.
 * DecodeManifest takes only a string whose size matches its counts exactly. TSetCheck::Start
 * decodes the manifest and sets active_; FirstDiskDone, IsOfSet, CheckDisk and SetDone pass
 * without checking when it found none, and otherwise compare against the decoded manifest, raising
 * a damaged-package error on any mismatch.
 */
#include "package/PackManifest.h"

#include <cstring>

#include "package/PackX.h"
#include "package/PackXEntries.h"

namespace vk {

namespace {

void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
uint32_t GetLE32(std::string_view text, size_t at) {
  uint32_t v = 0;
  // Assembles from the highest byte down, so bytes 01 02 00 00 give 0x0201 = 513; the caller must
  // already know that at..at+3 lies inside text.
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(text[at + i]);
  return v;
}
void PutDigest(std::string& out, const Sha256Digest& digest) {
  out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
}
Sha256Digest GetDigest(std::string_view text, size_t at) {
  Sha256Digest digest;
  std::memcpy(digest.data(), text.data() + at, digest.size());
  return digest;
}

}  // namespace

// 56 fixed bytes plus 32 per digest: 3 entries and 1 further disk give 56 + 128 = 184.
int64_t ManifestSize(size_t entries, size_t disks) {
  return kManifestFixedSize + 32 * static_cast<int64_t>(entries + disks);
}

std::string EncodeManifest(const TSetManifest& manifest) {
  std::string out(kManifestTag);
  out.append(reinterpret_cast<const char*>(manifest.setId.data()), manifest.setId.size());
  PutLE32(out, static_cast<uint32_t>(manifest.entries.size()));
  PutLE32(out, static_cast<uint32_t>(manifest.disks.size()));
  PutDigest(out, manifest.strings);
  for (const Sha256Digest& digest : manifest.entries) PutDigest(out, digest);
  for (const Sha256Digest& digest : manifest.disks) PutDigest(out, digest);
  return out;
}

bool DecodeManifest(std::string_view text, TSetManifest& manifest, std::string& why) {
  if (static_cast<int64_t>(text.size()) < kManifestFixedSize || text.substr(0, kManifestTag.size()) != kManifestTag) {
    why = "the manifest is not one";
    return false;
  }
  // The counts are widened to 64 bits, so 32 * (entries + disks) cannot wrap even for two counts
  // near 2^32.
  uint64_t entries = GetLE32(text, 16), disks = GetLE32(text, 20);
  // An exact match rejects both a cut-off and an over-long manifest: E = 2, D = 0 needs exactly
  // 120 bytes.
  if (static_cast<uint64_t>(text.size()) != kManifestFixedSize + 32 * (entries + disks)) {
    why = "the manifest's size does not match its counts";
    return false;
  }
  std::memcpy(manifest.setId.data(), text.data() + 8, manifest.setId.size());
  manifest.strings = GetDigest(text, 24);
  manifest.entries.clear();
  manifest.disks.clear();
  size_t at = kManifestFixedSize;
  for (uint64_t i = 0; i < entries; ++i, at += 32) manifest.entries.push_back(GetDigest(text, at));
  for (uint64_t i = 0; i < disks; ++i, at += 32) manifest.disks.push_back(GetDigest(text, at));
  return true;
}

SetId TrailerSetId(const TPackTrailer& trailer) {
  SetId id;
  std::memcpy(id.data(), trailer.Reserved20, id.size());
  return id;
}

void SetTrailerSetId(TPackTrailer& trailer, const SetId& id) { std::memcpy(trailer.Reserved20, id.data(), id.size()); }

bool HashFileRange(BinFile& file, int64_t offset, int64_t count, Sha256Digest& digest, ReadHooks* hooks) {
  TSha256 hash;
  std::vector<char> buffer(TEntryReader::kPieceSize);
  // The loop stops as soon as the hash reports a failure, and that failure is returned below.
  for (int64_t done = 0; hash.Ok() && done < count;) {
    int64_t piece = std::min<int64_t>(count - done, static_cast<int64_t>(buffer.size()));
    int64_t got = 0;
    // A short read counts as a failure, so the digest always covers all count bytes.
    if (!file.ReadAt(offset + done, buffer.data(), piece, got) || got != piece) return false;
    hash.Update(buffer.data(), static_cast<size_t>(piece));
    done += piece;
    if (hooks) hooks->Pump();
  }
  digest = hash.Final();
  return hash.Ok();
}

void TSetCheck::Start(BinFile& firstDisk, const EntrySpan& span, const TPackTrailer& trailer) {
  // An empty manifest span leaves the set unchecked, and every later check passes.
  active_ = !span.manifest.empty();
  if (!active_) return;
  std::string why;
  if (!DecodeManifest(span.manifest, manifest_, why)) RaiseDamagedPackage(why);
  // The set id is compared only after a successful decode, and the string entries are hashed only
  // after both earlier checks pass.
  if (TrailerSetId(trailer) != manifest_.setId) RaiseDamagedPackage("the trailer names another set than the manifest");
  Sha256Digest strings;
  if (!HashFileRange(firstDisk, span.stringsStart, span.stringsSize, strings))
    RaiseDamagedPackage("the string entries cannot be read to check them");
  if (strings != manifest_.strings) RaiseDamagedPackage("the string entries do not match the manifest");
}

void TSetCheck::FirstDiskDone(int64_t entriesRead) const {
  if (active_ && entriesRead != static_cast<int64_t>(manifest_.entries.size()))
    RaiseDamagedPackage("the first disk holds " + std::to_string(entriesRead) + " file entries, its manifest lists " +
                        std::to_string(manifest_.entries.size()));
}

bool TSetCheck::IsOfSet(const std::string& path) const {
  if (!active_) return true;
  TPackTrailer trailer{};
  // A file with no readable trailer, a foreign magic or another set's id is not of this set.
  return LocateTrailer(path, trailer) && trailer.Magic == kPackMagic && TrailerSetId(trailer) == manifest_.setId;
}

void TSetCheck::CheckDisk(int disk, const std::string& path, ReadHooks* hooks) const {
  if (!active_) return;
  // Disk 2 is index 0 of manifest_.disks: with D = 2, disk 4 gives 2 >= 2 and is refused before
  // the file is opened.
  if (disk - 2 >= static_cast<int>(manifest_.disks.size()))
    RaiseDamagedPackage("disk " + std::to_string(disk) + " (" + path + ") lies past the set's last disk");
  BinFile file(path, BinFile::Mode::Read);
  Sha256Digest digest;
  if (!file.IsOpen() || !HashFileRange(file, 0, file.Size(), digest, hooks))
    RaiseDamagedPackage("disk " + std::to_string(disk) + " (" + path + ") cannot be read to check it");
  if (digest != manifest_.disks[static_cast<size_t>(disk - 2)])
    RaiseDamagedPackage("disk " + std::to_string(disk) + " (" + path + ") does not match the manifest");
}

void TSetCheck::SetDone(int lastDisk) const {
  // A set with D further disks must end at disk 1 + D; with no further disks it ends at disk 1.
  if (active_ && lastDisk != 1 + static_cast<int>(manifest_.disks.size()))
    RaiseDamagedPackage("the set ends at disk " + std::to_string(lastDisk) + ", its manifest lists " +
                        std::to_string(1 + manifest_.disks.size()));
}

}  // namespace vk
