/*
 * Encodes and checks the package's file entries. EntryLengthWord and DecodeEntryLength convert the
 * signed 32-bit little-endian length, whose sign marks compression. EntryHeaderText and
 * ParseEntryHeader write and read the "|name|date|" header, with the run marker splitting the name
 * from its parameters. CheckEntryName refuses names that Windows would not store as a plain
 * relative file, and EntryNameFaultText gives the message for each fault listed in its switch.
 */
#include "package/PackFormatEntry.h"

#include "system/VSUB.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

// Superscript one, two and three in the ANSI code pages of the West: Windows
// takes COM¹ and LPT² as devices too.
constexpr std::string_view kSuperscriptDigits = "\xB9\xB2\xB3";

// A Windows device name, with or without an extension: in any folder it opens
// the device, not a file.
bool IsDeviceName(std::string_view part) {
  // Only the part before the first dot counts, with trailing blanks dropped, so "nul .txt" gives
  // "NUL".
  std::string base = UpperCase(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL" || base == "CONIN$" || base == "CONOUT$")
    return true;
  if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
  char digit = base[3];
  // COM0 and LPT0 are refused as well.
  return (digit >= '0' && digit <= '9') || kSuperscriptDigits.find(digit) != std::string_view::npos;
}

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string EntryLengthWord(int64_t size, bool compressed) {
  // Compressed sizes are stored as they are and stored ones negated: 100 stored gives -100,
  // written as 9C FF FF FF.
  auto n = static_cast<uint32_t>(compressed ? static_cast<int32_t>(size) : -static_cast<int32_t>(size));
  const char bytes[4] = {static_cast<char>(n), static_cast<char>(n >> 8), static_cast<char>(n >> 16),
                         static_cast<char>(n >> 24)};
  return std::string(bytes, 4);
}

EntryLength DecodeEntryLength(const unsigned char (&word)[4]) {
  auto n = static_cast<int32_t>(static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                                static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24);
  // The negation is done in 64 bits, so INT32_MIN gives 2147483648; zero reads as size 0, not
  // compressed.
  return {n < 0 ? -static_cast<int64_t>(n) : n, n > 0};
}

std::string EntryHeader::NameItem() const { return run ? path + kRunMarker + params : path; }

bool EntryHeaderText(std::string_view nameItem, uint32_t dosTime, std::string& header) {
  // A bar or a NUL in the name would break the list, so such names are refused; the two-character
  // view includes the NUL.
  if (nameItem.find_first_of(std::string_view("|\0", 2)) != std::string_view::npos) return false;
  header.clear();
  header += kEntryHeaderSeparator;
  header += nameItem;
  header += kEntryHeaderSeparator;
  header += std::to_string(dosTime);
  header += kEntryHeaderSeparator;
  // false also when the header is too long, though header still holds the text.
  return header.size() <= kMaxEntryHeaderSize;
}

std::string ParseEntryHeader(std::string_view text, EntryHeader& header) {
  header = EntryHeader{};
  if (text.empty()) return "an entry without a header";
  if (text.size() < 2 || text.front() != kEntryHeaderSeparator || text.back() != kEntryHeaderSeparator)
    return "an entry header that is not a |name|date| list";
  std::string name = SUB::Item(text, 0, "");
  if (name.empty()) return "an entry header without a name";
  size_t marker = name.find(kRunMarker);
  header.run = marker != std::string::npos;
  if (header.run) {
    header.params = name.substr(marker + 1);
    name.resize(marker);
  }
  header.path = std::move(name);
  // 0 is passed as DecimalToInt64's fallback, and the result is cut to 32 bits.
  header.dosTime = static_cast<uint32_t>(DecimalToInt64(SUB::Item(text, 1, ""), 0));
  return "";
}

EntryNameFault CheckEntryName(std::string_view name) {
  if (name.empty()) return EntryNameFault::Empty;
  if (IsPathSeparator(name.front())) return EntryNameFault::Absolute;
  for (char c : name) {
    // Only bytes below 0x20 count; bytes from 0x80 up pass.
    if (static_cast<unsigned char>(c) < 0x20) return EntryNameFault::ControlByte;
    if (c == ':') return EntryNameFault::Colon;
    if (std::string_view("<>\"|?*").find(c) != std::string_view::npos) return EntryNameFault::ReservedChar;
  }
  // start may equal the size, so a trailing separator yields an empty last part: "a\" gives "a"
  // and "", which is EmptyPart.
  for (size_t start = 0; start <= name.size();) {
    size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    std::string_view part = name.substr(start, end - start);
    if (part.empty()) return EntryNameFault::EmptyPart;
    if (part.back() == '.' || part.back() == ' ') return EntryNameFault::DotOrBlankEnd;
    if (IsDeviceName(part)) return EntryNameFault::DeviceName;
    start = end + 1;
  }
  return EntryNameFault::None;
}

const char* EntryNameFaultText(EntryNameFault fault) {
  switch (fault) {
    case EntryNameFault::None: return "";
    case EntryNameFault::Empty: return "the name is empty";
    case EntryNameFault::Absolute: return "it starts with a separator";
    case EntryNameFault::Colon: return "it holds a colon (a drive or a stream)";
    case EntryNameFault::ControlByte: return "it holds a control byte";
    case EntryNameFault::ReservedChar: return "it holds one of < > \" | ? *";
    case EntryNameFault::EmptyPart: return "it has an empty part (two separators in a row, or one at the end)";
    case EntryNameFault::DotOrBlankEnd: return "a part of it ends in a dot or a blank, which Windows drops";
    case EntryNameFault::DeviceName: return "a part of it is a device name (CON, NUL, COM1, LPT1, ...)";
  }
  return "";
}

}  // namespace vk
