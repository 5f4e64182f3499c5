#include "package/UnPack.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "package/PackX.h"
#include "package/VSUB.h"
#include "package/ZLibOpen.h"
#include "system/BinFile.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"

namespace vk {

namespace {

// Packages are read and inflated in pieces of this size, so memory stays flat
// whatever the size of an entry.
constexpr size_t kPieceSize = 256 * 1024;
// An entry header is a name and a date; anything longer without its NUL is
// not a header.
constexpr size_t kMaxHeaderSize = 32 * 1024;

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

// The reason shown for an entry whose name would leave the target folder.
constexpr const char* kUnsafeNameText = "The file name points outside the extraction folder";

[[noreturn]] void Damaged() { throw EZLibError("damaged package"); }

// errorText is the system's text, taken when the write failed: the queries
// made here would replace the last error.
std::string SaveFailureDetails(ExtractHost& host, const std::string& target, int64_t dataSize,
                               const std::string& errorText) {
  int64_t fileSize = FileSizeOf(target);
  return errorText + "<P>" + "  Data Size: <T>" + std::to_string(dataSize) + " Bytes<P>" +
         "  File Size:  <T>" + std::to_string(fileSize < 0 ? 0 : fileSize) + " Bytes<P>" +
         "  Bytes Free: <T>" + std::to_string(static_cast<int64_t>(host.DiskFree(target))) + " Bytes";
}

// Makes the folders that entries go to; a run of files in one folder asks the
// file system once.
class FolderMaker {
public:
  void Make(const std::string& folder) {
    if (folder == last_) return;
    CreateFolderTree(folder);
    last_ = folder;
  }

private:
  std::string last_;
};

// Receives one file entry's payload as it arrives: the header up to the first
// NUL, then the file's bytes, written straight to the target file.
class EntryWriter {
public:
  EntryWriter(const ExtractParams& params, ExtractHost& host, FolderMaker& folders, std::string& runEntry)
      : params_(params), host_(host), folders_(folders), runEntry_(runEntry) {}

  void Take(const char* data, size_t size) {
    if (state_ == State::Header) {
      const char* nul = static_cast<const char*>(std::memchr(data, '\0', size));
      size_t headerPart = nul ? static_cast<size_t>(nul - data) : size;
      if (header_.size() + headerPart > kMaxHeaderSize) {
        state_ = State::Skip;
        return;
      }
      header_.append(data, headerPart);
      if (!nul) return;
      Begin();
      data += headerPart + 1;
      size -= headerPart + 1;
    }
    if (state_ != State::Data) return;
    dataSize_ += static_cast<int64_t>(size);
    if (ok_ && size > 0 && file_.Write(data, static_cast<int64_t>(size)) != static_cast<int64_t>(size))
      Failed(host_.LastErrorText());
  }

  // The payload is complete: set the date, report a failed write.
  void Finish() {
    if (state_ != State::Data) return;
    if (ok_ && date_ != 0) file_.SetDosTime(date_);
    file_.Close();
    if (!ok_) ReportFailure();
  }

private:
  enum class State { Header, Data, Skip };

  void Begin() {
    // A payload without a header (or an empty one) is skipped.
    if (header_.empty()) {
      state_ = State::Skip;
      return;
    }
    state_ = State::Data;
    std::string name = SUB::Item(header_, 0, "");
    date_ = static_cast<uint32_t>(ToInt64(SUB::Item(header_, 1, ""), 0));
    size_t star = name.find('*');
    if (star != std::string::npos) name.resize(star);
    target_ = params_.TargetDir + kSeparator + LocalPath(name);
    if (!IsSafeEntryName(name)) {
      // A name that would write outside the target folder is refused, and
      // never becomes the program to start.
      LogLine(" Refused entry: " + name);
      Failed(kUnsafeNameText);
      return;
    }
    if (header_.find('*') != std::string::npos) runEntry_ = header_;
    if (star != std::string::npos) runEntry_ = SUB::Item(header_, 0, "");
    if (!FileExists(target_)) host_.Progress(1, 0, 0, nullptr, 1, 0);
    if (size_t slash = target_.find_last_of(kSeparator); slash != std::string::npos && slash > params_.TargetDir.size())
      folders_.Make(target_.substr(0, slash));
    if (!file_.Open(target_, BinFile::Mode::Append)) Failed(host_.LastErrorText());
  }

