/*
 * Reads and writes whole text files through BinFile. ReadFileText returns one exact slice or
 * nothing. WriteFileText picks one write or a chunked loop with progress calls via WriteChunkSize,
 * and both writers end in Finish, which sets the date only after a complete write.
 */
#include "system/FilesText.h"

#include "system/BinFile.h"
#include "system/UtilsText.h"

namespace vk {

namespace {
constexpr int64_t kMiB = 1048576;

// Sets the date once the data is complete; a partial file keeps the system's date.
bool Finish(BinFile& file, bool complete, uint32_t fileDate) {
  if (complete && fileDate != 0) file.SetDosTime(fileDate);
  file.Close();
  return complete;
}
}  // namespace

std::string ReadFileText(const std::string& path, int64_t maxLen, bool trim, int64_t offset) {
  std::string text;
  try {
    BinFile file;
    if (FileExists(path) && file.Open(path, BinFile::Mode::Read)) {
      int64_t size = file.Size();
      int64_t count = size - offset;
      if (maxLen > 0 && maxLen < count) count = maxLen;
      // A negative or out-of-file offset reads nothing; size 100, offset 90, maxLen 50 reads 10
      // bytes.
      if (offset >= 0 && offset < size && count > 0) {
        text.resize(static_cast<size_t>(count));
        int64_t got = 0;
        if (!file.ReadAt(offset, text.data(), count, got) || got != count) text.clear();
      }
    }
  } catch (...) {
    // No memory for a huge file: the caller gets what a missing file gives.
    text.clear();
  }
  return trim ? Trim(text) : text;
}

int64_t WriteChunkSize(int64_t n, bool hooked) {
  if (!hooked && n <= kMiB) return 0;
  int64_t tenth = n / 10;
  // 5 MiB unhooked gives a tenth, 524288; 20 MiB is capped at 1 MiB; hooked, 500 bytes go as one
  // chunk of 500 and 5000 bytes in chunks of 1024.
  if (tenth <= 1024) return n < 1024 ? n : 1024;
  return tenth < kMiB ? tenth : kMiB;
}

bool WriteFileText(const std::string& path, std::string_view data, uint32_t fileDate, bool append,
                   const WriteProgressHook& progress) {
  BinFile file;
  if (!file.Open(path, append ? BinFile::Mode::Append : BinFile::Mode::Create)) return false;
  const int64_t n = static_cast<int64_t>(data.size());
  int64_t done = 0;
  int64_t chunk = WriteChunkSize(n, static_cast<bool>(progress));
  // An empty write with a hook still gets its one call with total and done both 0.
  if (chunk > 0 || (progress && n == 0)) {
    bool cancel = false;
    if (progress) progress(n, 0, cancel);
    while (done < n && !cancel) {
      int64_t piece = n - done < chunk ? n - done : chunk;
      int64_t put = file.Write(data.data() + done, piece);
      // A write that puts nothing ends the loop; done then falls short of n and the result is
      // false.
      if (put <= 0) break;
      done += put;
      if (progress) progress(n, done, cancel);
    }
  } else if (n > 0) {
    int64_t put = file.Write(data.data(), n);
    if (put > 0) done = put;
  }
  return Finish(file, done == n, fileDate);
}

bool AppendFileText(const std::string& path, std::string_view text, bool addLineBreak, uint32_t fileDate) {
  std::string line(text);
  if (addLineBreak) line.append("\r\n");
  BinFile file;
  if (!file.Open(path, BinFile::Mode::Append)) return false;
  int64_t put = line.empty() ? 0 : file.Write(line.data(), static_cast<int64_t>(line.size()));
  return Finish(file, put == static_cast<int64_t>(line.size()), fileDate);
}

}  // namespace vk
