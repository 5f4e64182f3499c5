// The message box's markup over any text: the plain text has no tags left
// that the markup knows, every bold range lies inside it in order, and the
// stages never read or grow past what they were given.
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "system/UtilsText.h"
#include "update/VMsgBoxLayout.h"
#include "update/VMsgBoxMarkup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::string prepared = vk::PrepareMsgText(input);
  // "<P>" (3) becomes CR LF (2), "\\n" (3) too: the text never grows.
  VK_FUZZ_CHECK(prepared.size() <= input.size());

  const vk::MsgMarkup markup = vk::ParseBoldRanges(prepared);
  VK_FUZZ_CHECK(markup.text.size() <= prepared.size());
  const std::string upper = vk::UpperCase(markup.text);
  VK_FUZZ_CHECK(upper.find("</B>") == std::string::npos);
  uint32_t last = 0;
  for (const vk::BoldRange& range : markup.bold) {
    VK_FUZZ_CHECK(range.start >= last);
    VK_FUZZ_CHECK(range.start < range.end);
    VK_FUZZ_CHECK(range.end <= markup.text.size());
    last = range.end;
  }
  // Without any "<B>" nothing is bold and only "</B>" tags go.
  if (vk::UpperCase(prepared).find("<B>") == std::string::npos) {
    VK_FUZZ_CHECK(markup.bold.empty());
    if (!prepared.starts_with("<<b>")) VK_FUZZ_CHECK(markup.text == vk::ReplaceAllNoCase(prepared, "</B>", ""));
  }

  // The standard-mode message keeps the caption and the message.
  const size_t cut = input.empty() ? 0 : static_cast<unsigned char>(input[0]) % (input.size() + 1);
  const std::string_view caption = std::string_view(input).substr(0, cut);
  const std::string framed = vk::StandardModeMessage(caption, std::string_view(input).substr(cut));
  VK_FUZZ_CHECK(framed.size() == input.size() + 4 + 10 + 3);

  // The lines the size estimate measures hold the whole text but the breaks.
  size_t total = 0;
  for (const std::string& line : vk::MsgTextLines(markup.text)) total += line.size() + 2;
  VK_FUZZ_CHECK(total >= markup.text.size() && total <= markup.text.size() + 2);
  return 0;
}
