// vorkit-pack extract.
#include "PackExtract.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "package/PackX.h"
#include "package/UnPack.h"
#include "package/ZLibOpen.h"
#include "system/BinFile.h"

#ifdef _WIN32
#include <io.h>

#include "system/UtilsLastError.h"
#else
#include <unistd.h>
#endif

namespace vk {

namespace {

namespace fs = std::filesystem;

// The same values as the packer's main, so RunExtract's result can be returned as the exit code.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kBarWidth = 30;
// Redraw at most ten times a second, so the terminal does not slow the work.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
// Disk sets end long before this; it only bounds the search for disk files.
constexpr int kMaxDisks = 9999;

// Decides the Auto progress mode: the bar is drawn only when stderr is a terminal.
bool IsTerminal(std::FILE* stream) {
#ifdef _WIN32
  return _isatty(_fileno(stream)) != 0;
#else
  return isatty(fileno(stream)) != 0;
#endif
}

// Windows reads the last error through LastErrorText; other systems use errno.
std::string SystemErrorText() {
#ifdef _WIN32
  return LastErrorText();
#else
  return std::strerror(errno);
#endif
}

// Package bytes of a disk file: from its first entry to its package end.
int64_t PackageBytes(const std::string& path) {
  // A file that cannot be opened, has no trailer or has the wrong magic gives 0, which RunExtract
  // treats as a foreign disk. Otherwise the result runs from DataOffset to PackageEnd: 40960 to
  // 1089536 gives 1048576.
  BinFile file(path, BinFile::Mode::Read);
  TPackTrailer trailer{};
  if (!file.IsOpen() || !LocateTrailer(file, trailer) || trailer.Magic != kPackMagic) return 0;
  int64_t end = PackageEnd(file);
  return end > static_cast<int64_t>(trailer.DataOffset) ? end - static_cast<int64_t>(trailer.DataOffset) : 0;
}

// The surroundings of the extractor on a console.
class ConsoleHost : public ExtractHost {
public:
  // total is the sum that RunExtract measured. With bar false, Draw does nothing, but failures are
  // still recorded.
  ConsoleHost(std::FILE* err, bool bar, int64_t total) : err_(err), bar_(bar), total_(total) {}

  // Returning false means no medium is waited for. missingDisk_ is turned into exit code 1 after
  // Extract returns.
  bool AskForDisk(int disk, const std::string& path, const std::string&, const std::string&, int,
                  const std::string&) override {
    // Ending the bar first keeps the message from overwriting the current frame.
    EndBar();
    std::fprintf(err_, "vorkit-pack: disk %d of the set is missing: %s\n", disk, path.c_str());
    missingDisk_ = true;
    return false;
  }
  void ShowError(const std::string& text) override {
    EndBar();
    std::string plain = PlainText(text), line;
    std::fputs("vorkit-pack:", err_);
    // One message, its lines indented under the first; blank lines dropped.
    const char* indent = " ";
    // The <= bound also handles the last line and empty text. For example, "Cannot write<P>a.txt"
    // prints "vorkit-pack: Cannot write" and then "    a.txt".
    for (size_t start = 0; start <= plain.size();) {
      size_t end = plain.find('\n', start);
      if (end == std::string::npos) end = plain.size();
      line = plain.substr(start, end - start);
      if (line.find_first_not_of(" \t") != std::string::npos) {
        std::fprintf(err_, "%s%s\n", indent, line.c_str());
        indent = "    ";
      }
      start = end + 1;
    }
    failed_ = true;
  }
  void WriteFailed(const std::string& target) override {
    // The first failure is shown in full by ShowError.
    if (writeFailures_++ > 0) {
      EndBar();
      std::fprintf(err_, "vorkit-pack: cannot write %s\n", target.c_str());
    }
    failed_ = true;
  }
  // A disk change forces a redraw, so the "disk N" label appears at once.
  void DiskStarted(int disk, const std::string&, int64_t) override {
    disk_ = disk;
    Draw(true);
  }
  // The counts accumulate on every call, but Draw throttles the output.
  void BytesRead(int64_t count) override {
    done_ += count;
    Draw(false);
  }
  std::string LastErrorText() override { return SystemErrorText(); }
  double DiskFree(const std::string& path) override {
    std::error_code ec;
    // Measures the free space of the parent folder of path; any error reports 0 bytes.
    fs::space_info space = fs::space(fs::path(path).parent_path(), ec);
    return ec ? 0 : static_cast<double>(space.available);
  }