  void Failed(std::string errorText) {
    ok_ = false;
    errorText_ = std::move(errorText);
  }

  static std::string LocalPath(std::string name) {
    for (char& c : name)
      if (c == '\\' || c == '/') c = kSeparator;
    return name;
  }

  void ReportFailure() {
    host_.WriteFailed(target_);
    if (++Globals().saveFailures != 1) return;
    host_.ShowError(target_ + "<P><P>Unable to save Extracted File!<P><P>" +
                    SaveFailureDetails(host_, target_, dataSize_, errorText_));
  }

  const ExtractParams& params_;
  ExtractHost& host_;
  FolderMaker& folders_;
  std::string& runEntry_;
  State state_ = State::Header;
  std::string header_;
  std::string target_;
  uint32_t date_ = 0;
  BinFile file_;
  bool ok_ = true;
  std::string errorText_;
  int64_t dataSize_ = 0;
};

// One disk file being read: bounded reads that pump between pieces.
class DiskReader {
public:
  DiskReader(BinFile& file, int64_t end, ExtractHost& host) : file_(file), end_(end), host_(host) {}

  int64_t Position() const { return pos_; }
  bool SeekTo(int64_t pos) {
    pos_ = pos;
    return file_.Seek(pos);
  }

  // Exactly count bytes, else the package is damaged.
  void ReadExact(void* buffer, int64_t count) {
    if (count < 0 || pos_ + count > end_) Damaged();
    int64_t got = file_.Read(buffer, count);
    if (got != count) Damaged();
    pos_ += count;
    host_.BytesRead(count);
  }

  // Streams count bytes to take(data, size) in bounded pieces.
  template <typename Take>
  void Stream(int64_t count, Take&& take) {
    if (count < 0 || pos_ + count > end_) Damaged();
    while (count > 0) {
      size_t piece = static_cast<size_t>(count < static_cast<int64_t>(kPieceSize) ? count : kPieceSize);
      ReadExact(buffer_.data(), static_cast<int64_t>(piece));
      take(buffer_.data(), piece);
      count -= static_cast<int64_t>(piece);
      host_.Pump();
    }
  }

  // Moves past count bytes without reading them (string entries).
  void Skip(int64_t count) {
    if (count < 0 || pos_ + count > end_) Damaged();
    if (!SeekTo(pos_ + count)) Damaged();
    host_.BytesRead(count);
  }

