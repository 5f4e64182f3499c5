// The markup of the message box, portable. Messages are byte strings with
// "<P>" (line break), "<T>" (tab) and "<B>"..."</B>" (bold), tags in any
// letter case, and the escapes "\\n" and "\\t" (two backslashes and a
// letter). Every other text, other angle-bracket tags included, shows as it is.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// First stage: "\\n" becomes CR LF, "\\t" a tab (both exact case), then "<P>"
// and "<T>" in any case.
std::string PrepareMsgText(std::string_view text);

// A bold range of the plain text, [start, end) in 0-based character
// positions; a line break counts as its two characters CR LF.
struct BoldRange {
  uint32_t start = 0;
  uint32_t end = 0;
  bool operator==(const BoldRange&) const = default;
};

struct MsgMarkup {
  std::string text;  // the plain text, every tag gone
  std::vector<BoldRange> bold;
};

// Second stage, over a prepared text: a leading "<<b>" loses its first
// character; each "<B>" (any case) is removed and pairs with the first
// "</B>" of the text when that lies after it; a "</B>" standing before its
// "<B>" pairs with nothing, and every "</B>" left over is removed at the end.
MsgMarkup ParseBoldRanges(std::string_view prepared);

// Both stages.
MsgMarkup ParseMsgMarkup(std::string_view text);

// The message of a standard-mode box: the caption as a bold first line (upper
// case when it is one of the built-in captions), an empty line, the message
// and a line break.
std::string StandardModeMessage(std::string_view caption, std::string_view message);

}  // namespace vk
