// The package reader and the packer's entry listing over arbitrary files. Half
// the inputs are files as they come; the other half are packages laid out from
// the input, with lengths, offsets, trailer sizes and end pointers that are
// honest or hostile, so the reader is driven deep into its checks.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "PackList.h"
#include "package/PackFormat.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/SLangId.h"

namespace {

using namespace vk;

// Writes the word as four bytes, low byte first. For example, 0x01020304 is written as 04 03 02
// 01.
std::string Le32(uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  return std::string(b, 4);
}

// A length word: the honest one, or anything.
uint32_t LengthWord(FuzzedDataProvider& in, int64_t honest) {
  // The honest value is cast to 32 bits, so a negative one wraps. For a 300-byte stored payload,
  // -300 becomes 0xFFFFFED4.
  return in.ConsumeBool() ? static_cast<uint32_t>(honest) : in.ConsumeIntegral<uint32_t>();
}

std::string LaidOutPackage(FuzzedDataProvider& in) {
  std::string image;
  if (in.ConsumeBool()) {
    // The image is 0x102 to 0x302 zero bytes, so the two-byte write at 0x100 always fits.
    image.assign(0x102 + in.ConsumeIntegralInRange<size_t>(0, 0x200), '\0');
    image.replace(0, 2, "MZ");
    // The signature at 0x100 is either "PE" or a wrong one.
    image.replace(0x100, 2, in.ConsumeBool() ? "PE" : "XE");
  }
  std::string body;
  // Up to four strings, each preceded by its length word.
  int strings = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < strings; ++i) {
    std::string s = in.ConsumeRandomLengthString(300);
    body += Le32(LengthWord(in, static_cast<int64_t>(s.size()))) + s;
  }
  int files = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < files; ++i) {
    // A payload is "|" fields followed by a NUL and then the data.
    std::string payload = "|" + in.ConsumeRandomLengthString(40) + "|" + std::to_string(in.ConsumeIntegral<uint32_t>()) +
                          "|" + std::string(1, '\0') + in.ConsumeRandomLengthString(300);
    if (in.ConsumeBool()) {
      // compressBound gives room for the worst case; after compress2, size holds the bytes
      // actually written, and the buffer is trimmed to that.
      uLongf size = compressBound(static_cast<uLong>(payload.size()));
      std::string packed(size, '\0');
      compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(payload.data()),
                static_cast<uLong>(payload.size()), 6);
      packed.resize(size);
      // One flipped byte yields compressed data that is damaged.
      if (in.ConsumeBool() && !packed.empty()) packed[in.ConsumeIntegralInRange<size_t>(0, packed.size() - 1)] ^= 0x5A;
      body += Le32(LengthWord(in, static_cast<int64_t>(packed.size()))) + packed;
    } else {
      // For uncompressed payloads the honest length word is the negated size.
      body += Le32(LengthWord(in, -static_cast<int64_t>(payload.size()))) + payload;
    }
  }
  TPackTrailer t{};
  t.Reserved0 = 1;
  t.Version = in.ConsumeIntegralInRange<uint8_t>(0, 4);
  t.DataOffset = static_cast<uint32_t>(in.ConsumeBool() ? image.size() : in.ConsumeIntegral<uint32_t>());
  t.FileCount = static_cast<uint32_t>(files);
  // The range 0 to 7 gives a nonzero value seven times in eight, so the real magic is used in most
  // runs.
  t.Magic = in.ConsumeIntegralInRange(0, 7) ? kPackMagic : in.ConsumeIntegral<uint32_t>();
  t.Checksum = in.ConsumeIntegral<uint32_t>();
  for (int i = 0; i <= 8; ++i) t.SpaceRequired[i] = in.ConsumeIntegral<uint32_t>();
  t.Options = in.ConsumeIntegral<uint8_t>();
  t.WebInstaller = in.ConsumeIntegral<uint8_t>();
  t.IsAgent = in.ConsumeIntegral<uint8_t>();
  // The struct is copied without its last four bytes. The length word appended below takes their
  // place.
  std::string trailer(reinterpret_cast<const char*>(&t), sizeof t - 4);
  trailer += in.ConsumeBool() ? "" : in.ConsumeRandomLengthString(20);  // a stored size above 74
  // The honest value counts the trailer so far plus the four bytes of this word.
  trailer += Le32(LengthWord(in, static_cast<int64_t>(trailer.size()) + 4));

  std::string file = image + body + trailer;
  uint64_t end = file.size();
  std::string after = in.ConsumeRandomLengthString(64);
  if (image.size() >= 0x102) {
    // The end pointer is the package end (before the trailing bytes), zero, or anything.
    uint64_t pointer = in.ConsumeBool() ? (in.ConsumeBool() ? end : 0) : in.ConsumeIntegral<uint64_t>();
    // The pointer is stored as a high word at 0xF8 and a low word at 0xFC, each little-endian.
    file.replace(0xF8, 4, Le32(static_cast<uint32_t>(pointer >> 32)));
    file.replace(0xFC, 4, Le32(static_cast<uint32_t>(pointer)));
  }
  // The trailing bytes mean the package need not end where the file does.
  return file + after;
}