  char* Buffer() { return buffer_.data(); }

private:
  BinFile& file_;
  int64_t end_;
  ExtractHost& host_;
  int64_t pos_ = 0;
  std::vector<char> buffer_ = std::vector<char>(kPieceSize);
};

// Writes the launcher without its file entries as an auto-update agent: the
// image and the string entries, the end pointer's low word cleared so the
// copy's trailer is found at its physical end, IsAgent set. Copied in pieces
// through the reader's buffer, whatever the size of the string entries.
void WriteAgentCopy(const ExtractParams& params, BinFile& disk, int64_t firstFilePos, char* buffer) {
  std::string agentFile = params.AgentName.substr(params.AgentName.find_last_of("\\/:") + 1);
  if (!(EndsWith(".exe", params.SourceFile, true) || EndsWith(".exe.001", params.SourceFile, true))) return;
  if (!IsSafeEntryName(agentFile) || firstFilePos <= 0) return;
  TPackTrailer trailer{};
  if (!LocateTrailer(disk, trailer)) return;
  trailer.IsAgent = 1;
  trailer.TrailerSize = kTrailerSize;

  std::string target = params.TargetDir + kSeparator + agentFile;
  BinFile out(target, BinFile::Mode::Create);
  bool ok = out.IsOpen();
  for (int64_t pos = 0; ok && pos < firstFilePos;) {
    int64_t piece = std::min<int64_t>(firstFilePos - pos, static_cast<int64_t>(kPieceSize));
    int64_t got = 0;
    if (!disk.ReadAt(pos, buffer, piece, got) || got != piece) Damaged();
    // The end pointer's low word lies in the first piece.
    if (pos == 0 && piece >= kEndPointerLowOffset + 4) std::memset(buffer + kEndPointerLowOffset, 0, 4);
    ok = out.Write(buffer, piece) == piece;
    pos += piece;
  }
  ok = ok && out.Write(&trailer, kTrailerSize) == kTrailerSize;
  if (uint32_t date = FileDosTime(params.SourceFile); ok && date != 0) out.SetDosTime(date);
  LogLine(" New AU-Agent: " + target);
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

namespace {
// A Windows device name (CON, NUL, COM1, ...), with or without an extension:
// in any folder it opens the device, not a file.
bool IsDeviceName(std::string_view part) {
  std::string base = UpperCase(part.substr(0, part.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
         base[3] <= '9';
}
}  // namespace

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/') return false;
  if (name.find(':') != std::string_view::npos) return false;  // drive or alternate stream
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    bool dotsAndBlanks = !part.empty() && part.find_first_not_of(". ") == std::string_view::npos;
    if (dotsAndBlanks && part != "." && part.find('.') != std::string_view::npos) return false;
    if (IsDeviceName(part)) return false;
    start = end + 1;
  }
  return true;
}

void ResetSaveFailures() { Globals().saveFailures = 0; }

ExtractResult Extract(const ExtractParams& params, ExtractHost& host) {
  auto started = std::chrono::steady_clock::now();
  ExtractResult result;
  int disk = 1;
  int entry = 0;
  bool goOn = true;
  TPackTrailer trailer{};
  std::string current = params.SourceFile;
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
        // The first entry lies before the trailer, else the package is damaged.
        if (static_cast<int64_t>(trailer.DataOffset) > end - kTrailerSize) Damaged();
        DiskReader reader(file, end - kTrailerSize, host);
        if (!reader.SeekTo(trailer.DataOffset)) Damaged();
        if (disk == 1) host.Progress(0, 0, trailer.FileCount, nullptr, 1, 0);
        if (!CreateFolderTree(params.TargetDir))
          host.ShowError(params.TargetDir + "<P><P>Unable to create Directory!<P><P>" + host.LastErrorText());

        int version = trailer.Version == 0 ? 2 : trailer.Version;
        int64_t firstFilePos = 0;
        TInflater inflater;
        FolderMaker folders;
        while (end - reader.Position() > kTrailerSize) {
          host.Pump();
          int32_t n = 0;
          reader.ReadExact(&n, 4);
          bool compressed = n > 0;
          int64_t length = n < 0 ? -static_cast<int64_t>(n) : n;
          ++entry;
          if (entry <= version) {
            reader.Skip(length);
            if (entry == version) firstFilePos = reader.Position();
            continue;
          }
          EntryWriter writer(params, host, folders, result.RunEntry);
          if (compressed) {
            inflater.Reset();
            reader.Stream(length, [&](const char* data, size_t size) {
              inflater.Feed(data, size, [&](const char* out, size_t produced) { writer.Take(out, produced); });
            });
            if (!inflater.Ended()) throw EZLibError(-5);  // the stream stops short
          } else {
            reader.Stream(length, [&](const char* data, size_t size) { writer.Take(data, size); });
          }
          writer.Finish();
        }
        if (disk == 1) WriteAgentCopy(params, file, firstFilePos, reader.Buffer());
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

  if (!goOn) result.RunEntry.clear();
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  WriteLogLine("UnCompressTime: " + std::to_string(elapsed.count()) + " MS");
  WriteLogLine("");
  host.Wait(500);
  return result;
}

}  // namespace vk
