// The package writer.
#include "package/PackXWriter.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "package/PackFormatEntry.h"
#include "package/PackX.h"
#include "package/UnPack.h"

namespace vk {

namespace {

// Added to each hex digit of a token, so the token text is made of shifted digit characters.
constexpr char kTokenShift = 50;
// Each side of the token gets 0 to this many random padding bytes.
constexpr int kMaxTokenPadding = 7;
constexpr char kBarSeparator = '|';
constexpr int64_t kSignedLayoutAlignment = 8;

// Stores the low byte first: 0x01020304 is stored as 04 03 02 01.
void StoreLE32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

// The length word of a string entry (file entries: EntryLengthWord).
std::string StringLengthWord(int32_t n) {
  unsigned char bytes[4];
  // Unlike EntryLengthWord, the word carries the plain count, with no compressed flag.
  StoreLE32(bytes, static_cast<uint32_t>(n));
  return std::string(reinterpret_cast<char*>(bytes), 4);
}

// Rejects an item that holds a NUL or any byte of forbidden, and names the item in error; an empty
// item passes.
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
  // A fresh random key is drawn for each token, so the same plain text scrambles differently every
  // time.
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
  // Starting at index 1 leaves first in clear; the counts, all padding and the token are keyed.
  for (size_t i = 1; i < bytes.size(); ++i) bytes[i] = static_cast<char>(bytes[i] ^ key);

  // The checksum is the sum of every other byte as stored; the key travels as
  // first ^ last.
  unsigned char last = first ^ key;
  // The sum wraps modulo 256. For example, bytes that add to 300 with last 10 give 310, which is
  // stored as 54.
  unsigned char sum = last;
  for (char c : bytes) sum = static_cast<unsigned char>(sum + static_cast<unsigned char>(c));
  bytes += static_cast<char>(sum);
  bytes += static_cast<char>(last);

  static const char kHexDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size() * 2);
  // Each byte becomes two characters, high nibble first. For example, 3 count bytes, 2 lead, 5
  // token, 1 tail, the checksum and last make 13 bytes, which is 26 characters.
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    text += static_cast<char>(kHexDigits[b >> 4] + kTokenShift);
    text += static_cast<char>(kHexDigits[b & 0x0F] + kTokenShift);
  }
  return text;
}

std::string ScrambleToken(std::string_view plain) {
  std::random_device seed;
  // Seeds a new generator on each call; the other overload lets a caller reuse a generator or fix
  // its seed.
  std::mt19937 random(seed());
  return ScrambleToken(plain, random);
}

// ---------------------------------------------------------------------------
// Lists

