// The package appended to the launcher: one definition of its layout, compiled
// into both the reader (the launcher) and the writer (vorkit-pack), so that
// the two cannot drift apart. All integers are little-endian.
//
//   0 .. DataOffset-1      the launcher's executable image
//   0xF8 .. 0xFF           package end pointer E (high word first); 0: the
//                          package ends at the physical end of the file
//   DataOffset ..          string entries, then file entries: each a signed
//                          32-bit length n and |n| bytes (string entries:
//                          n >= 0 stored; file entries: PackFormatEntry.h)
//   E-74 .. E-1            the trailer below
//   E .. end               optional: padding and the code-signing certificate
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

namespace vk {

// Packed: TrailerSize lies at offset 70, off its natural alignment. Read and
// assign the fields by value; never bind a reference or pointer to one.
#pragma pack(push, 1)
struct TPackTrailer {
  uint8_t Reserved0;          // written as 1
  uint8_t Version;            // string entries before the file entries: 2 or 3 (0 reads as 2)
  uint16_t Reserved2;
  uint32_t DataOffset;        // first entry of this file
  uint32_t FileCount;         // file entries (progress range on the first disk)
  uint32_t Magic;             // kPackMagic
  uint32_t Checksum;          // PackageChecksum, or kUncheckedChecksum
  uint8_t Reserved20[8];
  uint32_t SpaceRequired[9];  // [0]: clusters < 512 bytes; [i]: clusters >= 256 << i
  uint8_t Reserved64;
  uint8_t Options;            // kOpt* bits
  uint8_t WebInstaller;
  uint8_t ConfirmDownload;
  uint8_t CreateAgent;
  uint8_t IsAgent;
  int32_t TrailerSize;        // kTrailerSize; the last four bytes of every package
};
#pragma pack(pop)

// The trailer is copied to and from disk as it lies in memory.
static_assert(std::endian::native == std::endian::little, "the package is little-endian");

constexpr int32_t kTrailerSize = 74;
static_assert(sizeof(TPackTrailer) == kTrailerSize, "the trailer is 74 bytes on disk");
static_assert(offsetof(TPackTrailer, DataOffset) == 4);
static_assert(offsetof(TPackTrailer, Magic) == 12);
static_assert(offsetof(TPackTrailer, SpaceRequired) == 28);
static_assert(offsetof(TPackTrailer, Options) == 65);
static_assert(offsetof(TPackTrailer, IsAgent) == 69);
static_assert(offsetof(TPackTrailer, TrailerSize) == 70);

constexpr uint32_t kPackMagic = 0x4A3B2C1D;
constexpr uint32_t kUncheckedChecksum = 1234;
// Files above this size are never summed: their checksum is kUncheckedChecksum.
constexpr int64_t kChecksumMaxFileSize = 51200;

// Package end pointer inside the DOS stub area.
constexpr int64_t kEndPointerHighOffset = 0xF8;
constexpr int64_t kEndPointerLowOffset = 0xFC;
// The PE signature is expected at exactly this offset; e_lfanew is not read.
constexpr int64_t kPeSignatureOffset = 0x100;

// Options bits.
constexpr uint8_t kOptConfirmExtract = 1 << 0;
constexpr uint8_t kOptMoreDisks = 1 << 1;
constexpr uint8_t kOptSpanCd = 1 << 2;
constexpr uint8_t kOptShowWindowWhileExtracting = 1 << 3;
constexpr uint8_t kOptAgentLog = 1 << 4;

// String entries: separators of the language block and of a language section.
constexpr char kLanguageBlockSeparator = '\x02';
constexpr char kLanguageSectionSeparator = '\x01';

// Version of a package that carries a download list; 2 is the one without.
constexpr uint8_t kVersionWithDownloadList = 3;

// Real string entries are a few kilobytes; a longer one is a damaged package,
// never an allocation that a 32-bit process cannot make.
constexpr int64_t kMaxStringEntrySize = 4 * 1024 * 1024;

}  // namespace vk
