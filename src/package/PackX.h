// The package reader. Every reader of package bytes stays inside the package:
// a length that runs past the package end makes the file count as foreign
// (empty strings), never a read past the end or a huge allocation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "package/PackFormat.h"
#include "system/BinFile.h"

namespace vk {

// "MZ" at 0 and "PE" at exactly 0x100. The named form opens and closes the
// file; the open-file form moves its position.
bool IsPeImage(const std::string& fileName);
bool IsPeImage(BinFile& file);

// The package end pointer held in bytes 0xF8..0xFF of a file image (0 when
// the image is too short).
uint64_t PackageEndFromImage(std::string_view image);
// The package end E of an open file: the end pointer of a PE image when set,
// else the physical end; -1 when the size is unknown or the pointer lies
// beyond the end of the file.
int64_t PackageEnd(BinFile& file);

// Where the trailer of an open file lies: it starts at end - storedSize, where
// storedSize is the signed word in the last four bytes before the package end.
struct TrailerPlace {
  int64_t start = -1;      // first byte of the stored trailer
  int64_t end = -1;        // package end E
  int32_t storedSize = 0;  // the stored TrailerSize
};
// False when the file has no room for a trailer there: an unknown size, an end
// pointer beyond the file, a stored size below 4 or larger than the package.
bool FindTrailer(BinFile& file, TrailerPlace& place);

// Finds the trailer (through the package end pointer of a PE image, else at
// the physical end) and copies min(74, stored size) - 4 bytes of it into dest,
// which the caller zeroes first; TrailerSize then holds min(74, stored size).
// Version 0 reads as 2. Fields are not checked: the caller checks Magic.
// Returns false, leaving dest as it was, when FindTrailer finds no room or the
// file cannot be read.
bool LocateTrailer(const std::string& fileName, TPackTrailer& dest);
bool LocateTrailer(BinFile& file, TPackTrailer& dest);

// Version 2 (two string entries) or 3 (three); a stored 0 reads as 2.
bool KnownVersion(uint8_t version);

// Reads the string entries of an open package (the language block, the update
// list and, from Version 3, the download list) from trailer.DataOffset into
// strings, and the offset of the first file entry after them into
// firstFileEntry. Every length is checked against the bytes before the trailer
// and against kMaxStringEntrySize, and each string must be the list it is (or
// empty). Returns why the package is damaged, "" when it is not.
std::string ReadStringEntries(BinFile& file, const TrailerPlace& place, const TPackTrailer& trailer,
                              std::string (&strings)[3], int64_t& firstFileEntry);

// Sum of the file's 32-bit words up to its trailer, or kUncheckedChecksum for
// files above kChecksumMaxFileSize; 0 when the file cannot be read.
uint32_t PackageChecksum(const std::string& fileName, int32_t trailerSize);
uint32_t PackageChecksum(BinFile& file, int32_t trailerSize);

// The plain text of a scrambled token; a random number text when the token is
// malformed, so that two bad tokens almost never compare equal.
std::string DescrambleToken(std::string_view text);
// The same without the random fallback: false when the token is malformed.
bool TryDescrambleToken(std::string_view text, std::string& plain);

// Token and remainder of a downloaded information file.
struct InfoToken {
  std::string token;      // plain
  std::string remainder;  // the text after the third field
};
InfoToken ReadInfoToken(std::string_view infoText);

// The items of the update list and of the download list, by name.
enum class UpdateItem { Location = 0, InfoFile = 1, AgentExeName = 2, Token = 3, HideSetup = 4 };
enum class DownloadItem { Location = 0, FileName = 1, AlwaysDownload = 2, Token = 3, Size = 4 };

class TGFileInfo {
public:
  // Never fails: a missing file gives an all-zero trailer, a foreign or damaged
  // one a trailer holding its last bytes; the strings are then empty.
  explicit TGFileInfo(const std::string& fileName);

  TPackTrailer Trailer{};     // DataOffset points at the first file entry
  std::string LanguageBlock;
  std::string UpdateList;
  std::string DownloadList;

  bool HasMagic() const { return Trailer.Magic == kPackMagic; }
  // The magic matched but the package cannot be read in full (an unknown
  // Version, a string entry out of the package or over its size, a string
  // that is not its list): the strings are empty and DataOffset is the stored
  // one. DamageText says why.
  bool Damaged() const { return !damage_.empty(); }
  const std::string& DamageText() const { return damage_; }

  // The estimate for the cluster size of path's drive.
  double GetSpaceRequired(const std::string& path) const;
  double SpaceRequiredForClusterSize(int64_t clusterSize) const;

  bool ConfirmExtract() const { return Trailer.Options & kOptConfirmExtract; }
  bool MoreDisks() const { return Trailer.Options & kOptMoreDisks; }
  bool SpanCd() const { return Trailer.Options & kOptSpanCd; }
  bool ShowWindowWhileExtracting() const { return Trailer.Options & kOptShowWindowWhileExtracting; }
  bool AgentLog() const { return Trailer.Options & kOptAgentLog; }
  bool WebInstaller() const { return Trailer.WebInstaller != 0; }
  bool ConfirmDownload() const { return Trailer.ConfirmDownload != 0; }
  bool CreateAgent() const { return Trailer.CreateAgent != 0; }
  bool IsAgent() const { return Trailer.IsAgent != 0; }

  // An item as stored (empty when missing).
  std::string Item(UpdateItem item) const;
  std::string Item(DownloadItem item) const;
  std::string DownloadLocation() const;
  std::string DownloadFileName() const;
  bool AlwaysDownload() const;
  std::string DownloadToken(bool plain) const;
  std::string DownloadSize() const;
  std::string UpdateLocation() const;
  std::string InfoFileName() const;
  std::string InfoCopyName() const;
  std::string AgentExeName() const;
  std::string UpdateToken(bool plain) const;
  bool HideSetup() const;

  // The language string by key; the section is chosen once per process.
  std::string GetString(std::string_view key, std::string_view def) const;
  int GetCharset() const;
  int GetFontSize() const;
  std::string GetFontName() const;
  // The section named name (trimmed, any case), the only section when there is
  // one, else "*".
  std::string FindLanguageSection(std::string_view name) const;

private:
  void ReadStrings(BinFile& file, const TrailerPlace& place);
  std::string damage_;
};

// Forgets the process-wide language section (the next GetString chooses anew).
void ResetLanguageSection();

}  // namespace vk
