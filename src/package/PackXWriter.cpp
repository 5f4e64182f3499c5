// The package writer.
#include "package/PackXWriter.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "package/PackX.h"

namespace vk {

namespace {

constexpr char kTokenShift = 50;
constexpr int kMaxTokenPadding = 7;
constexpr char kBarSeparator = '|';
constexpr int64_t kSignedLayoutAlignment = 8;

void StoreLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

std::string LengthWord(int32_t n) {
  unsigned char bytes[4];
  StoreLE32(bytes, static_cast<uint32_t>(n));
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

bool CheckItem(std::string_view item, std::string_view forbidden, std::string_view what, std::string& error) {
  for (char c : item) {
    if (c == '\0' || forbidden.find(c) != std::string_view::npos) {
      error = std::string(what) + " holds a byte that the list cannot carry: \"" + std::string(item) + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tokens

std::string ScrambleToken(std::string_view plain, std::mt19937& random) {
  // Bytes before the key is applied: first, lead, tail, lead padding, the
  // token, tail padding, checksum, last. The reader takes n - lead - tail - 4
  // bytes after the lead padding, so tail counts the tail padding plus one
  // (the checksum byte that follows it).
  std::uniform_int_distribution<int> anyByte(0, 255), padding(0, kMaxTokenPadding);
  unsigned char key = static_cast<unsigned char>(anyByte(random));
  unsigned char first = static_cast<unsigned char>(anyByte(random));
  int lead = padding(random), tailPadding = padding(random);

  std::string bytes;
  bytes += static_cast<char>(first);
  bytes += static_cast<char>(lead);
  bytes += static_cast<char>(tailPadding + 1);
  for (int i = 0; i < lead; ++i) bytes += static_cast<char>(anyByte(random));
  bytes += plain;
  for (int i = 0; i < tailPadding; ++i) bytes += static_cast<char>(anyByte(random));
  for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key);

  // The checksum is the sum of every other byte as stored; the key travels as
  // first ^ last.
  unsigned char last = first ^ key;
  unsigned char sum = last;
  for (char c : bytes) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
  bytes += static_cast<char>(sum);
  bytes += static_cast<char>(last);

  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    text += static_cast<char>(kHexDigits[b >> 4] + kTokenShift);
    text += static_cast<char>(kHexDigits[b & 0x0F] + kTokenShift);
  }
  return text;
}

std::string ScrambleToken(std::string_view plain) {
  std::random_device seed;
  std::mt19937 random(seed());
  return ScrambleToken(plain, random);
}

// ---------------------------------------------------------------------------
// Lists

bool BuildLanguageBlock(const std::vector<LanguageSection>& sections, std::string& block, std::string& error) {
  const std::string separators{kLanguageBlockSeparator, kLanguageSectionSeparator};
  block.assign(1, kLanguageBlockSeparator);
  for (const LanguageSection& section : sections) {
    bool ok = CheckItem(section.name, separators, "a language name", error);
    if (ok && section.name.empty()) {
      error = "a language section has no name";
      ok = false;
    }
    std::string text{kLanguageSectionSeparator};
    text += section.name;
    text += kLanguageSectionSeparator;
    for (size_t i = 0; ok && i < section.values.size(); ++i) {
      const auto& [key, value] = section.values[i];
      ok = CheckItem(key, separators + "=", "the key", error) &&
           CheckItem(value, separators, "the value of " + key, error);
      if (ok && key.empty()) {
        error = "an empty key in language " + section.name;
        ok = false;
      }
      text += key + "=" + value + kLanguageSectionSeparator;
    }
    if (!ok) {
      block.clear();
      return false;
    }
    block += text;
    block += kLanguageBlockSeparator;
  }
  return true;
}

bool BuildBarList(const std::vector<std::string>& items, std::string& list, std::string& error) {
  list.assign(1, kBarSeparator);
  for (const std::string& item : items) {
    if (!CheckItem(item, std::string_view(&kBarSeparator, 1), "a list item", error)) {
      list.clear();
      return false;
    }
    list += item;
    list += kBarSeparator;
  }
  return true;
}

bool BuildUpdateList(const UpdateListItems& items, std::mt19937& random, std::string& list, std::string& error) {
  return BuildBarList({items.location, items.infoFile, items.agentExeName, ScrambleToken(items.token, random),
                       items.hideSetup ? "1" : "0"},
                      list, error);
}

bool BuildDownloadList(const DownloadListItems& items, std::mt19937& random, std::string& list,
                       std::string& error) {
  return BuildBarList({items.location, items.fileName, items.alwaysDownload ? "1" : "0",
                       ScrambleToken(items.token, random), items.size},
                      list, error);
}

// ---------------------------------------------------------------------------
// Entries

std::string FileEntryPayload(std::string_view name, uint32_t dosTime, std::string_view data) {
  std::string payload;
  payload.reserve(name.size() + data.size() + 16);
  payload += kBarSeparator;
  payload += name;
  payload += kBarSeparator;
  payload += std::to_string(dosTime);
  payload += kBarSeparator;
  payload += '\0';
  payload += data;
  return payload;
}

std::string EncodeStringEntry(std::string_view text) { return LengthWord(static_cast<int32_t>(text.size())) + std::string(text); }

bool EncodeFileEntry(std::string_view payload, Compression compression, int level, std::string& entry,
                     bool& compressed) {
  entry.clear();
  compressed = false;
  if (payload.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (compression != Compression::Store) {
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    std::string packed(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(payload.data()),
                  static_cast<uLong>(payload.size()), level) != Z_OK)
      return false;
    packed.resize(bound);
    if (compression == Compression::Zlib || packed.size() < payload.size()) {
      if (packed.size() > static_cast<size_t>(INT32_MAX)) return false;
      entry = LengthWord(static_cast<int32_t>(packed.size())) + packed;
      compressed = true;
      return true;
    }
  }
  entry = LengthWord(-static_cast<int32_t>(payload.size())) + std::string(payload);
  return true;
}

void ComputeSpaceRequired(const std::vector<uint64_t>& fileSizes, uint32_t (&space)[9]) {
  for (int slot = 0; slot <= 8; ++slot) {
    uint64_t cluster = uint64_t{256} << std::max(slot, 1);
    uint64_t total = 0;
    for (uint64_t size : fileSizes) {
      uint64_t rounded = (size / cluster + (size % cluster != 0)) * cluster;
      total = std::min<uint64_t>(total + std::min<uint64_t>(rounded, UINT32_MAX), UINT32_MAX);
    }
    space[slot] = static_cast<uint32_t>(total);
  }
}

// ---------------------------------------------------------------------------
// PackDiskWriter

bool PackDiskWriter::Fail(std::string message) {
  error_ = std::move(message);
  file_.Close();
  return false;
}

bool PackDiskWriter::Create(const std::string& path, std::string_view image) {
  path_ = path;
  error_.clear();
  position_ = 0;
  if (!file_.Open(path, BinFile::Mode::Create)) return Fail("cannot create " + path);
  std::string head(image);
  peImage_ = head.size() >= static_cast<size_t>(kPeSignatureOffset + 2) && head.compare(0, 2, "MZ") == 0 &&
             head.compare(static_cast<size_t>(kPeSignatureOffset), 2, "PE") == 0;
  if (peImage_) std::memset(head.data() + kEndPointerHighOffset, 0, 8);
  if (!head.empty() && file_.Write(head.data(), static_cast<int64_t>(head.size())) != static_cast<int64_t>(head.size()))
    return Fail("cannot write " + path);
  position_ = static_cast<int64_t>(head.size());
  return true;
}

bool PackDiskWriter::WriteEntry(std::string_view entry) {
  if (!file_.IsOpen()) return Fail(error_.empty() ? "the disk file is not open" : error_);
  if (file_.Write(entry.data(), static_cast<int64_t>(entry.size())) != static_cast<int64_t>(entry.size()))
    return Fail("cannot write " + path_);
  position_ += static_cast<int64_t>(entry.size());
  return true;
}

bool PackDiskWriter::Finish(TPackTrailer& trailer, bool checksum, bool signedLayout, std::string_view trailingBytes) {
  if (!file_.IsOpen()) return Fail(error_.empty() ? "the disk file is not open" : error_);
  if (signedLayout && !peImage_) return Fail("a signed layout needs an executable image with \"PE\" at 0x100");
  trailer.TrailerSize = kTrailerSize;
  trailer.Checksum = 0;
  int64_t trailerStart = position_;
  if (file_.Write(&trailer, kTrailerSize) != kTrailerSize) return Fail("cannot write " + path_);
  int64_t end = trailerStart + kTrailerSize;
  position_ = end;

  if (signedLayout) {
    std::string after(static_cast<size_t>((kSignedLayoutAlignment - end % kSignedLayoutAlignment) % kSignedLayoutAlignment), '\0');
    after += trailingBytes;
    if (file_.Write(after.data(), static_cast<int64_t>(after.size())) != static_cast<int64_t>(after.size()))
      return Fail("cannot write " + path_);
    position_ += static_cast<int64_t>(after.size());
    unsigned char pointer[8];
    StoreLE32(pointer, static_cast<uint32_t>(static_cast<uint64_t>(end) >> 32));
    StoreLE32(pointer + 4, static_cast<uint32_t>(end));
    if (!file_.Seek(kEndPointerHighOffset) || file_.Write(pointer, 8) != 8) return Fail("cannot write " + path_);
  }
  file_.Close();

  // The checksum leaves the trailer out, so it can be written after summing.
  uint32_t sum = checksum ? PackageChecksum(path_, kTrailerSize) : kUncheckedChecksum;
  trailer.Checksum = sum;
  if (sum != 0) {
    unsigned char word[4];
    StoreLE32(word, sum);
    BinFile patch;
    if (!patch.Open(path_, BinFile::Mode::Update) ||
        !patch.Seek(trailerStart + static_cast<int64_t>(offsetof(TPackTrailer, Checksum))) || patch.Write(word, 4) != 4)
      return Fail("cannot write " + path_);
  }
  return true;
}

// ---------------------------------------------------------------------------
// PackageWriter

PackageWriter::PackageWriter(std::string outPath, std::string image, PackageLayout layout)
    : outPath_(std::move(outPath)), image_(std::move(image)), layout_(std::move(layout)) {}

bool PackageWriter::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool PackageWriter::Begin() {
  if (!disk_.Create(outPath_, image_)) return Fail(disk_.Error());
  if (!disk_.WriteEntry(EncodeStringEntry(layout_.languageBlock)) || !disk_.WriteEntry(EncodeStringEntry(layout_.updateList)) ||
      (layout_.hasDownloadList && !disk_.WriteEntry(EncodeStringEntry(layout_.downloadList))))
    return Fail(disk_.Error());
  // The agent copy that the extractor writes: the image, the string entries
  // and a trailer.
  agentCopySize_ = disk_.Position() + kTrailerSize;
  return true;
}

bool PackageWriter::AddFile(std::string_view name, uint32_t dosTime, std::string_view data, Compression compression,
                            int level, bool* compressed) {
  std::string entry;
  bool packed = false;
  if (!EncodeFileEntry(FileEntryPayload(name, dosTime, data), compression, level, entry, packed))
    return Fail("cannot encode " + std::string(name) + " (too large, or zlib failed)");
  if (!disk_.WriteEntry(entry)) return Fail(disk_.Error());
  if (compressed) *compressed = packed;
  extractedSizes_[std::string(name.substr(0, name.find('*')))] += data.size();
  ++fileCount_;
  return true;
}

bool PackageWriter::Finish() {
  std::vector<uint64_t> sizes;
  for (const auto& [name, size] : extractedSizes_) sizes.push_back(size);
  if (layout_.createAgent) sizes.push_back(static_cast<uint64_t>(agentCopySize_));

  trailer_ = TPackTrailer{};
  trailer_.Reserved0 = 1;
  trailer_.Version = layout_.hasDownloadList ? kVersionWithDownloadList : 2;
  trailer_.DataOffset = static_cast<uint32_t>(image_.size());
  trailer_.FileCount = fileCount_;
  trailer_.Magic = kPackMagic;
  uint32_t space[9];
  ComputeSpaceRequired(sizes, space);
  for (int i = 0; i <= 8; ++i) trailer_.SpaceRequired[i] = space[i];
  trailer_.Reserved64 = 1;
  trailer_.Options = layout_.options;
  trailer_.WebInstaller = layout_.webInstaller;
  trailer_.ConfirmDownload = layout_.confirmDownload;
  trailer_.CreateAgent = layout_.createAgent;
  trailer_.IsAgent = layout_.isAgent;
  trailer_.TrailerSize = kTrailerSize;
  if (image_.size() > UINT32_MAX) return Fail("the executable image is too large");
  if (!disk_.Finish(trailer_, layout_.checksum, layout_.signedLayout, layout_.trailingBytes)) return Fail(disk_.Error());
  return true;
}

}  // namespace vk