  // The last frame, complete when nothing went wrong.
  void Done() {
    // Success sets the bar to 100% even if BytesRead fell short of total_; on failure, the bar
    // stays where it stopped.
    if (!failed_ && !missingDisk_) done_ = total_;
    Draw(true);
    EndBar();
  }
  void EndBar() {
    // The newline is written only after a frame, so repeated calls, or calls with no bar, print
    // nothing.
    if (drawn_) std::fputc('\n', err_);
    drawn_ = false;
  }

  bool Failed() const { return failed_; }
  bool MissingDisk() const { return missingDisk_; }
  int WriteFailures() const { return writeFailures_; }

private:
  void Draw(bool force) {
    if (!bar_) return;
    auto now = std::chrono::steady_clock::now();
    if (!force && now - lastDraw_ < kRedrawInterval) return;
    lastDraw_ = now;
    // If the reads exceed the measured total, the total grows so the numbers shown stay
    // consistent.
    if (done_ > total_) total_ = done_;
    std::string line = ProgressLine(done_, total_, disk_, kBarWidth);
    size_t width = line.size();
    // The padding erases what a longer earlier frame left after the carriage return; lastWidth_
    // keeps the unpadded width.
    if (line.size() < lastWidth_) line.append(lastWidth_ - line.size(), ' ');  // covers a longer frame
    lastWidth_ = width;
    std::fprintf(err_, "\r%s", line.c_str());
    std::fflush(err_);
    drawn_ = true;
  }

