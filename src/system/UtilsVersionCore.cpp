// The portable half of the version queries: reformatting a version text.
#include "system/UtilsVersionCore.h"

#include <algorithm>

namespace vk {

std::string ReformatVersion(std::string_view text, int width, int parts) {
  // Widths and counts come from our own callers; keep them sane all the same.
  width = std::clamp(width, 1, 32);
  parts = std::clamp(parts, 0, 32);
  std::string kept;
  for (char c : text) {
    if (c == ',') c = '.';
    if (c == '.' || (c >= '0' && c <= '9')) kept.push_back(c);
  }
  std::string out;
  size_t at = 0;
  for (int i = 0; i < parts; ++i) {
    std::string number;
    if (at <= kept.size()) {
      size_t dot = kept.find('.', at);
      if (dot == std::string::npos) dot = kept.size();
      number = kept.substr(at, dot - at);
      at = dot + 1;
    }
    // Digits only: leading zeros off, then padded; no overflow whatever the length.
    size_t first = number.find_first_not_of('0');
    std::string_view digits = first == std::string::npos ? std::string_view("0")
                                                         : std::string_view(number).substr(first);
    if (i > 0) out.push_back('.');
    if (digits.size() < static_cast<size_t>(width)) out.append(width - digits.size(), '0');
    out.append(digits);
  }
  return out;
}

}  // namespace vk
