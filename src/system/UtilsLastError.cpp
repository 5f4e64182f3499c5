/*
 * Turns the calling thread's last error code into the system's message text. The text is capped at
 * 256 characters and its trailing blanks, line breaks and full stops are dropped, while LocalText
 * frees the buffer the system allocated.
 */
#include "system/UtilsLastError.h"

#include <windows.h>

namespace vk {

namespace {
constexpr size_t kMaxErrorText = 256;

struct LocalText {
  char* text = nullptr;
  ~LocalText() { if (text) LocalFree(text); }
};
}  // namespace

std::string LastErrorText() {
  // Read first, before any later call can overwrite it.
  DWORD code = GetLastError();
  try {
    // The system allocates, so a message longer than our limit is cut, not lost.
    LocalText message;
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, reinterpret_cast<char*>(&message.text), 0, nullptr);
    std::string text;
    if (n > 0 && message.text) text.assign(message.text, n < kMaxErrorText ? n : kMaxErrorText);
    // E.g. "Access is denied.\r\n" ends as "Access is denied".
    while (!text.empty()) {
      unsigned char last = static_cast<unsigned char>(text.back());
      if (last > ' ' && last != '.') break;
      text.pop_back();
    }
    return text;
  } catch (...) {
    return "Error Reading \"SysUtils.SysErrorMessage(GetLastError)\"";
  }
}

}  // namespace vk
