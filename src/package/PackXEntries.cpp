/*
 * Walks the file entries of one package file, from its first file entry to its trailer, and raises
 * EZLibError with a damage reason when the bytes cannot be taken in full. FileEntrySpan finds that
 * span from the trailer. TEntryReader reads each length word and streams the payload in bounded
 * pieces, inflating zlib entries on the way. A Splitter gathers the header up to its NUL, parses
 * it, and hands the rest to the sink between Begin and End.
 */
#include "package/PackXEntries.h"

#include <cstring>

#include "package/PackX.h"

namespace vk {

namespace {
constexpr std::string_view kDamagedPrefix = "damaged package: ";
}  // namespace

// Every damage reason starts with kDamagedPrefix so that ReadErrorText can recognise it and strip
// it again.
void RaiseDamagedPackage(const std::string& why) { throw EZLibError(std::string(kDamagedPrefix) + why); }

std::string ReadErrorText(const EZLibError& error) {
  std::string what = error.what();
  // A nonzero code marks an error from zlib itself, such as the -5 that Next throws for a stream
  // that stops short; its text is wrapped, not stripped.
  if (error.Code() != 0) return "corrupt compressed data (zlib: " + what + ")";
  if (what.compare(0, kDamagedPrefix.size(), kDamagedPrefix) == 0) what.erase(0, kDamagedPrefix.size());
  return what;
}

EntrySpan FileEntrySpan(BinFile& file, bool firstDisk) {
  TrailerPlace place;
  TPackTrailer trailer{};
  // place.start, where the trailer begins, ends the span on every disk.
  if (!FindTrailer(file, place) || !LocateTrailer(file, trailer)) RaiseDamagedPackage("the trailer cannot be read");
  if (!firstDisk) {
    if (!KnownVersion(trailer.Version)) RaiseDamagedPackage("unknown Version " + std::to_string(trailer.Version));
    // A later disk has no string entries, so its file entries begin at DataOffset, which must lie
    // at or before the trailer.
    if (trailer.DataOffset > place.start) RaiseDamagedPackage("DataOffset points past the trailer");
    return {trailer.DataOffset, place.start};
  }
  std::string strings[3];
  int64_t first = 0;
  // first receives the offset just past the checked string entries; a nonempty result is the
  // damage reason.
  std::string damage = ReadStringEntries(file, place, trailer, strings, first);
  if (!damage.empty()) RaiseDamagedPackage(damage);
  return {first, place.start};
}

// Splits a payload as it arrives: the header up to the first NUL, then the
// file's bytes.
class TEntryReader::Splitter {
public:
  Splitter(const TEntryReader& reader, FileEntry& entry, EntrySink& sink)
      : reader_(reader), entry_(entry), sink_(sink) {}

  // Header bytes are gathered across calls until a NUL arrives, so a header cut between two pieces
  // still parses as one.
  void Take(const char* data, size_t size) {
    if (!headerDone_) {
      const char* nul = static_cast<const char*>(std::memchr(data, '\0', size));
      size_t part = nul ? static_cast<size_t>(nul - data) : size;
      // The limit is checked before appending, so header_ never grows past kMaxEntryHeaderSize.
      if (header_.size() + part > kMaxEntryHeaderSize) reader_.Damaged("an entry header longer than the limit");
      header_.append(data, part);
      if (!nul) return;
      if (std::string fault = ParseEntryHeader(header_, entry_.header); !fault.empty()) reader_.Damaged(fault);
      headerDone_ = true;
      entry_.headerSize = static_cast<int64_t>(header_.size());
      sink_.Begin(entry_);
      // Skips the header and its NUL. For example, a 10-byte piece with the NUL at index 3 leaves
      // 6 data bytes.
      data += part + 1;
      size -= part + 1;
    }
    entry_.dataSize += static_cast<int64_t>(size);
    if (size > 0) sink_.Data(data, size);
  }

