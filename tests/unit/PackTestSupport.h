// Helpers of the package tests: synthetic launcher images, hand-laid package
// bytes and a plain entry reader. Every package a test reads is made by the
// test itself.
#pragma once
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "package/PackFormat.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "system/VSUB.h"
#include "UnitTestSupport.h"

namespace vk::test {

inline std::string Le32(uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  return std::string(b, 4);
}

inline void Patch(const std::string& path, size_t offset, const std::string& bytes) {
  std::string all = ReadBytes(path);
  all.replace(offset, bytes.size(), bytes);
  WriteBytes(path, all);
}

// A launcher image: "MZ", zeros, and "PE" at 0x100 when pe is set.
inline std::string StubImage(size_t size = 0x400, bool pe = true) {
  std::string image(size, '\0');
  image.replace(0, 2, "MZ");
  if (pe) image.replace(0x100, 2, "PE");
  return image;
}

// A trailer as the writer fills it.
inline TPackTrailer BasicTrailer(uint32_t dataOffset, uint8_t version = 2) {
  TPackTrailer t{};
  t.Reserved0 = 1;
  t.Version = version;
  t.DataOffset = dataOffset;
  t.Magic = kPackMagic;
  t.Checksum = kUncheckedChecksum;
  t.TrailerSize = kTrailerSize;
  return t;
}

inline std::string TrailerBytes(const TPackTrailer& t) {
  return std::string(reinterpret_cast<const char*>(&t), sizeof t);
}

// Package bytes laid out by hand, without the writer.
struct RawPackage {
  std::string image = StubImage();
  std::vector<std::string> strings = {"\x02\x01" "English\x01" "s0=Raw\x01\x02", "|http://|.info|.exe||0|"};
  std::string fileEntries;
  uint8_t version = 2;
  std::string after;          // bytes after the package end
  bool endPointer = false;    // store E at 0xF8/0xFC

  std::string Bytes() const {
    std::string bytes = image;
    for (const std::string& s : strings) bytes += Le32(static_cast<uint32_t>(s.size())) + s;
    bytes += fileEntries;
    bytes += TrailerBytes(BasicTrailer(static_cast<uint32_t>(image.size()), version));
    if (endPointer) {
      bytes.replace(0xF8, 4, Le32(0));
      bytes.replace(0xFC, 4, Le32(static_cast<uint32_t>(bytes.size())));
    }
    return bytes + after;
  }
};

struct TestFile {
  std::string name;  // run marker included
  std::string data;
  Compression compression = Compression::Auto;
  uint32_t dosTime = 0x5A8C6B21;
};

// Writes a package with the writer; returns its error text ("" on success).
inline std::string WritePackage(const std::string& path, const std::string& image, const PackageLayout& layout,
                                const std::vector<TestFile>& files) {
  PackageWriter writer(path, image, layout);
  if (!writer.Begin()) return writer.Error();
  for (const TestFile& f : files)
    if (!writer.AddFile(f.name, f.dosTime, f.data, f.compression, 9)) return writer.Error();
  return writer.Finish() ? "" : writer.Error();
}

struct ReadEntry {
  std::string header;
  std::string data;
  bool compressed = false;
};

inline std::string Inflate(const std::string& packed) {
  z_stream s{};
  inflateInit(&s);
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  s.avail_in = static_cast<uInt>(packed.size());
  std::string out;
  char buffer[4096];
  int rc = Z_OK;
  while (rc == Z_OK) {
    s.next_out = reinterpret_cast<Bytef*>(buffer);
    s.avail_out = sizeof buffer;
    rc = inflate(&s, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - s.avail_out);
  }
  inflateEnd(&s);
  EXPECT_EQ(rc, Z_STREAM_END);
  return out;
}

// The file entries of a package made by a test: walked from the reader's
// DataOffset up to the trailer.
inline std::vector<ReadEntry> ReadFileEntries(const std::string& path) {
  TGFileInfo info(path);
  std::string bytes = ReadBytes(path);
  int64_t end = static_cast<int64_t>(bytes.size());
  uint64_t pointer = PackageEndFromImage(bytes);
  if (IsPeImage(path) && pointer > 0) end = static_cast<int64_t>(pointer);
  std::vector<ReadEntry> entries;
  size_t pos = info.Trailer.DataOffset;
  while (static_cast<int64_t>(pos) + kTrailerSize < end) {
    int32_t n = 0;
    std::memcpy(&n, bytes.data() + pos, 4);
    size_t size = static_cast<size_t>(n < 0 ? -static_cast<int64_t>(n) : n);
    if (pos + 4 + size > bytes.size()) {
      ADD_FAILURE() << "an entry runs past the file at " << pos;
      break;
    }
    std::string stored = bytes.substr(pos + 4, size);
    std::string payload = n > 0 ? Inflate(stored) : stored;
    size_t nul = payload.find('\0');
    entries.push_back({nul == std::string::npos ? "" : payload.substr(0, nul),
                       nul == std::string::npos ? "" : payload.substr(nul + 1), n > 0});
    pos += 4 + size;
  }
  return entries;
}

}  // namespace vk::test
