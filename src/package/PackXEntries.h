// Reading the file entries of a package file: the one walk that the extractor
// and the lister share, so that they never disagree on what a package holds.
// Entries fill the span from the first file entry to the trailer exactly;
// each is read in bounded pieces (a zlib entry is inflated as it is read),
// split into its header and its data, and handed to a sink. Whatever the
// walk cannot take in full (a length past the trailer, stray bytes before it,
// an entry without a header, a header past its limit, a zlib stream that is
// corrupt or stops short) raises EZLibError: the package is damaged.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "package/PackFormatEntry.h"
#include "package/ZLibOpen.h"
#include "system/BinFile.h"

namespace vk {

// What a long read needs from its caller.
class ReadHooks {
public:
  virtual ~ReadHooks() = default;
  // Keeps the caller's windows alive: before every entry and after every piece.
  virtual void Pump() {}
  // Package bytes read (or passed over) since the last call.
  virtual void BytesRead(int64_t /*count*/) {}
};

struct FileEntry {
  int64_t offset = 0;      // of the length word
  int64_t storedSize = 0;  // bytes after the length word
  bool compressed = false;
  EntryHeader header;
  int64_t headerSize = 0;  // bytes of the header text, before its NUL
  int64_t dataSize = 0;    // the file's bytes so far; all of them at End
};

// Receives the entries of a walk.
class EntrySink {
public:
  virtual ~EntrySink() = default;
  virtual void Begin(const FileEntry& entry) = 0;  // the header is read
  virtual void Data(const char* data, size_t size) = 0;
  virtual void End(const FileEntry& entry) = 0;    // the payload is complete
  // False: the data of stored entries is passed over, only counted.
  virtual bool WantsData() const { return true; }
};

// Where the file entries of one package file lie: from the first file entry
// to the start of the trailer.
struct EntrySpan {
  int64_t first = 0;
  int64_t end = 0;
};
// The span of an open package file whose Magic matched. On a first disk the
// string entries come first: they are read and checked as TGFileInfo reads
// them, and the file entries follow; on a later disk they start at
// DataOffset. Raises EZLibError when the trailer or the string entries are
// damaged.
EntrySpan FileEntrySpan(BinFile& file, bool firstDisk);

class TEntryReader {
public:
  static constexpr size_t kPieceSize = 256 * 1024;

  TEntryReader(BinFile& file, EntrySpan span, ReadHooks& hooks);
  // Reads the next entry into sink; false when the span is done.
  bool Next(EntrySink& sink);
  // The entry being read (or the last one), for messages.
  int64_t EntryOffset() const { return entryOffset_; }

private:
  class Splitter;
  [[noreturn]] void Damaged(const std::string& why) const;
  void ReadExact(void* buffer, int64_t count);
  void Skip(int64_t count);
  template <typename Take>
  void Stream(int64_t count, Take&& take);

  BinFile& file_;
  EntrySpan span_;
  ReadHooks& hooks_;
  int64_t pos_;
  int64_t entryOffset_ = 0;
  std::vector<char> buffer_ = std::vector<char>(kPieceSize);
  TInflater inflater_;
};

// Raises the error of a damaged package: "damaged package: " + why.
[[noreturn]] void RaiseDamagedPackage(const std::string& why);
// What an error of the walk says, for a message: the reason of a damaged
// package, or "corrupt compressed data (zlib: data error)".
std::string ReadErrorText(const EZLibError& error);

}  // namespace vk
