// Whole-file text reads and writes over the file seam (unit Files). None of
// them raises: a failure is an empty string or false.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vk {

// Called before a chunked write (done 0) and after every chunk; setting cancel
// stops the write after the current chunk.
using WriteProgressHook = std::function<void(int64_t total, int64_t done, bool& cancel)>;

// Up to maxLen bytes (0: to the end) from offset on; empty when the file is
// missing or cannot be opened, the offset lies outside it, or a read comes up
// short. With trim, blanks and control characters leave both ends.
std::string ReadFileText(const std::string& path, int64_t maxLen = 0, bool trim = false, int64_t offset = 0);

// Writes data to the file (created or emptied; with append, added to its end,
// the file created when missing). Data over 1 MiB, and every write with a hook,
// goes in chunks (WriteChunkSize). fileDate, a DOS date-time, is set when not
// 0 and every byte was written. True when the file was opened and every byte
// written.
bool WriteFileText(const std::string& path, std::string_view data, uint32_t fileDate = 0, bool append = false,
                   const WriteProgressHook& progress = nullptr);

// Adds text (and CR LF with addLineBreak) to the end of the file in one write,
// creating the file when missing.
bool AppendFileText(const std::string& path, std::string_view text, bool addLineBreak = true, uint32_t fileDate = 0);

// The chunk size of a write of n bytes: a tenth, at most 1 MiB, at least 1024
// bytes or all of them; 0 when the data goes in one write (no hook, 1 MiB or less).
int64_t WriteChunkSize(int64_t n, bool hooked);

}  // namespace vk
