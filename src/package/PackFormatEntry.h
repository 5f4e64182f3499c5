// One file entry of the package, as the writer makes it and every reader
// takes it (the extractor, the lister, the packer's checks):
//
//   n          signed 32-bit length: n > 0 a zlib stream of n bytes, n < 0
//              |n| stored bytes
//   payload    the header |name|date|, one NUL, the file's bytes
//
// The header's name item may carry the run marker: "Engine.exe*" marks the
// program started after extraction, and the text after the "*" holds its
// parameters. The date item is the decimal text of a DOS date-time.
//
// Entry names follow one rule, here too: what Windows cannot create as the
// file the name says, or what would land outside the extraction folder, is
// refused by the packer when it builds and by the extractor when it reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

constexpr char kEntryHeaderSeparator = '|';
constexpr char kRunMarker = '*';
// A header is a name and a date; a payload whose first NUL lies further in
// has no header the reader can take, and the package is damaged.
constexpr size_t kMaxEntryHeaderSize = 32 * 1024;
// The most bytes one entry holds: its length is a signed 32-bit word.
constexpr int64_t kMaxEntryBytes = INT32_MAX;

// The length word of an entry of size stored bytes.
std::string EntryLengthWord(int64_t size, bool compressed);
struct EntryLength {
  int64_t size = 0;         // bytes that follow the word
  bool compressed = false;  // a zlib stream
};
EntryLength DecodeEntryLength(const unsigned char (&word)[4]);

// The fields of an entry header.
struct EntryHeader {
  std::string path;    // the file name relative to the extraction folder
  bool run = false;    // the name carried the run marker
  std::string params;  // the text after the run marker
  uint32_t dosTime = 0;

  // The name item as stored: path, and "*" and params when run is set.
  std::string NameItem() const;
};

// "|nameItem|dosTime|" (without the NUL that ends it in a payload). False when
// the header would exceed kMaxEntryHeaderSize or the name item holds a byte
// the list cannot carry ("|" or NUL).
bool EntryHeaderText(std::string_view nameItem, uint32_t dosTime, std::string& header);

// Reads the header text before a payload's NUL. Returns why the reader cannot
// take it ("" when it can): an empty header, one that is not a "|" list, one
// without a name. A date that is not a number reads as 0.
std::string ParseEntryHeader(std::string_view text, EntryHeader& header);

// Why an entry name (run marker and parameters cut off) is refused; None when
// it is a plain relative path that Windows creates as written.
enum class EntryNameFault {
  None,
  Empty,
  Absolute,        // starts with a separator
  Colon,           // a drive or an alternate stream
  ControlByte,     // a byte below 0x20
  ReservedChar,    // < > " | ? *
  EmptyPart,       // two separators in a row, or one at the end
  DotOrBlankEnd,   // a part ending in "." or " ": Windows drops those, and ".." climbs out
  DeviceName,      // CON, NUL, COM1, LPT¹, CONIN$, ... with any extension
};
EntryNameFault CheckEntryName(std::string_view name);
// A short text for messages: "a part of it ends in a dot or a blank", ...
const char* EntryNameFaultText(EntryNameFault fault);
inline bool IsSafeEntryName(std::string_view name) { return CheckEntryName(name) == EntryNameFault::None; }

}  // namespace vk