  std::FILE* err_;
  bool bar_;
  int64_t total_;
  int64_t done_ = 0;
  int disk_ = 1;
  bool drawn_ = false;
  size_t lastWidth_ = 0;
  std::chrono::steady_clock::time_point lastDraw_{};
  bool failed_ = false;
  bool missingDisk_ = false;
  int writeFailures_ = 0;
};

int Fail(std::FILE* err, const std::string& message) {
  std::fprintf(err, "vorkit-pack: %s\n", message.c_str());
  return kExitFailed;
}

std::string MiB(int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

}  // namespace

std::string ProgressLine(int64_t done, int64_t total, int disk, int barWidth) {
  // Integer percent, clamped to 0..100; a total of 0 shows 100. For example, 3 MiB of 8 MiB gives
  // 37%, 37 * 30 / 100 = 11 '#' and 19 '-', and "3.0/8.0 MiB".
  int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  int filled = percent * barWidth / 100;
  std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                     std::string(static_cast<size_t>(barWidth - filled), '-') + "] ";
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "%3d%%  %s/%s MiB", percent, MiB(done).c_str(), MiB(total).c_str());
  line += numbers;
  // The disk label appears only from disk 2 onward.
  if (disk > 1) line += "  disk " + std::to_string(disk);
  return line;
}

std::string PlainText(std::string_view markup) {
  std::string text;
  for (size_t i = 0; i < markup.size(); ++i) {
    // Only single-letter P, T and B tags, in either case and with or without a slash, are removed:
    // P becomes a newline, T a tab, and B nothing. Any other '<', as in "a < b", "<br>" or an
    // unclosed '<', is kept as text.
    if (markup[i] == '<') {
      size_t close = markup.find('>', i);
      std::string_view tag = close == std::string_view::npos ? "" : markup.substr(i + 1, close - i - 1);
      if (!tag.empty() && tag.front() == '/') tag.remove_prefix(1);
      bool isTag = tag.size() == 1 && std::strchr("PpTtBb", tag.front()) != nullptr;
      if (isTag) {
        if (tag == "P" || tag == "p") text += '\n';
        else if (tag == "T" || tag == "t") text += '\t';
        i = close;
        continue;
      }
    }
    text += markup[i];
  }
  return text;
}

int RunExtract(const ExtractRequest& request, std::FILE* out, std::FILE* err) {
  // A CD set's launcher holds no files: they start in its .001 disk, as the
  // launcher itself would restart from there.
  std::string source = request.package;
  if (!FileExists(source)) return Fail(err, "cannot open " + source);
  TGFileInfo info(source);
  if (!info.HasMagic()) return Fail(err, source + " is not a package");
  // A CD set's launcher is replaced by its .001 disk, which must exist beside it.
  if (info.SpanCd()) {
    if (!FileExists(source + ".001"))
      return Fail(err, source + " is a CD set's launcher, and its first disk " + source + ".001 is missing");
    source += ".001";
    std::fprintf(out, "%s is a CD set's launcher: extracting from %s\n", request.package.c_str(), source.c_str());
  }

  // Every file is created new: anything already there would clash.
  std::string target = request.targetDir;
  while (target.size() > 1 && (target.back() == '/' || target.back() == '\\')) target.pop_back();
  if (target.empty()) return Fail(err, "extract needs --to DIR");
  std::error_code ec;
  // An existing file, or a non-empty folder, is refused; a missing target passes this check.
  if (fs::exists(target, ec) && !(fs::is_directory(target, ec) && fs::is_empty(target, ec)))
    return Fail(err, target + " is not an empty folder (extracted files are created new and would clash with what is there)");

  // The disks at hand: their sizes for the bar, and no foreign file among
  // them (the extractor would skip it and follow whatever its last bytes say).
  int64_t total = PackageBytes(source);
  // The scan stops at the first number with no file, so disks after a gap are not counted; the
  // extractor then reaches them through AskForDisk.
  for (int disk = 2; disk <= kMaxDisks && FileExists(DiskFileName(source, disk)); ++disk) {
    int64_t bytes = PackageBytes(DiskFileName(source, disk));
    // A file with no package trailer among the disks stops the run before anything is extracted.
    if (bytes <= 0) return Fail(err, DiskFileName(source, disk) + " is not a disk of a package");
    total += bytes;
  }
  bool bar = request.progress == ExtractRequest::ProgressBar::Always ||
             (request.progress == ExtractRequest::ProgressBar::Auto && IsTerminal(err));
  ConsoleHost host(err, bar, total);

  ExtractParams params;
  params.SourceFile = source;
  params.TargetDir = target;
  params.AgentName = request.agentName;
  // Resets the save-failure state held outside this call before a new extraction.
  ResetSaveFailures();
  ExtractResult result;
  try {
    result = Extract(params, host);
  } catch (const EZLibError& e) {
    host.EndBar();
    return Fail(err, "extraction stopped: " + (e.Code() != 0 ? ReadErrorText(e) : std::string(e.what())));
  }
  host.Done();

  // Checked in this order: checksum, then missing disk, then write failures. A failure seen only
  // through ShowError has already been printed, so it returns 1 with no further message.
  if (!result.ChecksumOk) return Fail(err, "a disk file of " + source + " fails its checksum (or is missing)");
  if (host.MissingDisk()) return Fail(err, "extraction stopped: the set is incomplete");
  if (host.WriteFailures() > 0) return Fail(err, std::to_string(host.WriteFailures()) + " file(s) could not be written");
  if (host.Failed()) return kExitFailed;

  int64_t files = 0, bytes = 0;
  // The target was empty or missing before, so this count covers exactly what the extraction
  // wrote, the agent copy included. A walk error just ends the count.
  for (fs::recursive_directory_iterator it(target, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    ++files;
    bytes += static_cast<int64_t>(it->file_size(ec));
  }
  std::fprintf(out, "%s: %lld files, %lld bytes\n", target.c_str(), static_cast<long long>(files),
               static_cast<long long>(bytes));
  // Printed only when the extraction reported a run entry.
  if (!result.RunEntry.empty()) std::fprintf(out, "run entry: %s\n", result.RunEntry.c_str());
  return kExitOk;
}

}  // namespace vk
