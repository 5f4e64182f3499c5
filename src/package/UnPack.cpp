#include "package/UnPack.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "package/PackFormatEntry.h"
#include "package/PackX.h"
#include "package/PackXEntries.h"
#include "package/ZLibOpen.h"
#include "system/BinFile.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"

namespace vk {

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// The unit's process-wide state: only the first failed write is shown.
struct UnPackState {
  int saveFailures = 0;
};
UnPackState& Globals() {
  static UnPackState state;
  return state;
}

std::string LocalPath(std::string name) {
  for (char& c : name)
    if (c == '\\' || c == '/') c = kSeparator;
  return name;
}

// errorText is the system's text, taken when the write failed: the queries
// made here would replace the last error.
std::string SaveFailureDetails(ExtractHost& host, const std::string& target, int64_t dataSize,
                               const std::string& errorText) {
  int64_t fileSize = FileSizeOf(target);
  return errorText + "<P>" + "  Data Size: <T>" + std::to_string(dataSize) + " Bytes<P>" +
         "  File Size:  <T>" + std::to_string(fileSize < 0 ? 0 : fileSize) + " Bytes<P>" +
         "  Bytes Free: <T>" + std::to_string(static_cast<int64_t>(host.DiskFree(target))) + " Bytes";
}

// What one extraction has made in its target folder. Files and folders are
// its own only when it created them: whatever was there before (a planted
// file, a link to elsewhere) is never written through.
class TargetFolder {
public:
  TargetFolder(const ExtractParams& params, ExtractHost& host)
      : dir_(params.TargetDir), host_(host), final_(FinalPathOf(params.TargetDir)) {}

  const std::string& Dir() const { return dir_; }
  std::string PathOf(const std::string& relative) const { return dir_ + kSeparator + LocalPath(relative); }

  // Opens the file of an entry: created new for the first entry of its name,
  // appended to for later ones when this extraction created it. Returns the
  // reason for a refusal ("" when open).
  std::string Open(const std::string& relative, BinFile& file) {
    std::string key = LocalPath(relative);
    auto made = files_.find(key);
    if (made != files_.end()) {
      if (!made->second.written) return "An earlier part of this file could not be written";
      if (!file.Open(PathOf(relative), BinFile::Mode::AppendExisting))
        return SystemReason("The file cannot be opened to append to it");
      if (file.FileIdentity() != made->second.identity) return Refuse(file, "The file was replaced during extraction");
      return CheckInside(file);
    }
    files_[key] = {};
    if (std::string refusal = MakeFolders(key); !refusal.empty()) return refusal;
    if (!file.Open(PathOf(relative), BinFile::Mode::CreateNew))
      return SystemReason("The file cannot be created new (something has its name already?)");
    if (std::string refusal = CheckInside(file); !refusal.empty()) return refusal;
    files_[key] = {file.FileIdentity(), true};
    return "";
  }

  // A part of the file could not be written: later parts are refused too.
  void Failed(const std::string& relative) { files_[LocalPath(relative)].written = false; }
  bool Written(const std::string& relative) const {
    auto made = files_.find(LocalPath(relative));
    return made != files_.end() && made->second.written;
  }

  // The final path of an open file lies inside the target folder (a link
  // swapped in for a folder after it was checked would lead elsewhere).
  std::string CheckInside(BinFile& file) const {
    if (final_.empty()) return "";  // the system cannot say: the folder checks stand alone
    std::string path = file.FinalPath();
    if (path.size() > final_.size() && path.compare(0, final_.size(), final_) == 0 &&
        (path[final_.size()] == '\\' || path[final_.size()] == '/'))
      return "";
    return Refuse(file, "The file lies outside the extraction folder");
  }

private:
  struct Made {
    BinFile::Identity identity;
    bool written = false;
  };

  // The system's text for a refusal, or what we know without it.
  std::string SystemReason(const char* fallback) const {
    std::string text = host_.LastErrorText();
    return text.empty() ? fallback : text;
  }

  static std::string Refuse(BinFile& file, const char* why) {
    file.Close();
    return why;
  }

  // Each folder on the way is one this extraction made, or a real folder
  // (not a link) that was there.
  std::string MakeFolders(const std::string& key) {
    for (size_t sep = key.find(kSeparator); sep != std::string::npos; sep = key.find(kSeparator, sep + 1)) {
      std::string folder = key.substr(0, sep);
      if (folders_.count(folder)) continue;
      std::string path = dir_ + kSeparator + folder;
      if (!IsRealFolder(path) && !MakeFolder(path)) {
        std::string error = host_.LastErrorText();
        return IsRealFolder(path) ? "" : "The folder " + path + " is a link or cannot be made" +
                                             (error.empty() ? "" : ": " + error);
      }
      folders_.insert(folder);
    }
    return "";
  }

