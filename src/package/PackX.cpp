// The package reader. A reader holds the trailer and the three string entries
// of one file; it never keeps the file open and never reads the file entries.
#include "package/PackX.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "package/SLangId.h"
#include "system/VSUB.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

constexpr std::string_view kNoLanguageSection = "*";
constexpr std::string_view kFallbackLanguage = "English";
constexpr char kTokenShift = 50;
constexpr int kChecksumBlockSize = 4096;
// The DOS header holds the package end pointer, so a signed layout leaves it
// out of the checksum.
constexpr int64_t kChecksumSkippedHeader = 512;

// Process-wide state of the unit. The language section is chosen by the first
// GetString of the process, from whichever reader makes it, and shared by
// every reader afterwards, so all messages of a run speak one language.
struct PackXProcessState {
  std::string languageSection;  // empty: not chosen yet; "*": none found
  // Seeded once: a generator reseeded from the clock on every call would give
  // two quick failures the same "random" token.
  std::mt19937 random{static_cast<uint32_t>(std::random_device{}()) ^
                      static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
};

PackXProcessState& ProcessState() {
  static PackXProcessState state;
  return state;
}

uint32_t LoadLE32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

bool ReadExactAt(BinFile& file, int64_t position, void* buffer, int64_t count) {
  int64_t got = 0;
  return file.ReadAt(position, buffer, count, got) && got == count;
}

bool ReadInt32At(BinFile& file, int64_t position, int32_t& value) {
  unsigned char bytes[4];
  if (!ReadExactAt(file, position, bytes, 4)) return false;
  value = static_cast<int32_t>(LoadLE32(bytes));
  return true;
}

bool ReadTrailerAt(BinFile& file, const TrailerPlace& place, TPackTrailer& dest) {
  int32_t kept = std::min(kTrailerSize, place.storedSize);
  unsigned char bytes[kTrailerSize];
  int64_t count = kept - 4;  // the size word itself is not copied
  if (!ReadExactAt(file, place.start, bytes, count)) return false;
  std::memcpy(&dest, bytes, static_cast<size_t>(count));
  dest.TrailerSize = kept;
  if (dest.Version == 0) dest.Version = 2;
  return true;
}

std::string RandomTokenText() {
  std::uniform_int_distribution<int> range(0, 99998);
  return std::to_string(range(ProcessState().random));
}

}  // namespace

bool IsPeImage(BinFile& file) {
  char mz[2], pe[2];
  return ReadExactAt(file, 0, mz, 2) && mz[0] == 'M' && mz[1] == 'Z' &&
         ReadExactAt(file, kPeSignatureOffset, pe, 2) && pe[0] == 'P' && pe[1] == 'E';
}

bool IsPeImage(const std::string& fileName) {
  BinFile file;
  return file.Open(fileName, BinFile::Mode::Read) && IsPeImage(file);
}

uint64_t PackageEndFromImage(std::string_view image) {
  if (image.size() < static_cast<size_t>(kEndPointerLowOffset + 4)) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(image.data());
  return static_cast<uint64_t>(LoadLE32(p + kEndPointerHighOffset)) << 32 | LoadLE32(p + kEndPointerLowOffset);
}

int64_t PackageEnd(BinFile& file) {
  int64_t size = file.Size();
  if (size < 0) return -1;
  if (!IsPeImage(file)) return size;
  unsigned char pointer[8];
  if (!ReadExactAt(file, kEndPointerHighOffset, pointer, 8)) return size;
  uint64_t end = static_cast<uint64_t>(LoadLE32(pointer)) << 32 | LoadLE32(pointer + 4);
  if (end == 0) return size;
  return end > static_cast<uint64_t>(size) ? -1 : static_cast<int64_t>(end);
}

bool FindTrailer(BinFile& file, TrailerPlace& place) {
  place = TrailerPlace{};
  int64_t end = PackageEnd(file);
  int32_t stored = 0;
  if (end < 4 || !ReadInt32At(file, end - 4, stored)) return false;
  if (stored < 4 || stored > end) return false;
  place.start = end - stored;
  place.end = end;
  place.storedSize = stored;
  return true;
}

bool KnownVersion(uint8_t version) { return version >= 2 && version <= kVersionWithManifest; }

