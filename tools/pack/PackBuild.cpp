// vorkit-pack build.
#include "PackBuild.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <system_error>

#include "package/PackFormatEntry.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/UnPack.h"
#include "system/BinFile.h"
#include "system/CodePage.h"

namespace vk {

namespace {

namespace fs = std::filesystem;

// Stand-in bytes after a signed package: a certificate table header (length,
// revision 2.0, PKCS#7 type) and filler, enough for the layout to be read.
std::string CertificateBytes(int count) {
  std::string bytes(static_cast<size_t>(count), '\0');
  uint32_t length = static_cast<uint32_t>(count);
  const unsigned char head[8] = {static_cast<unsigned char>(length), static_cast<unsigned char>(length >> 8),
                                 static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 24),
                                 0x00, 0x02, 0x02, 0x00};
  for (size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i < 8 ? head[i] : static_cast<unsigned char>(i * 131 + 7));
  return bytes;
}

bool StoredByPattern(const PackSettings& settings, const std::string& name) {
  std::string base = name.substr(name.find_last_of('\\') + 1);
  return std::any_of(settings.storePatterns.begin(), settings.storePatterns.end(),
                     [&](const std::string& pattern) { return WildcardMatch(pattern, base) || WildcardMatch(pattern, name); });
}

// A letter in the case Windows compares names in: ASCII, Latin-1, Latin
// Extended-A, Greek and Cyrillic, which cover the code pages a package uses.
char32_t UpperLetter(char32_t c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs upper, lower; from U+0139 to U+0148 and U+0179 to U+017E the pairs
    // start on odd values.
    bool oddPairs = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    if (oddPairs ? (c % 2 == 0) : (c % 2 == 1)) return c - 1;
    return c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  return c;
}

// A path below the files folder as the author knows it, "/" between parts.
std::string Shown(const fs::path& relative) { return Utf8GenericPath(relative); }

class Collector {
public:
  Collector(const CollectOptions& options, std::vector<CollectedFile>& files, std::vector<LeftOut>& leftOut)
      : options_(options), files_(files), leftOut_(leftOut) {
    std::error_code ec;
    if (!options.outPath.empty()) {
      fs::path out = fs::weakly_canonical(FsPath(options.outPath), ec);
      if (!ec) {
        outFolder_ = out.parent_path();
        outName_ = Utf8Path(out.filename());
      }
    }
  }

  bool Walk(const fs::path& folder, const fs::path& relative, std::string& error) {
    std::error_code ec;
    open_.push_back(fs::canonical(folder, ec));
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      fs::path rel = relative / it->path().filename();
      if (!Take(it->path(), rel, error)) return false;
    }
    if (ec) {
      error = "cannot read the folder " + Utf8Path(folder) + ": " + ec.message();
      return false;
    }
    open_.pop_back();
    return true;
  }

private:
  bool Take(const fs::path& path, const fs::path& rel, std::string& error) {
    std::error_code ec;
    fs::file_status own = fs::symlink_status(path, ec);
    bool link = fs::is_symlink(own);
    fs::file_status target = link ? fs::status(path, ec) : own;
    if (link && (ec || !fs::exists(target))) {
      leftOut_.push_back({Shown(rel), "a link that leads nowhere" + (ec ? " (" + ec.message() + ")" : std::string())});
      return true;
    }
    if (fs::is_directory(target)) {
      if (link && !options_.followLinks) {
        leftOut_.push_back({Shown(rel), "a link to a folder (--follow-links packs what it holds)"});
        return true;
      }
      fs::path real = fs::canonical(path, ec);
      if (link && !ec && std::find(open_.begin(), open_.end(), real) != open_.end()) {
        leftOut_.push_back({Shown(rel), "a link to a folder that holds it (a loop)"});
        return true;
      }
      return Walk(path, rel, error);
    }
    if (!fs::is_regular_file(target)) {
      leftOut_.push_back({Shown(rel), "not a regular file"});
      return true;
    }
    if (IsOutput(path)) {
      leftOut_.push_back({Shown(rel), "the setup being written"});
      return true;
    }
    files_.push_back({"", Utf8Path(path), Shown(rel)});
    return true;
  }

  // The setup and the disks of its set: their names in the output folder.
  bool IsOutput(const fs::path& path) const {
    std::error_code ec;
    if (outName_.empty() || fs::weakly_canonical(path.parent_path(), ec) != outFolder_ || ec) return false;
    std::string name = Utf8Path(path.filename());
    if (name == outName_) return true;
    if (name.size() < outName_.size() + 4 || name.compare(0, outName_.size() + 1, outName_ + ".") != 0) return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(outName_.size() + 1), name.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
  }

