// The portable half of the version queries (unit UtilsVersion).
#pragma once
#include <string>
#include <string_view>

namespace vk {

// A version text as `parts` numbers of at least `width` digits joined by ".":
// "," counts as ".", characters other than digits and "." are dropped, missing
// or empty numbers count as 0 (6.3.9600.17415, width 2, parts 4 gives
// 06.03.9600.17415).
std::string ReformatVersion(std::string_view text, int width, int parts);

}  // namespace vk