  bool HeaderDone() const { return headerDone_; }

  void Finish() {
    if (!headerDone_)
      reader_.Damaged(header_.empty() ? "an entry without a header" : "an entry header without its end");
    sink_.End(entry_);
  }

private:
  const TEntryReader& reader_;
  FileEntry& entry_;
  EntrySink& sink_;
  std::string header_;
  bool headerDone_ = false;
};

TEntryReader::TEntryReader(BinFile& file, EntrySpan span, ReadHooks& hooks)
    : file_(file), span_(span), hooks_(hooks), pos_(span.first) {
  // The span must not be inverted, and its start must be reachable; pos_ then follows the file
  // position.
  if (span_.first > span_.end || !file_.Seek(span_.first)) RaiseDamagedPackage("the file entries cannot be reached");
}

void TEntryReader::Damaged(const std::string& why) const {
  RaiseDamagedPackage(why + " (entry at offset " + std::to_string(entryOffset_) + ")");
}

void TEntryReader::ReadExact(void* buffer, int64_t count) {
  // No read may pass span_.end, so an entry can never take trailer bytes.
  if (count < 0 || pos_ + count > span_.end) Damaged("an entry runs past the package end");
  if (file_.Read(buffer, count) != count) Damaged("the file ends inside an entry");
  pos_ += count;
  hooks_.BytesRead(count);
}

void TEntryReader::Skip(int64_t count) {
  if (count < 0 || pos_ + count > span_.end) Damaged("an entry runs past the package end");
  if (!file_.Seek(pos_ + count)) Damaged("the file ends inside an entry");
  pos_ += count;
  hooks_.BytesRead(count);
}

template <typename Take>
void TEntryReader::Stream(int64_t count, Take&& take) {
  while (count > 0) {
    size_t piece = static_cast<size_t>(count < static_cast<int64_t>(kPieceSize) ? count : kPieceSize);
    ReadExact(buffer_.data(), static_cast<int64_t>(piece));
    count -= static_cast<int64_t>(piece);
    // When take refuses, the rest of count is skipped, so pos_ still ends at the entry's end.
    if (!take(buffer_.data(), piece)) {
      Skip(count);
      return;
    }
    hooks_.Pump();
  }
}

bool TEntryReader::Next(EntrySink& sink) {
  // The walk ends only when pos_ lands exactly on span_.end.
  if (pos_ == span_.end) return false;
  hooks_.Pump();
  entryOffset_ = pos_;
  // Fewer than 4 bytes cannot hold a length word.
  if (span_.end - pos_ < 4) Damaged("stray bytes before the trailer");
  unsigned char word[4];
  ReadExact(word, 4);
  EntryLength length = DecodeEntryLength(word);
  if (length.size > span_.end - pos_) Damaged("an entry runs past the package end");

  FileEntry entry;
  entry.offset = entryOffset_;
  entry.storedSize = length.size;
  entry.compressed = length.compressed;
  Splitter splitter(*this, entry, sink);
  if (length.compressed) {
    // One inflater serves every entry, so it is reset before each stream.
    inflater_.Reset();
    Stream(length.size, [&](const char* data, size_t size) {
      inflater_.Feed(data, size, [&](const char* out, size_t produced) { splitter.Take(out, produced); });
      return true;
    });
    if (!inflater_.Ended()) throw EZLibError(-5);  // the stream stops short
  } else {
    // A sink that does not want the data has it counted once the header is read.
    int64_t left = length.size;
    Stream(length.size, [&](const char* data, size_t size) {
      splitter.Take(data, size);
      left -= static_cast<int64_t>(size);
      // left already excludes this piece, whose data part Take counted, so adding it gives the
      // full size without reading the rest.
      if (sink.WantsData() || !splitter.HeaderDone()) return true;
      entry.dataSize += left;
      return false;
    });
  }
  splitter.Finish();
  return true;
}

}  // namespace vk
