// The package writer: the inverse of the reader, used by vorkit-pack and by the
// tests that build every package they read. It shares PackFormat.h with the
// reader, so that what one writes the other reads.
//
// A package set is written disk by disk: PackDiskWriter owns one file of the
// set (the launcher, whose executable image comes first, or a continuation
// disk whose entries start at byte 0) and ends it with its own trailer.
// PackageWriter lays a whole package out in one of these shapes:
//
//   one file      SETUP.exe: the launcher, the strings, every file entry.
//   disk set      SETUP.exe (disk 1: launcher, strings, the first entries),
//                 SETUP.exe.002, .003, ... (entries only), each at most
//                 diskSize bytes; every disk but the last has kOptMoreDisks.
//   CD set        SETUP.exe on the first medium: the launcher and its strings
//                 with kOptSpanCd, no file entries, so that it restarts from a
//                 copy and can let the medium go; SETUP.exe.001 is disk 1
//                 (launcher, strings, first entries), then .002, ... The
//                 first medium holds SETUP.exe and SETUP.exe.001 within
//                 diskSize.
//
// A file that does not fit the rest of a disk, or is larger than entrySize,
// is cut into several entries of the same name, which the extractor appends
// to one file again. Files are read and deflated in pieces: packing a file of
// any size takes a few hundred KiB of memory.
#pragma once
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/PackFormat.h"
#include "system/BinFile.h"