  const CollectOptions& options_;
  std::vector<CollectedFile>& files_;
  std::vector<LeftOut>& leftOut_;
  std::vector<fs::path> open_;  // the folders being walked, outermost first
  fs::path outFolder_;
  std::string outName_;
};

}  // namespace

std::string WindowsNameKey(std::string_view name) {
  std::u32string text;
  if (!DecodeUtf8(name, text)) return "";
  std::u32string key;
  auto endComponent = [&key]() {
    while (!key.empty() && (key.back() == '.' || key.back() == ' ')) key.pop_back();
  };
  for (char32_t c : text) {
    if (c == '/' || c == '\\') {
      endComponent();
      key += '\\';
    } else {
      key += UpperLetter(c);
    }
  }
  endComponent();
  return EncodeUtf8(key);
}

bool CollectFiles(const std::string& folder, const CollectOptions& options, std::vector<CollectedFile>& files,
                  std::vector<LeftOut>& leftOut, std::string& error) {
  std::error_code ec;
  fs::path root = FsPath(folder);
  if (!fs::is_directory(root, ec)) {
    error = "not a folder: " + folder;
    return false;
  }
  Collector collector(options, files, leftOut);
  if (!collector.Walk(root, fs::path(), error)) return false;

  // Two names that are one file on Windows would be glued together there; a
  // file and a folder of one name cannot both be made.
  std::map<std::string, const CollectedFile*> fileKeys, folderKeys;
  auto clash = [&error](const CollectedFile& a, const CollectedFile& b) {
    error = a.shown + " and " + b.shown + " are one file on Windows; rename one of them";
    return false;
  };
  for (const CollectedFile& file : files) {
    std::string key = WindowsNameKey(file.shown);
    if (key.empty()) {
      error = "a file name that is not UTF-8: " + file.shown;
      return false;
    }
    for (size_t cut = key.find('\\'); cut != std::string::npos; cut = key.find('\\', cut + 1))
      folderKeys.emplace(key.substr(0, cut), &file);
    auto [at, added] = fileKeys.emplace(key, &file);
    if (!added) return clash(*at->second, file);
  }
  for (const auto& [key, file] : fileKeys) {
    auto asFolder = folderKeys.find(key);
    if (asFolder != folderKeys.end()) return clash(*file, *asFolder->second);
  }

  for (CollectedFile& file : files) {
    std::string name = file.shown, bad;
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!Utf8ToCodePage(name, options.codePage, file.name, bad)) {
      error = "code page " + std::to_string(options.codePage) + " cannot hold \"" + bad + "\" of the file name " +
              file.shown + " (rename it, or set CodePage= in the settings)";
      return false;
    }
    // The rule the extractor applies: a name it would refuse makes a setup
    // that cannot be installed.
    if (EntryNameFault fault = CheckEntryName(file.name); fault != EntryNameFault::None) {
      error = "the file name " + name + " cannot be extracted on Windows: " + EntryNameFaultText(fault) +
              "; rename it";
      return false;
    }
  }
  std::sort(files.begin(), files.end(), [](const CollectedFile& a, const CollectedFile& b) { return a.name < b.name; });
  return true;
}

bool ParseByteSize(std::string_view text, int64_t& bytes) {
  size_t digits = 0;
  int64_t value = 0;
  for (; digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])); ++digits) {
    if (value > (INT64_MAX - 9) / 10) return false;
    value = value * 10 + (text[digits] - '0');
  }
  if (digits == 0) return false;
  std::string unit;
  for (char c : text.substr(digits)) unit += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int shift = 0;
  if (unit == "" || unit == "B") shift = 0;
  else if (unit == "K" || unit == "KB" || unit == "KIB") shift = 10;
  else if (unit == "M" || unit == "MB" || unit == "MIB") shift = 20;
  else if (unit == "G" || unit == "GB" || unit == "GIB") shift = 30;
  else return false;
  if (value == 0 || value > (INT64_MAX >> shift)) return false;
  bytes = value << shift;
  return true;
}