std::string ReadStringEntries(BinFile& file, const TrailerPlace& place, const TPackTrailer& trailer,
                              std::string (&strings)[kMaxStringEntries], int64_t& firstFileEntry) {
  if (!KnownVersion(trailer.Version)) return "unknown Version " + std::to_string(trailer.Version);
  if (trailer.DataOffset >= place.start) return "DataOffset points at or past the trailer";
  // Every length is checked against the bytes before the trailer: a damaged
  // or hostile package costs no more memory than the file really holds, and
  // never more than the cap.
  const char separators[kMaxStringEntries] = {kLanguageBlockSeparator, '|', '|', kManifestTag[0]};
  int count = trailer.Version >= kVersionWithDownloadList ? trailer.Version : 2;
  int64_t position = trailer.DataOffset;
  for (int i = 0; i < count; ++i) {
    int32_t length = 0;
    if (position > place.start - 4 || !ReadInt32At(file, position, length)) return "the string entries run into the trailer";
    if (length < 0) return "a string entry with a negative length";
    if (length > place.start - position - 4) return "a string entry runs past the package end";
    if (length > kMaxStringEntrySize)
      return "a string entry of " + std::to_string(length) + " bytes, above the limit of " +
             std::to_string(kMaxStringEntrySize) + " bytes";
    strings[i].resize(static_cast<size_t>(length));
    if (!ReadExactAt(file, position + 4, strings[i].data(), length)) return "a string entry cannot be read";
    // A file entry read as a string (DataOffset pointing into the file
    // entries) is not the list the string must be.
    if (length > 0 && strings[i].front() != separators[i]) return "a string entry that is not its list";
    if (i == 3 && strings[i].compare(0, kManifestTag.size(), kManifestTag) != 0) return "a manifest that is not one";
    position += 4 + static_cast<int64_t>(length);
  }
  // DataOffset is a 32-bit offset: a package that ends its strings beyond
  // 4 GB cannot say where its file entries begin.
  if (position > UINT32_MAX) return "the string entries end beyond 4 GB";
  firstFileEntry = position;
  return "";
}

bool LocateTrailer(BinFile& file, TPackTrailer& dest) {
  TrailerPlace place;
  return FindTrailer(file, place) && ReadTrailerAt(file, place, dest);
}

bool LocateTrailer(const std::string& fileName, TPackTrailer& dest) {
  BinFile file;
  return file.Open(fileName, BinFile::Mode::Read) && LocateTrailer(file, dest);
}

uint32_t PackageChecksum(const std::string& fileName, int32_t trailerSize) {
  BinFile file;
  return file.Open(fileName, BinFile::Mode::Read) ? PackageChecksum(file, trailerSize) : 0;
}

uint32_t PackageChecksum(BinFile& file, int32_t trailerSize) {
  int64_t size = file.Size();
  if (size < 0) return 0;
  if (size > kChecksumMaxFileSize) return kUncheckedChecksum;

  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  if (size > 0 && !ReadExactAt(file, 0, bytes.data(), size)) return 0;

  // Only the low word of the end pointer counts here.
  int64_t pointer = 0;
  if (IsPeImage(file)) pointer = LoadLE32(bytes.data() + kEndPointerLowOffset);
  int64_t remaining = (pointer > 0 ? pointer : size) - trailerSize;
  int64_t position = 0;
  if (pointer > 0) {
    remaining -= kChecksumSkippedHeader;
    position = kChecksumSkippedHeader;
  }

  // Blocks as the file is read: each whole word counts down the remaining
  // bytes and is summed while more than one word is left before the trailer;
  // each block adds a constant while the trailer is still ahead.
  uint32_t sum = 0;
  for (;;) {
    int64_t got = std::clamp<int64_t>(size - position, 0, kChecksumBlockSize);
    for (int64_t word = 0; word + 4 <= got; word += 4) {
      remaining -= 4;
      if (remaining > 4) sum += LoadLE32(bytes.data() + position + word);
    }
    position += got;
    if (remaining > 4) sum += kUncheckedChecksum;
    if (got < kChecksumBlockSize) break;
  }
  return sum;
}