namespace vk {

// The scrambled text of a plain token, read back exactly by DescrambleToken.
// The padding and the key are random: scrambling a token twice gives two texts.
std::string ScrambleToken(std::string_view plain, std::mt19937& random);
std::string ScrambleToken(std::string_view plain);

// A language section of the language block: its name and its key=value items.
struct LanguageSection {
  std::string name;
  std::vector<std::pair<std::string, std::string>> values;
};

// The list texts of the string entries. Each returns false with a message in
// error when an item holds a byte that the list cannot carry (its separators,
// NUL, or "=" in a key).
bool BuildLanguageBlock(const std::vector<LanguageSection>& sections, std::string& block, std::string& error);
bool BuildBarList(const std::vector<std::string>& items, std::string& list, std::string& error);

// The update list (plain token; it is scrambled here).
struct UpdateListItems {
  std::string location = "http://";  // a bare scheme: no update location
  std::string infoFile = ".info";
  std::string agentExeName = ".exe";  // ".exe" alone: no agent
  std::string token;
  bool hideSetup = false;
};
// The download list of a web installer (plain token).
struct DownloadListItems {
  std::string location;
  std::string fileName;
  bool alwaysDownload = false;
  std::string token;
  std::string size;  // bytes, decimal
};
bool BuildUpdateList(const UpdateListItems& items, std::mt19937& random, std::string& list, std::string& error);
bool BuildDownloadList(const DownloadListItems& items, std::mt19937& random, std::string& list, std::string& error);

// File entries.
enum class Compression {
  Auto,   // zlib when that makes the entry smaller, else stored
  Zlib,
  Store,
};
// The payload of a file entry: the header |name|dosTime|, a NUL, the data;
// empty when the name does not fit a header (EntryHeaderText). name may carry
// the run marker ("Engine.exe*" or "Engine.exe* /args").
std::string FileEntryPayload(std::string_view name, uint32_t dosTime, std::string_view data);
// One entry as it lies in the package: the signed length (positive for a zlib
// stream, negative for stored bytes) and the bytes. False when the payload
// does not fit a 32-bit length or zlib fails.
bool EncodeFileEntry(std::string_view payload, Compression compression, int level, std::string& entry,
                     bool& compressed);
// A string entry: the length and the bytes, never compressed.
std::string EncodeStringEntry(std::string_view text);

// SpaceRequired from the sizes of the extracted files. Slot i (1..8) rounds
// every file up to whole clusters of 256 << i bytes. Slot 0 serves clusters
// below 512 bytes and drives whose cluster size is unknown: it rounds to 512
// bytes like slot 1, which is exact for 512-byte clusters and an upper bound
// for smaller ones. Empty files take no cluster; sums stop at UINT32_MAX.
void ComputeSpaceRequired(const std::vector<uint64_t>& fileSizes, uint32_t (&space)[9]);

// One file of a package set.
class PackDiskWriter {
public:
  // Creates path and writes image (the launcher, or nothing on a continuation
  // disk). On a PE image the package end pointer is cleared: Finish sets it.
  bool Create(const std::string& path, std::string_view image);
  int64_t Position() const { return position_; }
  // Appends bytes: a whole entry, or an entry piece by piece.
  bool WriteEntry(std::string_view entry);
  // Overwrites bytes written before (an entry's length word once its size is
  // known); the next write goes to the end again.
  bool Patch(int64_t position, std::string_view bytes);
  // Appends the trailer (TrailerSize is set, and Checksum is computed unless
  // checksum is false), then, with signedLayout, sets the end pointer and
  // appends padding to 8 bytes and trailingBytes after the package. trailer
  // then holds what was written.
  bool Finish(TPackTrailer& trailer, bool checksum, bool signedLayout, std::string_view trailingBytes);
  const std::string& Error() const { return error_; }
  const std::string& Path() const { return path_; }

private:
  bool Fail(std::string message);
  BinFile file_;
  std::string path_;
  std::string error_;
  int64_t position_ = 0;
  bool peImage_ = false;
};

// What a package says besides its files.
struct PackageLayout {
  std::string languageBlock;
  std::string updateList;
  bool hasDownloadList = false;  // Version 3
  std::string downloadList;
  uint8_t options = 0;           // kOpt* bits
  bool webInstaller = false;
  bool confirmDownload = false;
  bool createAgent = false;
  bool isAgent = false;
  bool checksum = true;          // false: kUncheckedChecksum
  bool signedLayout = false;     // end pointer set, padding and trailingBytes after the package
  std::string trailingBytes;
  // The shape of the set (see the top of this file); the defaults write one file.
  int64_t diskSize = 0;          // > 0: the most bytes of one disk file
  bool cdSet = false;            // the CD layout: the launcher on the medium and SETUP.exe.001, ...
  int64_t entrySize = 0;         // > 0: the most file bytes in one entry
};

// The smallest disk size a disk set accepts (each disk holds at least a
// small entry).
constexpr int64_t kMinDiskSize = 16 * 1024;

// The bytes of one file, read once in order by the packer.
class ByteSource {
public:
  virtual ~ByteSource() = default;
  // Up to count bytes into buffer: 0 at the end, -1 on an error.
  virtual int64_t Read(void* buffer, int64_t count) = 0;
};

class PackageWriter {
public:
  PackageWriter(std::string outPath, std::string image, PackageLayout layout);
  ~PackageWriter();
  // Writes the image and the string entries.
  bool Begin();
  // One file: one entry, or several of the same name when the file is cut
  // (disk end, entrySize, or 2 GiB, the most one entry holds). The run
  // marker in name is kept in the entry headers. compressed tells whether
  // any entry of the file is a zlib stream.
  bool AddFile(std::string_view name, uint32_t dosTime, std::string_view data, Compression compression,
               int level, bool* compressed = nullptr);
  // The same from a file on this machine, read in pieces.
  bool AddFileFromPath(std::string_view name, uint32_t dosTime, const std::string& path, Compression compression,
                       int level, bool* compressed = nullptr);
  // The same from any source of size bytes.
  bool AddFileFrom(std::string_view name, uint32_t dosTime, ByteSource& source, uint64_t size,
                   Compression compression, int level, bool* compressed = nullptr);
  // The trailers, the end pointers and the checksums of every file.
  bool Finish();
  const std::string& Error() const { return error_; }
  // The trailer of the file a user starts (outPath) as written, checksum
  // included (after Finish).
  const TPackTrailer& Trailer() const { return trailer_; }
  // Every file of the set: outPath first, then the disks in order.
  const std::vector<std::string>& Files() const { return files_; }
  // Entries written for the last file added.
  int EntriesOfLastFile() const { return entriesOfLastFile_; }

private:
  class Feed;
  bool Fail(std::string message);
  PackDiskWriter& Current() { return diskNumber_ == 1 ? disk_ : next_; }
  // Bytes the current disk can still take for one entry.
  int64_t RoomForEntry();
  bool NextDisk(int64_t roomNeeded, std::string_view name);
  bool WriteStoredEntry(const std::string& header, Feed& feed, int64_t want, int64_t room, int64_t& used);
  bool WriteZlibEntry(const std::string& header, Feed& feed, int64_t want, int64_t room, int level,
                      int64_t& used);
  TPackTrailer TrailerFor(uint32_t dataOffset, uint32_t fileCount, uint8_t options) const;
  bool WriteMediumLauncher(TPackTrailer& trailer);

  std::string outPath_;
  std::string image_;
  PackageLayout layout_;
  std::string firstDiskPath_;
  PackDiskWriter disk_;   // disk 1, open until Finish: its trailer counts the whole set
  PackDiskWriter next_;   // the current later disk
  int diskNumber_ = 1;
  int64_t disk1Budget_ = 0;
  uint32_t entriesOnDisk_ = 0;
  std::vector<std::string> files_;
  std::vector<char> buffer_;
  std::map<std::string, uint64_t> extractedSizes_;  // by extracted name: pieces add up
  int64_t agentCopySize_ = 0;
  uint32_t fileCount_ = 0;
  int entriesOfLastFile_ = 0;
  TPackTrailer trailer_{};
  std::string error_;
};

}  // namespace vk