const std::string& TempPath() {
  // The process id keeps parallel fuzzing processes off each other's files.
  static const std::string path =
      (std::filesystem::temp_directory_path() / ("vk-fuzz-package-" + std::to_string(getpid()))).string();
  return path;
}

void CheckReader(const std::string& path, int64_t fileSize) {
  TGFileInfo info(path);
  const TPackTrailer& t = info.Trailer;
  // Whatever the file says, the stored trailer size stays within the known maximum, and the blocks
  // read stay within the file's size.
  VK_FUZZ_CHECK(t.TrailerSize <= kTrailerSize);
  VK_FUZZ_CHECK(static_cast<int64_t>(info.LanguageBlock.size() + info.UpdateList.size() + info.DownloadList.size()) <=
                fileSize);
  if (info.HasMagic() && !info.Damaged() && t.Version >= 2) VK_FUZZ_CHECK(t.DataOffset <= fileSize);
  // A damaged package yields no blocks.
  if (info.Damaged()) VK_FUZZ_CHECK(info.LanguageBlock.empty() && info.UpdateList.empty() && info.DownloadList.empty());
  if (t.Version < kVersionWithDownloadList) VK_FUZZ_CHECK(info.DownloadList.empty());

  TPackTrailer again{};
  // Locating the trailer again must find the same one the reader used.
  if (LocateTrailer(path, again)) {
    VK_FUZZ_CHECK(again.Magic == t.Magic && again.TrailerSize == t.TrailerSize && again.Version == t.Version);
  }
  PackageChecksum(path, t.TrailerSize);

  // This covers cluster sizes from 256 up to 65536, that is 256 shifted by 0 to 8.
  for (int i = 0; i <= 8; ++i) info.SpaceRequiredForClusterSize(int64_t{256} << i);
  info.GetSpaceRequired(path);
  (void)(info.ConfirmExtract() + info.MoreDisks() + info.SpanCd() + info.ShowWindowWhileExtracting() +
         info.AgentLog() + info.WebInstaller() + info.ConfirmDownload() + info.CreateAgent() + info.IsAgent() +
         info.AlwaysDownload() + info.HideSetup());
  info.DownloadLocation();
  info.DownloadFileName();
  info.DownloadSize();
  info.UpdateLocation();
  info.AgentExeName();
  info.InfoFileName();
  info.InfoCopyName();
  std::string plain;
  // When the raw token descrambles, the descrambling accessor must return the same text.
  if (TryDescrambleToken(info.UpdateToken(false), plain)) VK_FUZZ_CHECK(info.UpdateToken(true) == plain);
  if (TryDescrambleToken(info.DownloadToken(false), plain)) VK_FUZZ_CHECK(info.DownloadToken(true) == plain);

  // A fresh language choice for every input.
  ResetLanguageSection();
  info.GetString("s0", "default");
  info.GetString("BtnText", "");
  info.GetCharset();
  info.GetFontSize();
  info.GetFontName();
  info.FindLanguageSection("English");
}

void CheckListing(const std::string& path, int64_t fileSize) {
  PackageListing listing(path);
  std::string error;
  // Listings that fail to read are not checked further.
  if (!ReadListing(listing, error)) return;
  int64_t previous = -1;
  for (const ListedEntry& listed : listing.entries) {
    const FileEntry& e = listed.entry;
    // Offsets strictly increase, and each entry's four-byte length word plus its stored data ends
    // inside the file. For example, offset 100 with 50 stored bytes needs at least 154 bytes.
    VK_FUZZ_CHECK(e.offset > previous && e.offset + 4 + e.storedSize <= fileSize);
    previous = e.offset;
  }
  std::string json = ListingJson(listing);
  // The JSON holds only printable ASCII and newlines.
  for (char c : json) VK_FUZZ_CHECK(c == '\n' || (c >= 0x20 && c < 0x7F));
  ListingText(listing);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte is a selector, not package data. Its low bit picks a laid-out package or the
  // raw bytes.
  FuzzedDataProvider in(data + 1, size - 1);
  std::string file = (data[0] & 1) ? LaidOutPackage(in)
                                   : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  // The other seven bits pick the locale, 0 to 127.
  SetSystemLocale(data[0] >> 1);
  {
    // The stream closes at the end of this block, so the file is complete before it is read.
    std::ofstream out(TempPath(), std::ios::binary | std::ios::trunc);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  int64_t fileSize = static_cast<int64_t>(file.size());
  CheckReader(TempPath(), fileSize);
  CheckListing(TempPath(), fileSize);

  // Tokens and information files from the raw bytes.
  std::string text(reinterpret_cast<const char*>(data), size);
  DescrambleToken(text);
  ReadInfoToken(text);
  std::string plain;
  // Scrambling and then descrambling returns the first 200 bytes, or the whole text when it is
  // shorter.
  VK_FUZZ_CHECK(TryDescrambleToken(ScrambleToken(text.substr(0, 200)), plain) && plain == text.substr(0, 200));
  PackageEndFromImage(text);
  return 0;
}