namespace {

// The checks on the launcher given as --stub.
bool CheckLauncher(const std::string& path, std::string& image, std::string& error) {
  if (!ReadWholeFile(path, image)) {
    error = "cannot read the launcher " + path;
    return false;
  }
  if (!IsPeImage(path)) {
    error = path + " is not a launcher: no Windows executable image (\"MZ\", and \"PE\" at 0x100)";
    return false;
  }
  if (TGFileInfo(path).HasMagic()) {
    error = path + " already holds a package (a built setup?): give the launcher without one";
    return false;
  }
  return true;
}

// A file the build may replace: missing, or a regular file that is not the
// launcher.
bool CheckTarget(const std::string& path, const std::string& stubPath, std::string& error) {
  std::error_code ec;
  fs::file_status status = fs::status(FsPath(path), ec);
  if (!fs::exists(status)) return true;
  std::string refused;
  if (fs::is_directory(status)) refused = " is a folder; --out names the setup file";
  else if (!fs::is_regular_file(status)) refused = " is not a regular file; the build would not replace it";
  else if (fs::equivalent(FsPath(path), FsPath(stubPath), ec)) refused = " is the launcher given as --stub; write the setup elsewhere";
  if (!refused.empty()) error = path + refused;
  return refused.empty();
}

// A disk that an earlier build of this set wrote: a package without an
// executable image, whose entries start at its first byte; or, for the
// first disk of a CD set (".001"), a launcher with a package.
bool IsDiskOfASet(const std::string& path, bool firstOfCdSet) {
  TPackTrailer trailer{};
  if (!LocateTrailer(path, trailer) || trailer.Magic != kPackMagic) return false;
  return firstOfCdSet ? IsPeImage(path) : !IsPeImage(path) && trailer.DataOffset == 0;
}

// A folder of our own beside the target, for the files being written.
bool MakeWorkFolder(const fs::path& beside, fs::path& folder, std::string& error) {
  std::random_device seed;
  std::error_code ec;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char name[32];
    std::snprintf(name, sizeof name, ".vorkit-pack-%08x", static_cast<unsigned>(seed()));
    folder = beside / name;
    if (fs::create_directory(folder, ec)) return true;
    if (ec) break;
  }
  error = "cannot create a folder for the new files in " + Utf8Path(beside) + ": " +
          (ec ? ec.message() : std::string("names in use"));
  return false;
}

// Converts a settings text to the package's code page.
bool ToCodePage(const std::string& text, int codePage, const std::string& what, std::string& out, std::string& error) {
  std::string bad;
  if (Utf8ToCodePage(text, codePage, out, bad)) return true;
  error = what + ": code page " + std::to_string(codePage) + " cannot hold \"" + bad + "\" (or it is not UTF-8)";
  return false;
}

// The settings texts in the package's code page.
bool ConvertTexts(const PackSettings& settings, std::string& engine, std::string& engineArgs, UpdateListItems& update,
                  DownloadListItems& download, std::string& error) {
  update = settings.update;
  download = settings.download;
  const int cp = settings.codePage;
  return ToCodePage(settings.engine, cp, "Engine", engine, error) &&
         ToCodePage(settings.engineArgs, cp, "EngineArgs", engineArgs, error) &&
         ToCodePage(settings.update.location, cp, "[Update] Location", update.location, error) &&
         ToCodePage(settings.update.infoFile, cp, "[Update] InfoFile", update.infoFile, error) &&
         ToCodePage(settings.update.agentExeName, cp, "[Update] AgentExeName", update.agentExeName, error) &&
         ToCodePage(settings.download.location, cp, "[Download] Location", download.location, error) &&
         ToCodePage(settings.download.fileName, cp, "[Download] FileName", download.fileName, error);
}

}  // namespace

bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                BuildReport& report, std::string& error) {
  std::string image;
  if (!CheckLauncher(request.stubPath, image, error) || !CheckTarget(request.outPath, request.stubPath, error))
    return false;

  std::vector<CollectedFile> files;
  CollectOptions collect{settings.codePage, request.followLinks, request.outPath};
  if (!request.filesDir.empty() && !CollectFiles(request.filesDir, collect, files, report.leftOut, error))
    return false;
  std::string engine, engineArgs;
  UpdateListItems update;
  DownloadListItems download;
  if (!ConvertTexts(settings, engine, engineArgs, update, download, error)) return false;
  std::string engineKey = WindowsNameKey(settings.engine);
  auto isEngine = [&](const CollectedFile& f) { return !engineKey.empty() && WindowsNameKey(f.shown) == engineKey; };
  bool hasEngine = std::any_of(files.begin(), files.end(), isEngine);
  if (settings.engineGiven && !settings.engine.empty() && !hasEngine) {
    error = "the engine " + settings.engine + " is not in the files folder";
    return false;
  }

  std::random_device seed;
  std::mt19937 random(seed());
  PackageLayout layout;
  std::vector<LanguageSection> languages = settings.languages;
  if (languages.empty()) languages.push_back({"English", {}});
  if (!BuildLanguageBlock(languages, layout.languageBlock, error) ||
      !BuildUpdateList(update, random, layout.updateList, error))
    return false;
  if (settings.hasDownloadList) {
    layout.hasDownloadList = true;
    if (!BuildDownloadList(download, random, layout.downloadList, error)) return false;
  }
  layout.options = settings.options;
  layout.webInstaller = settings.webInstaller;
  layout.confirmDownload = settings.confirmDownload;
  layout.createAgent = settings.createAgent;
  layout.isAgent = settings.isAgent;
  layout.checksum = settings.checksum;
  layout.signedLayout = settings.signedLayout;
  if (settings.signedLayout) layout.trailingBytes = CertificateBytes(settings.certificateBytes);
  layout.diskSize = request.diskSize;
  layout.cdSet = request.cdSet;
  layout.entrySize = request.entrySize;

  // Everything is written in a work folder beside the target; its paths
  // read as the target's in messages.
  const fs::path target = FsPath(request.outPath);
  const fs::path targetFolder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  fs::path work;
  std::error_code ec;
  if (!fs::is_directory(targetFolder, ec)) {
    error = "cannot create " + request.outPath + ": the folder " + Utf8Path(targetFolder) + " does not exist";
    return false;
  }
  if (!MakeWorkFolder(targetFolder, work, error)) return false;
  auto fail = [&](std::string message) {
    std::string workText = Utf8Path(work), folderText = Utf8Path(targetFolder);
    for (size_t at = message.find(workText); at != std::string::npos; at = message.find(workText, at + folderText.size()))
      message.replace(at, workText.size(), folderText);
    error = message;
    fs::remove_all(work, ec);
    return false;
  };

  std::vector<std::string> written;
  {
    PackageWriter writer(Utf8Path(work / target.filename()), std::move(image), std::move(layout));
    if (!writer.Begin()) return fail(writer.Error());
    for (const CollectedFile& file : files) {
      std::string header = file.name;
      if (isEngine(file)) header += "*" + engineArgs;
      Compression compression = StoredByPattern(settings, file.name) ? Compression::Store : settings.compression;
      bool compressed = false;
      // Read in pieces: a file of any size takes little memory.
      if (!writer.AddFileFromPath(header, FileDosTime(file.path), file.path, compression, settings.level, &compressed))
        return fail(writer.Error());
      built.push_back({header, writer.BytesOfLastFile(), compressed, writer.EntriesOfLastFile()});
    }
    if (!writer.Finish()) return fail(writer.Error());
    written = writer.Files();
  }

  // Every target is checked before any is replaced.
  std::vector<std::string> targets;
  for (const std::string& file : written) {
    targets.push_back(Utf8Path(targetFolder / FsPath(file).filename()));
    if (!CheckTarget(targets.back(), request.stubPath, error)) return fail(error);
  }
  for (size_t i = 0; i < written.size(); ++i) {
    fs::rename(FsPath(written[i]), FsPath(targets[i]), ec);
    if (ec) return fail("cannot move the new " + targets[i] + " into place: " + ec.message());
  }
  fs::remove_all(work, ec);
  report.files = targets;

  // Later disks of an earlier, longer build of this set would be taken for
  // disks of this one.
  const std::string firstDisk = request.cdSet ? request.outPath + ".001" : request.outPath;
  const std::string cdFirstDisk = request.outPath + ".001";
  if (!request.cdSet && FileExists(cdFirstDisk) && IsDiskOfASet(cdFirstDisk, true) && fs::remove(FsPath(cdFirstDisk), ec))
    report.removed.push_back(cdFirstDisk);
  int lastDisk = static_cast<int>(written.size()) - (request.cdSet ? 1 : 0);
  for (int disk = lastDisk + 1;; ++disk) {
    std::string stale = DiskFileName(firstDisk, disk);
    if (!FileExists(stale) || !IsDiskOfASet(stale, false) || !fs::remove(FsPath(stale), ec)) break;
    report.removed.push_back(stale);
  }
  return true;
}

bool BuildSetup(const BuildRequest& request, const PackSettings& settings, std::vector<BuiltEntry>& built,
                std::string& error) {
  BuildReport report;
  return BuildSetup(request, settings, built, report, error);
}

}  // namespace vk
