// A console program for the pipe tests. Switches:
//   /out=N     writes N bytes to standard output (lines of digits)
//   /err=TEXT  writes TEXT to standard error
//   /oem       writes the OEM bytes 0x84 0x94 0x81 and a NUL in the middle of text
//   /read      reads standard input to its end first
//   /exit=N    ends with exit code N (default 0)
//   /sleep=MS  waits MS before ending
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Switch.h"

namespace {

// In pieces of at most 32 KB, as a buffered console program writes: Wine ends
// a program whose single write to a pipe does not reach its server in one go,
// which a large write under load may not ("wine client error: partial write").
void Write(DWORD which, const std::string& text) {
  constexpr size_t kPiece = 32 * 1024;
  for (size_t at = 0; at < text.size();) {
    DWORD written = 0;
    DWORD piece = static_cast<DWORD>(std::min(kPiece, text.size() - at));
    if (!WriteFile(GetStdHandle(which), text.data() + at, piece, &written, nullptr) || written == 0) return;
    at += written;
  }
}

}  // namespace

int main() {
  if (!Switch("read", "").empty()) {
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    }
  }
  long long count = atoll(Switch("out", "0").c_str());
  if (count > 0) {
    // Numbered lines, so a lost or doubled piece shows.
    std::string text;
    text.reserve(static_cast<size_t>(count) + 16);
    for (long long line = 0; static_cast<long long>(text.size()) < count; ++line) {
      std::string number = std::to_string(line);
      text += std::string(8 - number.size(), '0') + number + "\r\n";
    }
    text.resize(static_cast<size_t>(count));
    Write(STD_OUTPUT_HANDLE, text);
  }
  if (!Switch("oem", "").empty()) Write(STD_OUTPUT_HANDLE, std::string("a\x84\x94\x81z\0tail", 10));
  std::string err = Switch("err", "");
  if (!err.empty()) Write(STD_ERROR_HANDLE, err);
  Sleep(static_cast<DWORD>(atoi(Switch("sleep", "0").c_str())));
  return atoi(Switch("exit", "0").c_str());
}