bool BuildLanguageBlock(const std::vector<LanguageSection>& sections, std::string& block, std::string& error) {
  // Both separators are forbidden in names, keys and values; keys also may not hold '=', which
  // splits a key from its value.
  const std::string separators{kLanguageBlockSeparator, kLanguageSectionSeparator};
  // The block opens with a block separator, and each section closes with one, so an empty list
  // gives a one-byte block.
  block.assign(1, kLanguageBlockSeparator);
  for (const LanguageSection& section : sections) {
    bool ok = CheckItem(section.name, separators, "a language name", error);
    if (ok && section.name.empty()) {
      error = "a language section has no name";
      ok = false;
    }
    // Each section is built apart and appended only when all of it passed; on failure the whole
    // block is cleared instead.
    std::string text{kLanguageSectionSeparator};
    text += section.name;
    text += kLanguageSectionSeparator;
    // The loop stops at the first bad pair, which leaves error set by that check.
    for (size_t i = 0; ok && i < section.values.size(); ++i) {
      const auto& [key, value] = section.values[i];
      ok = CheckItem(key, separators + "=", "the key", error) &&
           CheckItem(value, separators, "the value of " + key, error);
      if (ok && key.empty()) {
        error = "an empty key in language " + section.name;
        ok = false;
      }
      // Each pair ends with a section separator, so a section reads: separator, name, separator,
      // then key=value and a separator for each pair.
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
  // Items a and b give "|a|b|", and no items give "|".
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
  // The five items go in a fixed order; the token is scrambled with the given generator, and the
  // flag is written as 1 or 0.
  return BuildBarList({items.location, items.infoFile, items.agentExeName, ScrambleToken(items.token, random),
                       items.hideSetup ? "1" : "0"},
                      list, error);
}

bool BuildDownloadList(const DownloadListItems& items, std::mt19937& random, std::string& list,
                       std::string& error) {
  // Same shape as the update list, but with the token fourth and the size text last.
  return BuildBarList({items.location, items.fileName, items.alwaysDownload ? "1" : "0",
                       ScrambleToken(items.token, random), items.size},
                      list, error);
}

// ---------------------------------------------------------------------------
// Entries

std::string FileEntryPayload(std::string_view name, uint32_t dosTime, std::string_view data) {
  std::string payload;
  // An empty result means EntryHeaderText refused the name; a valid payload always holds at least
  // the NUL.
  if (!EntryHeaderText(name, dosTime, payload)) return "";
  payload += '\0';
  payload += data;
  return payload;
}

std::string EncodeStringEntry(std::string_view text) {
  return StringLengthWord(static_cast<int32_t>(text.size())) + std::string(text);
}

bool EncodeFileEntry(std::string_view payload, Compression compression, int level, std::string& entry,
                     bool& compressed) {
  entry.clear();
  compressed = false;
  // Payloads over INT32_MAX are refused before any compression is tried.
  if (payload.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (compression != Compression::Store) {
    // compressBound gives the worst case, so compress2 has room; afterwards bound holds the actual
    // size.
    uLongf bound = compressBound(static_cast<uLong>(payload.size()));
    std::string packed(bound, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(payload.data()),
                  static_cast<uLong>(payload.size()), level) != Z_OK)
      return false;
    packed.resize(bound);
    // Zlib always keeps the compressed form. Auto keeps it only when it is strictly smaller;
    // otherwise, like Store, it falls through to a stored entry (100 bytes that pack to 100 are
    // stored).
    if (compression == Compression::Zlib || packed.size() < payload.size()) {
      if (packed.size() > static_cast<size_t>(INT32_MAX)) return false;
      entry = EntryLengthWord(static_cast<int64_t>(packed.size()), true) + packed;
      compressed = true;
      return true;
    }
  }
  entry = EntryLengthWord(static_cast<int64_t>(payload.size()), false) + std::string(payload);
  return true;
}

void ComputeSpaceRequired(const std::vector<uint64_t>& fileSizes, uint32_t (&space)[9]) {
  for (int slot = 0; slot <= 8; ++slot) {
    // 256 shifted by max(slot, 1): slots 0 and 1 both use 512-byte clusters, and slot 8 uses
    // 65536.
    uint64_t cluster = uint64_t{256} << std::max(slot, 1);
    uint64_t total = 0;
    for (uint64_t size : fileSizes) {
      // Rounds up to whole clusters: 1000 bytes in 512-byte clusters take 1024, and 0 bytes take
      // 0.
      uint64_t rounded = (size / cluster + (size % cluster != 0)) * cluster;
      // Both each file and the running total saturate at UINT32_MAX instead of wrapping.
      total = std::min<uint64_t>(total + std::min<uint64_t>(rounded, UINT32_MAX), UINT32_MAX);
    }
    space[slot] = static_cast<uint32_t>(total);
  }
}

// ---------------------------------------------------------------------------
// PackDiskWriter

bool PackDiskWriter::Fail(std::string message) {
  error_ = std::move(message);
  // Closing makes every later call find the file closed and report this first error again.
  file_.Close();
  return false;
}

bool PackDiskWriter::Create(const std::string& path, std::string_view image) {
  path_ = path;
  error_.clear();
  position_ = 0;
  if (!file_.Open(path, BinFile::Mode::Create)) return Fail("cannot create " + path);
  std::string head(image);
  // The image counts as PE only if it starts with MZ and holds PE at kPeSignatureOffset; shorter
  // images are written unchanged.
  peImage_ = head.size() >= static_cast<size_t>(kPeSignatureOffset + 2) && head.compare(0, 2, "MZ") == 0 &&
             head.compare(static_cast<size_t>(kPeSignatureOffset), 2, "PE") == 0;
  // The eight pointer bytes are zeroed in the written copy; Finish fills them only for a signed
  // layout.
  if (peImage_) std::memset(head.data() + kEndPointerHighOffset, 0, 8);
  if (!head.empty() && file_.Write(head.data(), static_cast<int64_t>(head.size())) != static_cast<int64_t>(head.size()))
    return Fail("cannot write " + path);
  position_ = static_cast<int64_t>(head.size());
  return true;
}

bool PackDiskWriter::Patch(int64_t position, std::string_view bytes) {
  if (!file_.IsOpen()) return Fail(error_.empty() ? "the disk file is not open" : error_);
  // Only bytes already written may be patched; the seek back to position_ lets the next WriteEntry
  // append.
  if (position < 0 || position + static_cast<int64_t>(bytes.size()) > position_ || !file_.Seek(position) ||
      file_.Write(bytes.data(), static_cast<int64_t>(bytes.size())) != static_cast<int64_t>(bytes.size()) ||
      !file_.Seek(position_))
    return Fail("cannot write " + path_);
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
  // Only a PE image has the pointer slot that the signed layout fills.
  if (signedLayout && !peImage_) return Fail("a signed layout needs an executable image with \"PE\" at 0x100");
  trailer.TrailerSize = kTrailerSize;
  // The checksum is written as 0 here and patched once the file has been summed.
  trailer.Checksum = 0;
  int64_t trailerStart = position_;
  if (file_.Write(&trailer, kTrailerSize) != kTrailerSize) return Fail("cannot write " + path_);
  int64_t end = trailerStart + kTrailerSize;
  position_ = end;

  if (signedLayout) {
    // Pads the trailer end to a multiple of 8: an end of 1030 takes 2 zero bytes, and an end of
    // 1032 takes none.
    std::string after(static_cast<size_t>((kSignedLayoutAlignment - end % kSignedLayoutAlignment) % kSignedLayoutAlignment), '\0');
    after += trailingBytes;
    if (file_.Write(after.data(), static_cast<int64_t>(after.size())) != static_cast<int64_t>(after.size()))
      return Fail("cannot write " + path_);
    position_ += static_cast<int64_t>(after.size());
    unsigned char pointer[8];
    // The pointer holds the trailer end, not the file end, as a high word then a low word, each
    // little-endian.
    StoreLE32(pointer, static_cast<uint32_t>(static_cast<uint64_t>(end) >> 32));
    StoreLE32(pointer + 4, static_cast<uint32_t>(end));
    if (!file_.Seek(kEndPointerHighOffset) || file_.Write(pointer, 8) != 8) return Fail("cannot write " + path_);
  }
  // The file is closed before PackageChecksum reads it by path.
  file_.Close();

  // The checksum leaves the trailer out, so it can be written after summing.
  uint32_t sum = checksum ? PackageChecksum(path_, kTrailerSize) : kUncheckedChecksum;
  trailer.Checksum = sum;
  // A zero sum leaves the 0 already written, so there is no reopen.
  if (sum != 0) {
    unsigned char word[4];
    StoreLE32(word, sum);
    BinFile patch;
    // Reopened for update, so only the four checksum bytes change.
    if (!patch.Open(path_, BinFile::Mode::Update) ||
        !patch.Seek(trailerStart + static_cast<int64_t>(offsetof(TPackTrailer, Checksum))) || patch.Write(word, 4) != 4)
      return Fail("cannot write " + path_);
  }
  return true;
}

// ---------------------------------------------------------------------------
// PackageWriter

namespace {

// Files are read and deflated in pieces of this size.
constexpr int64_t kPieceSize = 256 * 1024;
// An entry whose payload fits this is encoded in one go, with the exact
// choice of Compression::Auto; a larger one is judged by its first piece.
constexpr int64_t kProbeSize = 256 * 1024;
// What deflate can make of n bytes after a flush: stored or fixed-code blocks
// never take twice the input, plus block headers and a sync marker.
int64_t DeflateBound(int64_t n) { return 2 * n + 256; }
// The end of a zlib stream after a flush: the last block, the bit buffer and
// the Adler-32 word.
constexpr int64_t kFinishReserve = 64;
// Near the end of a disk, pieces smaller than this are not worth taking: the
// entry ends and the file goes on in the next disk.
constexpr int64_t kMinPiece = 4096;
// No limit on a disk.
constexpr int64_t kUnlimited = INT64_MAX / 4;

// For example, a header of 20 bytes and a want of 100 need 4 + 20 + 100 = 124 bytes.
int64_t MinStoredRoom(int64_t headerSize, int64_t want) { return 4 + headerSize + std::min(want, kMinPiece); }
int64_t MinZlibRoom(int64_t headerSize, int64_t want) {
  // The 2 is the zlib stream header. For example, a header of 20 and a want of 4096 give 4 + 2 +
  // 296 + 64 + 8448 + 16 = 8830.
  return 4 + 2 + DeflateBound(headerSize) + kFinishReserve + DeflateBound(std::min(want, kMinPiece)) + 16;
}

class MemorySource : public ByteSource {
public:
  explicit MemorySource(std::string_view data) : data_(data) {}
  int64_t Read(void* buffer, int64_t count) override {
    // Returns fewer bytes near the end and 0 once data is used up, which Feed::Take treats as a
    // read failure.
    size_t n = std::min(static_cast<size_t>(count), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    return static_cast<int64_t>(n);
  }

private:
  std::string_view data_;
  size_t pos_ = 0;
};

class FileSource : public ByteSource {
public:
  explicit FileSource(BinFile& file) : file_(file) {}
  int64_t Read(void* buffer, int64_t count) override { return file_.Read(buffer, count); }

private:
  BinFile& file_;
};

// A deflate stream whose output goes to emit(data, size) as it is made.
class Deflater {
public:
  // out_ is a 64 KiB window reused on every deflate call; if init fails, ok_ stays false and the
  // destructor skips deflateEnd.
  explicit Deflater(int level) : out_(64 * 1024) { ok_ = deflateInit(&z_, level) == Z_OK; }
  ~Deflater() {
    if (ok_) deflateEnd(&z_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool Ok() const { return ok_; }

  // Takes all of the input; flush as for deflate. False on a zlib or emit error.
  template <typename Emit>
  bool Run(const char* input, size_t size, int flush, Emit&& emit) {
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input));
    z_.avail_in = static_cast<uInt>(size);
    for (;;) {
      z_.next_out = reinterpret_cast<Bytef*>(out_.data());
      z_.avail_out = static_cast<uInt>(out_.size());
      int rc = deflate(&z_, flush);
      // Only a stream error fails; a buffer error just means deflate could make no progress this
      // call.
      if (rc == Z_STREAM_ERROR) return false;
      size_t produced = out_.size() - z_.avail_out;
      if (produced > 0 && !emit(out_.data(), produced)) return false;
      // Z_FINISH returns at stream end; otherwise a call is done only when deflate left output
      // room and took all the input, since a full window may hide pending output.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (z_.avail_out != 0 && z_.avail_in == 0)) return true;
    }
  }

private:
  z_stream z_{};
  bool ok_ = false;
  std::vector<char> out_;
};

}  // namespace

// The bytes of the file being added, as its entries take them; bytes taken
// for a look ahead can be put back.
class PackageWriter::Feed {
public:
  explicit Feed(ByteSource& source) : source_(source) {}
  // Exactly count bytes, else false.
  bool Take(char* out, int64_t count) {
    // Put-back bytes are served first and the source fills the rest; a source read of 0 or less
    // before count bytes makes Take fail.
    int64_t fromCarry = std::min<int64_t>(count, static_cast<int64_t>(carry_.size() - carryPos_));
    std::memcpy(out, carry_.data() + carryPos_, static_cast<size_t>(fromCarry));
    carryPos_ += static_cast<size_t>(fromCarry);
    if (carryPos_ == carry_.size()) {
      carry_.clear();
      carryPos_ = 0;
    }
    for (int64_t done = fromCarry; done < count;) {
      int64_t n = source_.Read(out + done, count - done);
      if (n <= 0) return false;
      done += n;
    }
    return true;
  }
  // Puts bytes just taken back in front of the rest.
  void PutBack(std::string_view bytes) {
    // The bytes put back go in front of any carry not yet taken, which keeps the order.
    carry_ = std::string(bytes) + carry_.substr(carryPos_);
    carryPos_ = 0;
  }

private:
  ByteSource& source_;
  std::string carry_;
  size_t carryPos_ = 0;
};

PackageWriter::PackageWriter(std::string outPath, std::string image, PackageLayout layout)
    : outPath_(std::move(outPath)), image_(std::move(image)), layout_(std::move(layout)) {}

PackageWriter::~PackageWriter() = default;

bool PackageWriter::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool PackageWriter::Begin() {
  // All three string entries are checked against kMaxStringEntrySize before anything is written.
  for (const std::string* text : {&layout_.languageBlock, &layout_.updateList, &layout_.downloadList})
    if (static_cast<int64_t>(text->size()) > kMaxStringEntrySize)
      return Fail("a string entry (language block or list) is larger than " +
                  std::to_string(kMaxStringEntrySize / (1024 * 1024)) + " MiB, which readers take as damage");
  // The image size later becomes the 32-bit DataOffset of the trailer.
  if (image_.size() > UINT32_MAX) return Fail("the executable image is too large");
  std::string strings = EncodeStringEntry(layout_.languageBlock) + EncodeStringEntry(layout_.updateList);
  if (layout_.hasDownloadList) strings += EncodeStringEntry(layout_.downloadList);
  // Everything before the file entries on the first disk: the image and the string entries.
  const int64_t launcherPart = static_cast<int64_t>(image_.size() + strings.size());
  // A signed launcher file carries up to 7 bytes of padding and the bytes
  // that follow its package.
  const int64_t signedExtra =
      layout_.signedLayout ? kSignedLayoutAlignment - 1 + static_cast<int64_t>(layout_.trailingBytes.size()) : 0;

  // In a CD set the packed first disk goes to ".001", and outPath_ later gets the medium launcher.
  firstDiskPath_ = layout_.cdSet ? outPath_ + ".001" : outPath_;
  files_ = {outPath_};
  if (layout_.cdSet) files_.push_back(firstDiskPath_);
  disk1Budget_ = kUnlimited;
  if (layout_.diskSize > 0) {
    if (layout_.diskSize < kMinDiskSize)
      return Fail("the disk size " + std::to_string(layout_.diskSize) + " is below the smallest, " +
                  std::to_string(kMinDiskSize) + " bytes");
    // On a CD the launcher that the user starts shares the first medium.
    int64_t medium = layout_.cdSet ? launcherPart + kTrailerSize + signedExtra : 0;
    // For example, with a disk size of 10000000, no CD and no signing, disk1Budget_ stays 10000000
    // and must hold launcherPart and a trailer.
    disk1Budget_ = layout_.diskSize - medium - signedExtra;
    int64_t need = launcherPart + kTrailerSize + medium + signedExtra;
    if (disk1Budget_ < launcherPart + kTrailerSize)
      return Fail("the disk size " + std::to_string(layout_.diskSize) + " cannot hold the first disk: the launcher " +
                  "and its strings take " + std::to_string(need) + " bytes");
  }
  buffer_.resize(static_cast<size_t>(kPieceSize));

  // The first disk opens with the image followed by all the string entries.
  if (!disk_.Create(firstDiskPath_, image_) || !disk_.WriteEntry(strings)) return Fail(disk_.Error());
  // The agent copy that the extractor writes: the image, the string entries
  // and a trailer.
  agentCopySize_ = disk_.Position() + kTrailerSize;
  return true;
}

int64_t PackageWriter::RoomForEntry() {
  int64_t room = kUnlimited;
  if (layout_.diskSize > 0) {
    // The first disk uses its reduced budget and later disks the full size; room for a trailer is
    // always kept.
    int64_t budget = diskNumber_ == 1 ? disk1Budget_ : layout_.diskSize;
    room = budget - Current().Position() - kTrailerSize;
  }
  // Even without a disk limit, room is capped by the largest entry a length word allows, plus its
  // 4 bytes.
  return std::min(room, 4 + kMaxEntryBytes);
}

bool PackageWriter::NextDisk(int64_t roomNeeded, std::string_view name) {
  // Without a disk size there is no next disk, so an entry that does not fit is an error.
  if (layout_.diskSize <= 0) return Fail("an entry of " + std::string(name) + " does not fit");
  // Only disks after the first are closed here, with MoreDisks set; disk_ stays open until Finish
  // knows the total file count.
  if (diskNumber_ > 1) {
    TPackTrailer trailer = TrailerFor(0, entriesOnDisk_, kOptMoreDisks);
    if (!next_.Finish(trailer, layout_.checksum, false, "")) return Fail(next_.Error());
  }
  ++diskNumber_;
  std::string path = DiskFileName(firstDiskPath_, diskNumber_);
  next_ = PackDiskWriter();
  if (!next_.Create(path, "")) return Fail(next_.Error());
  files_.push_back(path);
  entriesOnDisk_ = 0;
  // If a fresh disk still cannot hold the minimal entry, the writer fails instead of opening disks
  // forever.
  if (RoomForEntry() < roomNeeded)
    return Fail("the disk size " + std::to_string(layout_.diskSize) + " is too small for an entry of " +
                std::string(name));
  return true;
}

bool PackageWriter::AddFile(std::string_view name, uint32_t dosTime, std::string_view data, Compression compression,
                            int level, bool* compressed) {
  MemorySource source(data);
  return AddFileFrom(name, dosTime, source, data.size(), compression, level, compressed);
}

bool PackageWriter::AddFileFromPath(std::string_view name, uint32_t dosTime, const std::string& path,
                                    Compression compression, int level, bool* compressed) {
  BinFile file(path, BinFile::Mode::Read);
  int64_t size = file.IsOpen() ? file.Size() : -1;
  if (size < 0) return Fail("cannot read " + path);
  FileSource source(file);
  if (AddFileFrom(name, dosTime, source, static_cast<uint64_t>(size), compression, level, compressed)) return true;
  // A read that fails midway, such as a file that shrank after Size, is reworded to name the path.
  if (error_.rfind("cannot read the data of ", 0) == 0) error_ = "cannot read " + path + " (did it change?)";
  return false;
}

bool PackageWriter::AddFileFrom(std::string_view name, uint32_t dosTime, ByteSource& source, uint64_t size,
                                Compression compression, int level, bool* compressed) {
  const std::string header = FileEntryPayload(name, dosTime, "");  // "|name|time|" and the NUL
  if (header.empty())
    return Fail("the name " + std::string(name) + " does not fit an entry header (it holds \"|\" or is longer than " +
                std::to_string(kMaxEntryHeaderSize / 1024) + " KiB)");
  const int64_t headerSize = static_cast<int64_t>(header.size());
  const std::string readError = "cannot read the data of " + std::string(name);
  Feed feed(source);
  uint64_t left = size;
  bool anyCompressed = false;
  // A file can span several entries and several disks; this counts the entries of the current
  // file.
  entriesOfLastFile_ = 0;
  for (;;) {
    // For example, 1 MiB left with an entrySize of 300 KiB gives entries of 300, 300, 300 and 124
    // KiB, unless a disk cuts them shorter.
    int64_t want = static_cast<int64_t>(std::min<uint64_t>(left, kUnlimited));
    if (layout_.entrySize > 0) want = std::min(want, layout_.entrySize);

    // Stored or zlib: an entry that fits the probe is encoded whole, exactly
    // as Compression says; a larger one is judged by its first piece.
    int64_t probeSize = std::min(want, kProbeSize);
    std::string payload = header;
    // The probe is read right after the header, so payload is exactly what a whole-entry encoding
    // would store.
    payload.resize(static_cast<size_t>(headerSize + probeSize));
    if (!feed.Take(payload.data() + headerSize, probeSize)) return Fail(readError);
    bool zlib = compression == Compression::Zlib;
    int64_t used = -1;
    // A probe that is the whole entry is encoded at once and written only if it fits; otherwise
    // used stays -1 and the entry is streamed.
    if (probeSize == want) {
      std::string entry;
      // zlib receives the encoder's actual choice, so Auto reports what was stored.
      if (!EncodeFileEntry(payload, compression, level, entry, zlib))
        return Fail("cannot encode " + std::string(name) + " (zlib failed)");
      if (static_cast<int64_t>(entry.size()) <= RoomForEntry()) {
        if (!Current().WriteEntry(entry)) return Fail(Current().Error());
        used = want;
      }
    } else if (compression == Compression::Auto) {
      uLongf bound = compressBound(static_cast<uLong>(payload.size()));
      std::string packed(bound, '\0');
      if (compress2(reinterpret_cast<Bytef*>(packed.data()), &bound, reinterpret_cast<const Bytef*>(payload.data()),
                    static_cast<uLong>(payload.size()), level) != Z_OK)
        return Fail("cannot encode " + std::string(name) + " (zlib failed)");
      // For a larger Auto entry, header plus probe decide for the whole entry: it is compressed
      // only if the probe shrinks.
      zlib = bound < payload.size();
    }

    if (used < 0) {
      // Streamed, and cut where the disk ends.
      feed.PutBack(std::string_view(payload).substr(static_cast<size_t>(headerSize)));
      int64_t needed = zlib ? MinZlibRoom(headerSize, want) : MinStoredRoom(headerSize, want);
      // With too little room for a useful start, a new disk is opened and the same bytes are tried
      // again from the loop's top.
      if (RoomForEntry() < needed) {
        if (!NextDisk(needed, name)) return false;
        continue;
      }
      bool ok = zlib ? WriteZlibEntry(header, feed, want, RoomForEntry(), level, used)
                     : WriteStoredEntry(header, feed, want, RoomForEntry(), used);
      if (!ok) return false;
    }
    // used may fall short of want when the disk filled, and the loop goes on with the rest in a
    // new entry.
    left -= static_cast<uint64_t>(used);
    anyCompressed = anyCompressed || zlib;
    ++entriesOfLastFile_;
    ++entriesOnDisk_;
    ++fileCount_;
    // The check comes after writing, so a file of size 0 still makes one entry holding only its
    // header.
    if (left == 0) break;
  }

  if (compressed) *compressed = anyCompressed;
  // Sizes are totalled by the name up to the first '*', so entries sharing that part count as one
  // extracted size for TrailerFor.
  extractedSizes_[std::string(name.substr(0, name.find('*')))] += size;
  return true;
}

bool PackageWriter::WriteStoredEntry(const std::string& header, Feed& feed, int64_t want, int64_t room,
                                     int64_t& used) {
  // The name for messages lies between the first two '|' of the header.
  const std::string readError = "cannot read the data of " + header.substr(1, header.find('|', 1) - 1);
  PackDiskWriter& disk = Current();
  int64_t headerSize = static_cast<int64_t>(header.size());
  // For example, a room of 5000 and a header of 30 leave at most 4966 data bytes.
  used = std::min(want, room - 4 - headerSize);
  // The length covers the header, its NUL and the data, and is fixed before any data is written.
  if (!disk.WriteEntry(EntryLengthWord(headerSize + used, false) + header)) return Fail(disk.Error());
  for (int64_t done = 0; done < used;) {
    int64_t piece = std::min(used - done, kPieceSize);
    if (!feed.Take(buffer_.data(), piece)) return Fail(readError);
    if (!disk.WriteEntry(std::string_view(buffer_.data(), static_cast<size_t>(piece)))) return Fail(disk.Error());
    done += piece;
  }
  return true;
}

// The stream is cut so that the entry fits room. Pieces go in without a
// flush while the worst case of everything fed since the last flush still
// fits; when it would not, a flush makes the bytes so far known, and the next
// piece is sized so that its own worst case fits. So a flush happens only
// near the limit, and the entry ends when no useful piece fits any more.
bool PackageWriter::WriteZlibEntry(const std::string& header, Feed& feed, int64_t want, int64_t room, int level,
                                   int64_t& used) {
  const std::string readError = "cannot read the data of " + header.substr(1, header.find('|', 1) - 1);
  PackDiskWriter& disk = Current();
  const int64_t start = disk.Position();
  const int64_t budget = room - 4;
  // A placeholder length word is written first and patched with the compressed size once the
  // stream ends.
  if (!disk.WriteEntry(EntryLengthWord(0, true))) return Fail(disk.Error());
  Deflater deflater(level);
  if (!deflater.Ok()) return Fail("zlib cannot start a stream at level " + std::to_string(level));
  int64_t made = 0;
  auto emit = [&](const char* data, size_t size) {
    made += static_cast<int64_t>(size);
    return disk.WriteEntry(std::string_view(data, size));
  };
  auto failed = [&]() { return Fail(disk.Error().empty() ? "zlib failed" : disk.Error()); };

  if (!deflater.Run(header.data(), header.size(), Z_NO_FLUSH, emit)) return failed();
  int64_t unflushed = static_cast<int64_t>(header.size());  // fed since the last flush
  used = 0;
  while (used < want) {
    int64_t piece = std::min(kPieceSize, want - used);
    // The worst case of all input since the last flush, plus what is already made and the finish
    // reserve, must fit the budget.
    if (made + DeflateBound(unflushed + piece) + kFinishReserve > budget) {
      // A sync flush pushes out all pending output, so made becomes exact and the unflushed worst
      // case drops to zero.
      if (unflushed > 0 && !deflater.Run(nullptr, 0, Z_SYNC_FLUSH, emit)) return failed();
      unflushed = 0;
      // Largest piece whose worst case still fits. For example, a budget of 100000 with 90000 made
      // gives (100000 - 90000 - 64 - 256) / 2 = 4840.
      int64_t cap = (budget - made - kFinishReserve - DeflateBound(0)) / 2;
      // The entry ends short when less than kMinPiece, or the rest of want if that is smaller,
      // would fit.
      if (cap < std::min(kMinPiece, want - used)) break;
      piece = std::min(piece, cap);
    }
    if (!feed.Take(buffer_.data(), piece)) return Fail(readError);
    if (!deflater.Run(buffer_.data(), static_cast<size_t>(piece), Z_NO_FLUSH, emit)) return failed();
    used += piece;
    unflushed += piece;
  }
  if (!deflater.Run(nullptr, 0, Z_FINISH, emit)) return failed();
  if (made > budget) return Fail("internal error: an entry outgrew its room");
  // Patch leaves the file position at the end, so later entries still append.
  if (!disk.Patch(start, EntryLengthWord(made, true))) return Fail(disk.Error());
  return true;
}

TPackTrailer PackageWriter::TrailerFor(uint32_t dataOffset, uint32_t fileCount, uint8_t options) const {
  std::vector<uint64_t> sizes;
  // Only the per-name totals and the agent copy are summed for space, so file order does not
  // matter.
  for (const auto& [name, size] : extractedSizes_) sizes.push_back(size);
  if (layout_.createAgent) sizes.push_back(static_cast<uint64_t>(agentCopySize_));

  TPackTrailer t{};
  t.Reserved0 = 1;
  // The version marks whether a download list follows the update list.
  t.Version = layout_.hasDownloadList ? kVersionWithDownloadList : 2;
  t.DataOffset = dataOffset;
  t.FileCount = fileCount;
  t.Magic = kPackMagic;
  uint32_t space[9];  // a packed field is never bound to a reference
  ComputeSpaceRequired(sizes, space);
  for (int i = 0; i <= 8; ++i) t.SpaceRequired[i] = space[i];
  t.Reserved64 = 1;
  // The writer alone decides MoreDisks; a CD set's disks are not launchers
  // to start from the medium.
  uint8_t base = layout_.options & ~kOptMoreDisks;
  if (layout_.cdSet) base &= ~kOptSpanCd;
  // The caller's options are ORed in after the layout's MoreDisks bit, and its SpanCd bit for a CD
  // set, were cleared.
  t.Options = base | options;
  t.WebInstaller = layout_.webInstaller;
  t.ConfirmDownload = layout_.confirmDownload;
  t.CreateAgent = layout_.createAgent;
  t.IsAgent = layout_.isAgent;
  t.TrailerSize = kTrailerSize;
  return t;
}

// The launcher on a CD set's first medium: the image and the strings, and a
// trailer with SpanCd that describes the whole set (file count, space).
bool PackageWriter::WriteMediumLauncher(TPackTrailer& trailer) {
  PackDiskWriter medium;
  std::string strings = EncodeStringEntry(layout_.languageBlock) + EncodeStringEntry(layout_.updateList);
  if (layout_.hasDownloadList) strings += EncodeStringEntry(layout_.downloadList);
  // Like the first disk, DataOffset is the image size; the count covers the whole set, and only
  // this trailer sets SpanCd.
  trailer = TrailerFor(static_cast<uint32_t>(image_.size()), fileCount_, 0);
  trailer.Options |= kOptSpanCd;
  if (!medium.Create(outPath_, image_) || !medium.WriteEntry(strings) ||
      !medium.Finish(trailer, layout_.checksum, layout_.signedLayout, layout_.trailingBytes))
    return Fail(medium.Error());
  return true;
}

bool PackageWriter::Finish() {
  // The last disk closes without MoreDisks, which marks the end of the set.
  if (diskNumber_ > 1) {
    TPackTrailer last = TrailerFor(0, entriesOnDisk_, 0);
    if (!next_.Finish(last, layout_.checksum, false, "")) return Fail(next_.Error());
  }
  TPackTrailer first =
      TrailerFor(static_cast<uint32_t>(image_.size()), fileCount_, diskNumber_ > 1 ? kOptMoreDisks : 0);
  if (!disk_.Finish(first, layout_.checksum, layout_.signedLayout, layout_.trailingBytes)) return Fail(disk_.Error());
  // trailer_ keeps the first disk's trailer; in a CD set it is replaced by the medium launcher's.
  trailer_ = first;
  if (layout_.cdSet && !WriteMediumLauncher(trailer_)) return false;
  return true;
}

}  // namespace vk