  std::string dir_;
  ExtractHost& host_;
  std::string final_;
  std::map<std::string, Made> files_;  // by relative path
  std::set<std::string> folders_;      // checked or made, relative
};

// The run entry while the extraction goes on: the last one wins.
struct RunEntryState {
  bool set = false;
  std::string path, params;
};

// Receives each file entry from the reader and writes its file.
class EntryWriter : public EntrySink {
public:
  EntryWriter(TargetFolder& target, ExtractHost& host, RunEntryState& run) : target_(target), host_(host), run_(run) {}

  void Begin(const FileEntry& entry) override {
    ok_ = true;
    errorText_.clear();
    const EntryHeader& header = entry.header;
    path_ = header.path;
    targetPath_ = target_.PathOf(header.path);
    if (header.run) run_ = {true, header.path, header.params};
    if (EntryNameFault fault = CheckEntryName(header.path); fault != EntryNameFault::None) {
      // A name that would write outside the target folder, or that Windows
      // would take as another name, is refused, and never becomes the program
      // to start.
      LogLine(" Refused entry: " + header.path);
      Failed(std::string("The file name is refused: ") + EntryNameFaultText(fault));
      return;
    }
    if (!FileExists(targetPath_)) host_.Progress(1, 0, 0, nullptr, 1, 0);
    if (std::string refusal = target_.Open(header.path, file_); !refusal.empty()) Failed(refusal);
  }

  void Data(const char* data, size_t size) override {
    if (ok_ && file_.Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size))
      Failed(host_.LastErrorText());
  }

  // The payload is complete: set the date, report a failed write.
  void End(const FileEntry& entry) override {
    if (ok_ && entry.header.dosTime != 0) file_.SetDosTime(entry.header.dosTime);
    file_.Close();
    if (ok_) return;
    target_.Failed(path_);
    ReportFailure(entry.dataSize);
  }

private:
  void Failed(std::string errorText) {
    if (!ok_) return;
    ok_ = false;
    errorText_ = std::move(errorText);
    file_.Close();
  }

  void ReportFailure(int64_t dataSize) {
    host_.WriteFailed(targetPath_);
    if (++Globals().saveFailures != 1) return;
    host_.ShowError(targetPath_ + "<P><P>Unable to save Extracted File!<P><P>" +
                    SaveFailureDetails(host_, targetPath_, dataSize, errorText_));
  }

  TargetFolder& target_;
  ExtractHost& host_;
  RunEntryState& run_;
  BinFile file_;
  std::string path_, targetPath_, errorText_;
  bool ok_ = true;
};

// Writes the launcher without its file entries as an auto-update agent: the
// image and the string entries, the end pointer's low word cleared so the
// copy's trailer is found at its physical end, IsAgent set. Copied in pieces,
// whatever the size of the string entries, into a file created new.
void WriteAgentCopy(const ExtractParams& params, ExtractHost& host, TargetFolder& target, BinFile& disk,
                    int64_t firstFilePos) {
  std::string agentFile = params.AgentName.substr(params.AgentName.find_last_of("\\/:") + 1);
  if (!(EndsWith(".exe", params.SourceFile, true) || EndsWith(".exe.001", params.SourceFile, true))) return;
  if (!IsSafeEntryName(agentFile) || firstFilePos <= 0) return;
  TPackTrailer trailer{};
  if (!LocateTrailer(disk, trailer)) return;
  trailer.IsAgent = 1;
  trailer.TrailerSize = kTrailerSize;

  std::string path = target.PathOf(agentFile);
  BinFile out;
  std::string refusal = target.Open(agentFile, out);
  std::vector<char> buffer(TEntryReader::kPieceSize);
  for (int64_t pos = 0; refusal.empty() && pos < firstFilePos;) {
    int64_t piece = std::min<int64_t>(firstFilePos - pos, static_cast<int64_t>(buffer.size()));
    int64_t got = 0;
    if (!disk.ReadAt(pos, buffer.data(), piece, got) || got != piece) RaiseDamagedPackage("the launcher cannot be read");
    // The end pointer's low word lies in the first piece.
    if (pos == 0 && piece >= kEndPointerLowOffset + 4) std::memset(buffer.data() + kEndPointerLowOffset, 0, 4);
    if (out.Write(buffer.data(), piece) != piece) refusal = host.LastErrorText();
    pos += piece;
  }
  if (refusal.empty() && out.Write(&trailer, kTrailerSize) != kTrailerSize) refusal = host.LastErrorText();
  if (refusal.empty()) {
    if (uint32_t date = FileDosTime(params.SourceFile); date != 0) out.SetDosTime(date);
    LogLine(" New AU-Agent: " + path);
    return;
  }
  out.Close();
  host.WriteFailed(path);
  if (++Globals().saveFailures == 1)
    host.ShowError(path + "<P><P>Unable to save Extracted File!<P><P>" +
                   SaveFailureDetails(host, path, firstFilePos + kTrailerSize, refusal));
}