bool TryDescrambleToken(std::string_view text, std::string& plain) {
  plain.clear();
  std::string shifted(text);
  for (char& c : shifted) c = static_cast<char>(c - kTokenShift);
  std::string_view hex = shifted;
  if (hex.size() >= 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.remove_prefix(2);
  std::string bytes = HexDecode(hex);

  size_t n = bytes.size();
  if (n <= 4) return false;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  unsigned char sum = 0;
  for (size_t i = 0; i < n; ++i)
    if (i != n - 2) sum = static_cast<unsigned char>(sum + byte(i));
  if (sum != byte(n - 2)) return false;

  unsigned char key = byte(0) ^ byte(n - 1);
  for (size_t i = 1; i <= n - 2; ++i) bytes[i] = static_cast<char>(byte(i) ^ key);
  int64_t lead = byte(1), tail = byte(2);
  int64_t count = static_cast<int64_t>(n) - lead - tail - 4;
  // count > 0 keeps lead + 3 + count <= n - 1 - tail inside the bytes.
  if (count > 0) plain = bytes.substr(static_cast<size_t>(lead + 3), static_cast<size_t>(count));
  return true;
}

std::string DescrambleToken(std::string_view text) {
  std::string plain;
  return TryDescrambleToken(text, plain) ? plain : RandomTokenText();
}

InfoToken ReadInfoToken(std::string_view infoText) {
  std::string text = ScrambleText(infoText, false, false);
  std::string_view rest = text;
  // Each step takes the text up to the next bar; a missing bar takes the rest.
  auto nextField = [&rest]() {
    size_t bar = rest.find('|');
    std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    return field;
  };
  nextField();  // everything up to the first bar
  InfoToken result;
  std::string_view token = nextField();
  nextField();
  nextField();
  result.token = DescrambleToken(token);
  result.remainder = std::string(rest);
  return result;
}

// ---------------------------------------------------------------------------
// TGFileInfo

TGFileInfo::TGFileInfo(const std::string& fileName) {
  BinFile file;
  if (!file.Open(fileName, BinFile::Mode::Read)) return;
  TrailerPlace place;
  if (!FindTrailer(file, place) || !ReadTrailerAt(file, place, Trailer)) return;
  if (HasMagic()) ReadStrings(file, place);
}

void TGFileInfo::ReadStrings(BinFile& file, const TrailerPlace& place) {
  std::string strings[kMaxStringEntries];
  int64_t firstFileEntry = 0;
  damage_ = ReadStringEntries(file, place, Trailer, strings, firstFileEntry);
  if (Damaged()) return;
  LanguageBlock = std::move(strings[0]);
  UpdateList = std::move(strings[1]);
  DownloadList = std::move(strings[2]);
  Manifest = std::move(strings[3]);
  Trailer.DataOffset = static_cast<uint32_t>(firstFileEntry);
}

double TGFileInfo::SpaceRequiredForClusterSize(int64_t clusterSize) const {
  // Clusters below 512 bytes, and an unknown size (0), take entry 0.
  double result = Trailer.SpaceRequired[0];
  for (int i = 1; i <= 8; ++i)
    if (clusterSize >= (int64_t{256} << i)) result = Trailer.SpaceRequired[i];
  return result;
}

double TGFileInfo::GetSpaceRequired(const std::string& path) const {
  return SpaceRequiredForClusterSize(ClusterSize(path));
}

std::string TGFileInfo::Item(UpdateItem item) const { return SUB::Item(UpdateList, static_cast<int>(item), ""); }
std::string TGFileInfo::Item(DownloadItem item) const { return SUB::Item(DownloadList, static_cast<int>(item), ""); }

std::string TGFileInfo::DownloadLocation() const { return Item(DownloadItem::Location); }
std::string TGFileInfo::DownloadFileName() const { return Item(DownloadItem::FileName); }
bool TGFileInfo::AlwaysDownload() const { return Item(DownloadItem::AlwaysDownload) == "1"; }
std::string TGFileInfo::DownloadSize() const { return Item(DownloadItem::Size); }

std::string TGFileInfo::DownloadToken(bool plain) const {
  std::string token = Item(DownloadItem::Token);
  return plain ? DescrambleToken(token) : token;
}

std::string TGFileInfo::UpdateLocation() const { return Item(UpdateItem::Location); }
std::string TGFileInfo::AgentExeName() const { return Item(UpdateItem::AgentExeName); }
bool TGFileInfo::HideSetup() const { return Item(UpdateItem::HideSetup) == "1"; }

std::string TGFileInfo::UpdateToken(bool plain) const {
  std::string token = Item(UpdateItem::Token);
  return plain ? DescrambleToken(token) : token;
}

std::string TGFileInfo::InfoFileName() const {
  std::string item = Item(UpdateItem::InfoFile);
  size_t cut = item.find_last_of("\\:");
  return cut == std::string::npos ? item : item.substr(cut + 1);
}

std::string TGFileInfo::InfoCopyName() const {
  std::string name = InfoFileName();
  for (size_t dot; (dot = name.rfind('.')) != std::string::npos;) name.resize(dot);
  return name + ".original";
}

std::string TGFileInfo::FindLanguageSection(std::string_view name) const {
  std::string wanted = Trim(name);
  int sections = SUB::Count(LanguageBlock);
  // An empty name (a language the table does not know) names no section.
  for (int i = 0; i < sections && !wanted.empty(); ++i) {
    std::string section = SUB::Item(LanguageBlock, i, "");
    if (SameTextTrimmed(SUB::Item(section, 0, ""), wanted)) return section;
  }
  if (sections == 1) return SUB::Item(LanguageBlock, 0, "");
  return std::string(kNoLanguageSection);
}

std::string TGFileInfo::GetString(std::string_view key, std::string_view def) const {
  std::string& cached = ProcessState().languageSection;
  if (cached.empty()) {
    std::string section = FindLanguageSection(SystemLanguageName());
    if (section == kNoLanguageSection) section = FindLanguageSection(kFallbackLanguage);
    cached = section.empty() ? std::string(kNoLanguageSection) : section;
  }
  if (cached.size() <= 1) return std::string(def);
  return SUB::Value(cached, key, true, true, "", def);
}

int TGFileInfo::GetCharset() const { return ToInt(GetString("Charset", "0"), 0); }
int TGFileInfo::GetFontSize() const { return ToInt(GetString("FontSize", "8"), 8); }
std::string TGFileInfo::GetFontName() const { return GetString("FontName", "Tahoma"); }

void ResetLanguageSection() { ProcessState().languageSection.clear(); }

}  // namespace vk
