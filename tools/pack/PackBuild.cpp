// vorkit-pack build.
#include "PackBuild.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <system_error>

#include "package/PackFormatEntry.h"
#include "package/PackXWriter.h"
#include "system/BinFile.h"

namespace vk {

namespace {

namespace fs = std::filesystem;

// Stand-in bytes after a signed package: a certificate table header (length,
// revision 2.0, PKCS#7 type) and filler, enough for the layout to be read.
std::string CertificateBytes(int count) {
  // Returns count bytes. The first 8 are the header, with count written little-endian in bytes 0
  // to 3 (512 gives 00 02 00 00); the rest are filler computed from the index. A count below 8
  // keeps only that many header bytes, and 0 gives an empty string.
  std::string bytes(static_cast<size_t>(count), '\0');
  uint32_t length = static_cast<uint32_t>(count);
  const unsigned char head[8] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
                                 0x00, 0x02, 0x02, 0x00};
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i < 8 ? head[i] : static_cast<unsigned char>(i * 131 + 7));
  return bytes;
}

// Names on the target system ignore case.
bool SameName(std::string_view a, std::string_view b) {
  // Lengths must match first; then each byte is compared after std::tolower, so "SETUP.EXE" equals
  // "setup.exe".
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool StoredByPattern(const PackSettings& settings, const std::string& name) {
  // When there is no backslash, npos + 1 wraps to 0 and the whole name is the base. A pattern may
  // match either the base or the full path, so "*.zip" matches "data\a.zip" through the base.
  std::string base = name.substr(name.find_last_of('\\') + 1);
  return std::any_of(settings.storePatterns.begin(), settings.storePatterns.end(),
                     [&](const std::string& pattern) { return WildcardMatch(pattern, base) || WildcardMatch(pattern, name); });
}

// What a failed build leaves behind.
void RemoveFiles(const std::vector<std::string>& paths) {
  std::error_code ec;
  // The error_code overload keeps removal failures from throwing; a file that is already gone is
  // simply skipped.
  for (const std::string& path : paths) fs::remove(path, ec);
}

}  // namespace

bool CollectFiles(const std::string& folder, std::vector<CollectedFile>& files, std::string& error) {
  std::error_code ec;
  fs::path root(folder);
  if (!fs::is_directory(root, ec)) {
    error = "not a folder: " + folder;
    return false;
  }
  // ec ends the walk at the first error, which is reported after the loop. Folders and other
  // non-regular entries are skipped.
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    // The path relative to the root uses '/' separators, which become backslashes ("sub/a.txt"
    // becomes "sub\a.txt"), the form that CheckEntryName and the entry header use.
    std::string name = fs::relative(it->path(), root, ec).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    // The rule the extractor applies: a name it would refuse makes a setup
    // that cannot be installed.
    if (EntryNameFault fault = CheckEntryName(name); fault != EntryNameFault::None) {
      error = "the file name " + name + " cannot be extracted on Windows: " + EntryNameFaultText(fault) +
              "; rename it";
      return false;
    }
    // Only the entry name and the local path are filled in; shown stays empty.
    files.push_back({name, it->path().string()});
  }
  if (ec) {
    error = "cannot read the folder " + folder + ": " + ec.message();
    return false;
  }
  // Sorting by byte-wise name makes the entry order independent of the order of the directory
  // walk.
  std::sort(files.begin(), files.end(), [](const CollectedFile& a, const CollectedFile& b) { return a.name < b.name; });
  return true;
}

bool ParseByteSize(std::string_view text, int64_t& bytes) {
  size_t digits = 0;
  int64_t value = 0;
  // The bound is checked before multiplying: once value exceeds (INT64_MAX - 9) / 10, value * 10 +
  // 9 could overflow.
  for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); ++digits) {
    if (value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (text[digits] - '0');
  }
  if (digits == 0) return false;
  std::string unit;
  // The suffix is upper-cased, so "650m" and "64kib" are accepted; a blank or any other character
  // after the digits fails.
  for (char c : text.substr(digits)) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = 0;
  if (unit == "" || unit == "B") shift = 0;
  else if (unit == "K" || unit == "KB" || unit == "KIB") shift = 10;
  else if (unit == "M" || unit == "MB" || unit == "MIB") shift = 20;
  else if (unit == "G" || unit == "GB" || unit == "GIB") shift = 30;
  else return false;
  // Rejects 0 and any value that would lose bits when shifted. "650M" gives 650 << 20 = 681574400.
  if (value == 0 || value > (INT64_MAX >> shift)) return false;
  bytes = value << shift;
  return true;
}