std::string ReplaceDiskNumber(const std::string& text, int disk) {
  return ReplaceAllNoCase(text, "<DISK_NUM>", std::to_string(disk));
}

}  // namespace

std::string DiskFileName(std::string_view sourceFile, int disk) {
  std::string base(sourceFile);
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".001") == 0) base.resize(base.size() - 4);
  return base + "." + ZeroPad(disk, 3);
}

void ResetSaveFailures() { Globals().saveFailures = 0; }

ExtractResult Extract(const ExtractParams& params, ExtractHost& host) {
  auto started = std::chrono::steady_clock::now();
  ExtractResult result;
  int disk = 1;
  bool goOn = true;
  TPackTrailer trailer{};
  std::string current = params.SourceFile;
  RunEntryState run;
  std::unique_ptr<TargetFolder> target;
  host.Progress(0, 0, 0, nullptr, 1, 0);

  for (;;) {
    if (FileExists(current)) {
      trailer = TPackTrailer{};
      LocateTrailer(current, trailer);
      if (disk == 1) WriteLogLine("FileInfo.FilesCount=" + std::to_string(trailer.FileCount));
      uint32_t sum = PackageChecksum(current, trailer.TrailerSize);
      result.ChecksumOk = sum == trailer.Checksum || sum == kUncheckedChecksum ||
                          trailer.Checksum == kUncheckedChecksum;
      if (!result.ChecksumOk) break;

      BinFile file(current, BinFile::Mode::Read);
      int64_t end = file.IsOpen() ? PackageEnd(file) : -1;
      WriteLogLine("FileLen=" + std::to_string(end));
      if (file.IsOpen() && end >= 0 && trailer.Magic == kPackMagic) {
        host.DiskStarted(disk, current, end - static_cast<int64_t>(trailer.DataOffset));
        EntrySpan span = FileEntrySpan(file, disk == 1);
        host.BytesRead(span.first - static_cast<int64_t>(trailer.DataOffset));  // the string entries
        if (disk == 1) host.Progress(0, 0, trailer.FileCount, nullptr, 1, 0);
        if (!CreateFolderTree(params.TargetDir))
          host.ShowError(params.TargetDir + "<P><P>Unable to create Directory!<P><P>" + host.LastErrorText());
        // The target's own path is taken once it exists.
        if (!target) target = std::make_unique<TargetFolder>(params, host);

        TEntryReader entries(file, span, host);
        EntryWriter writer(*target, host, run);
        while (entries.Next(writer)) {
        }
        if (disk == 1 && !params.AgentName.empty()) WriteAgentCopy(params, host, *target, file, span.first);
      }
    }

    if (!(trailer.Options & kOptMoreDisks)) break;
    host.GuardAutoPlay();
    ++disk;
    current = DiskFileName(params.SourceFile, disk);
    if (params.ForcePrompt || !FileExists(current)) {
      host.Eject(current);
      do {
        goOn = host.AskForDisk(disk, current, params.PromptCaption, ReplaceDiskNumber(params.PromptText, disk),
                               params.Charset, params.ButtonText);
        host.Wait(500);
      } while (goOn && !FileExists(current));
    }
    host.Progress(1, 0, 0, nullptr, 1, 0);
    if (!goOn) break;
  }

  // The program to start is one this extraction wrote whole.
  if (goOn && run.set && target && target->Written(run.path)) {
    result.RunPath = run.path;
    result.RunParams = run.params;
    result.RunEntry = run.path + kRunMarker + run.params;
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  WriteLogLine("UnCompressTime: " + std::to_string(elapsed.count()) + " MS");
  WriteLogLine("");
  host.Wait(500);
  return result;
}

}  // namespace vk
