#include "update/VMsgBoxMarkup.h"

#include "system/UtilsText.h"
#include "update/VMsgBoxLayout.h"

namespace vk {

std::string PrepareMsgText(std::string_view text) {
  std::string prepared = ReplaceAll(text, "\\\\n", "\r\n");
  prepared = ReplaceAll(prepared, "\\\\t", "\t");
  prepared = ReplaceAllNoCase(prepared, "<P>", "\r\n");
  return ReplaceAllNoCase(prepared, "<T>", "\t");
}

MsgMarkup ParseBoldRanges(std::string_view prepared) {
  MsgMarkup markup;
  std::string& text = markup.text;
  text = prepared;
  if (text.starts_with("<<b>")) text.erase(0, 1);
  // Tags are found in an upper-cased twin that is cut in step with the text.
  std::string upper = UpperCase(text);
  for (;;) {
    const size_t open = upper.find("<B>");
    if (open == std::string::npos) break;
    text.erase(open, 3);
    upper.erase(open, 3);
    const size_t close = upper.find("</B>");
    // A "</B>" in front of the "<B>" closes nothing and stays where it is.
    if (close == std::string::npos || close <= open) continue;
    text.erase(close, 4);
    upper.erase(close, 4);
    markup.bold.push_back({static_cast<uint32_t>(open), static_cast<uint32_t>(close)});
  }
  // Every "</B>" left stands after the last range, so removing it moves none.
  text = ReplaceAllNoCase(text, "</B>", "");
  return markup;
}

MsgMarkup ParseMsgMarkup(std::string_view text) { return ParseBoldRanges(PrepareMsgText(text)); }

std::string StandardModeMessage(std::string_view caption, std::string_view message) {
  std::string title(caption);
  if (!caption.empty() && kBuiltInCaptions.find(caption) != std::string_view::npos) title = UpperCase(caption);
  std::string result = "<<b>" + title + "</b><P><P>";
  result.append(message).append("<P>");
  return result;
}

}  // namespace vk