// The launcher image is read whole, the files are collected and checked, the lists are built, and
// only then is the writer begun. Every error before Begin returns having written nothing.
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::vector<std::string>& setFiles, std::string& error) {
  std::string image;
  if (!ReadWholeFile(request.stubPath, image)) {
    error = "cannot read the launcher " + request.stubPath;
    return false;
  }

  std::vector<CollectedFile> files;
  // An empty filesDir gives a package with no file entries.
  if (!request.filesDir.empty() && !CollectFiles(request.filesDir, files, error)) return false;
  std::string engine = settings.engine;
  std::replace(engine.begin(), engine.end(), '/', '\\');
  // An empty engine never matches, so no file gets the run marker.
  auto isEngine = [&engine](const std::string& name) { return !engine.empty() && SameName(name, engine); };
  bool hasEngine = std::any_of(files.begin(), files.end(), [&](const CollectedFile& f) { return isEngine(f.name); });
  // Only when the settings set engineGiven with a non-empty name is an engine missing from the
  // folder an error; otherwise the files are packed without a run marker.
  if (settings.engineGiven && !settings.engine.empty() && !hasEngine) {
    error = "the engine " + settings.engine + " is not in the files folder";
    return false;
  }

  // Seeded from std::random_device on each build, so whatever the list builders draw from it is
  // not reproducible between runs.
  std::random_device seed;
  std::mt19937 random(seed());
  PackageLayout layout;
  std::vector<LanguageSection> languages = settings.languages;
  // A package always carries at least one language section: an "English" one with no strings when
  // the settings give none.
  if (languages.empty()) languages.push_back({"English", {}});
  if (!BuildLanguageBlock(languages, layout.languageBlock, error) ||
      !BuildUpdateList(settings.update, random, layout.updateList, error))
    return false;
  if (settings.hasDownloadList) {
    layout.hasDownloadList = true;
    if (!BuildDownloadList(settings.download, random, layout.downloadList, error)) return false;
  }
  layout.options = settings.options;
  layout.webInstaller = settings.webInstaller;
  layout.confirmDownload = settings.confirmDownload;
  layout.createAgent = settings.createAgent;
  layout.isAgent = settings.isAgent;
  layout.checksum = settings.checksum;
  layout.signedLayout = settings.signedLayout;
  // The trailing bytes are produced only for the signed layout.
  if (settings.signedLayout) layout.trailingBytes = CertificateBytes(settings.certificateBytes);
  layout.diskSize = request.diskSize;
  layout.cdSet = request.cdSet;
  layout.entrySize = request.entrySize;

  // The writer takes over the image and the layout. Begin must come first, AddFileFromPath once
  // per file in sorted order, and Finish last.
  PackageWriter writer(request.outPath, std::move(image), std::move(layout));
  if (!writer.Begin()) {
    error = writer.Error();
    return false;
  }
  for (const CollectedFile& file : files) {
    std::string header = file.name;
    if (isEngine(file.name)) header += "*" + settings.engineArgs;
    // A store pattern overrides the compression chosen in the settings for that file.
    Compression compression = StoredByPattern(settings, file.name) ? Compression::Store : settings.compression;
    bool compressed = false;
    // Read in pieces: a file of any size takes little memory.
    if (!writer.AddFileFromPath(header, FileDosTime(file.path), file.path, compression, settings.level, &compressed)) {
      error = writer.Error();
      // Deletes every file the writer has created so far, including earlier disks of a set.
      RemoveFiles(writer.Files());
      return false;
    }
    // The reported size is the source file's size; the entry count comes from the writer when the
    // file was cut.
    built.push_back({header, static_cast<uint64_t>(FileSizeOf(file.path)), compressed, writer.EntriesOfLastFile()});
  }
  if (!writer.Finish()) {
    error = writer.Error();
    RemoveFiles(writer.Files());
    return false;
  }
  // setFiles is filled only on success, with the writer's list of the files of the set.
  setFiles = writer.Files();
  return true;
}

// The same build, with the list of set files discarded.
bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::string& error) {
  std::vector<std::string> files;
  return BuildSetup(request, settings, built, files, error);
}

}  // namespace vk
