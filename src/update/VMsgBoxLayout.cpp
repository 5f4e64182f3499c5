/*
 * Turns the system message box's flag word and a caller's button list into buttons, a default
 * index and an icon number, maps key presses to button indices, and computes the text estimate and
 * the positions of the text control and buttons. Every function here is pure and keeps no state.
 * The layout functions share fixed pixel constants: 54 for the icon column, 36 and 39 for the
 * button strip, and 70 x 23 for a button.
 */
#include "update/VMsgBoxLayout.h"

#include <algorithm>

#include "system/VSUB.h"

namespace vk {

namespace {
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The button-list items of each set, left to right (OK 0, Cancel 1, Yes 2,
// No 3, Abort 4, Retry 5, Ignore 6), and the result number of each item.
constexpr int kSetItems[6][3] = {{0, -1, -1}, {0, 1, -1}, {4, 5, 6}, {2, 3, 1}, {2, 3, -1}, {5, 1, -1}};
// Result number per button item: for example item 2 (Yes) gives 6 and item 3 (No) gives 7.
constexpr int kItemResult[7] = {1, 2, 6, 7, 3, 4, 5};
}  // namespace

bool IsRightToLeftCharset(int charset) { return charset == 177 || charset == 178; }

std::vector<MsgButton> MsgBoxButtons(uint32_t flags, std::string_view buttonList) {
  std::vector<MsgButton> buttons;
  const uint32_t set = flags & kMbButtonMask;
  // Sets 6 to 15 have no row in kSetItems, so they get an empty list.
  if (set > 5) return buttons;
  for (int item : kSetItems[set]) {
    if (item < 0) break;
    std::string builtIn = SUB::Item(kBuiltInButtons, item);
    // A flag word of 4 picks items 2 and 3, so it reads items 2 and 3 of both lists and returns
    // results 6 and 7.
    buttons.push_back({SUB::Item(buttonList, item, builtIn), kItemResult[item]});
  }
  return buttons;
}

int DefaultButtonIndex(uint32_t flags, int count) {
  // For example, 0x104 with two buttons gives 1 % 2 = 1, and 0x300 with two buttons gives 3 % 2 =
  // 1.
  return count <= 0 ? 0 : static_cast<int>(((flags & kMbDefaultMask) >> 8) % static_cast<uint32_t>(count));
}

int MsgBoxIconId(uint32_t flags) {
  switch (flags & kMbIconMask) {
    case 0x10: return 32513;
    case 0x20: return 32514;
    case 0x30: return 32515;
    case 0x40: return 32516;
    default: return 0;
  }
}

int AltKeyButton(const std::vector<MsgButton>& buttons, char ch) {
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string& caption = buttons[i].caption;
    // Index 1 is the letter after a leading "&". The loop scans in index order and returns the
    // first match.
    if (caption.size() >= 2 && (caption[1] == ch || caption[1] == UpperAscii(ch))) return static_cast<int>(i);
  }
  return -1;
}

int LetterKeyButton(const std::vector<MsgButton>& buttons, char ch) {
  const char letter = UpperAscii(ch);
  if (letter < 'A' || letter > 'Z') return -1;
  int chosen = -1;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const std::string& caption = buttons[i].caption;
    size_t amp = caption.find('&');
    size_t at = amp == std::string::npos ? 0 : amp + 1;
    // A later match overwrites an earlier one, so the last matching button wins.
    if (at < caption.size() && UpperAscii(caption[at]) == letter) chosen = static_cast<int>(i);
  }
  return chosen;
}

int NextButtonIndex(int current, int step, int count) {
  if (count <= 0) return -1;
  // The second modulo repairs a negative remainder: current 0, step -1, count 3 gives (-1 + 3) % 3
  // = 2.
  return ((current + step) % count + count) % count;
}

std::vector<std::string> MsgTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      // A trailing empty remainder is dropped, so "a\r\n" yields only "a".
      if (start < text.size()) lines.emplace_back(text.substr(start));
      return lines;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 2;
  }
}

Size2 EstimateTextSize(const std::vector<int>& lineWidths, int lineHeight) {
  Size2 size;
  for (int w : lineWidths) {
    size.width = std::max(size.width, w + 10);
    // A width of 1300 takes 1300 / 600 + 1 = 3 line heights.
    size.height += (w / kMsgTextMaxWidth + 1) * lineHeight;
  }
  size.width = std::min(size.width, kMsgTextMaxWidth);
  return size;
}

Size2 MsgBoxOuterSize(int tw, int th, int frameWidth, int frameHeight, int captionHeight) {
  const int margin = tw < 200 ? 64 : 32;
  const int vertical = th < 39 ? 45 : 32;
  Size2 size;
  size.width = std::max(360, tw + 54 + 2 * margin + 2 * frameWidth);
  size.height = th + 36 + 2 * vertical + 2 * frameHeight + captionHeight;
  return size;
}

Rect4 MsgTextPlacement(int cw, int ch, int tw, int th) {
  Rect4 r;
  r.x = 54 + (cw - tw - 54) / 2;
  r.y = (ch - th - 36) / 2;
  r.width = tw;
  r.height = ch - r.y - 39;
  return r;
}

Rect4 MsgButtonPlacement(int cw, int ch, int index, int count) {
  // With cw 400 and two buttons, index 1 sits at x 320 and index 0 at x 250.
  return {cw - 80 - 70 * (count - 1 - index), ch - 29, 70, 23};
}

}  // namespace vk
