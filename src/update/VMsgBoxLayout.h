// The message box's decisions, portable: what the flag word asks for, which
// button a key chooses, how big the text is and where everything goes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vk {

// The built-in lists (list strings, first character the separator): the
// buttons OK, Cancel, Yes, No, Abort, Retry, Ignore ("&" marks the
// accelerator) and the captions of error, attention and confirmation boxes.
inline constexpr std::string_view kBuiltInButtons = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";
inline constexpr std::string_view kBuiltInCaptions = "|Error|Attention|Confirm|";

// The flag word (the system message box's bits).
constexpr uint32_t kMbButtonMask = 0x0000000F;
constexpr uint32_t kMbIconMask = 0x000000F0;
constexpr uint32_t kMbDefaultMask = 0x00000F00;
constexpr uint32_t kMbRightAlign = 0x00080000;
constexpr uint32_t kMbRtlReading = 0x00100000;
constexpr uint32_t kMbNoClose = 0x10000000;

// Hebrew and Arabic: text right-aligned and right to left.
bool IsRightToLeftCharset(int charset);

struct MsgButton {
  std::string caption;  // with its "&"
  int result = 0;       // the system's result number
};
// The buttons of the flag word's set, left to right, captions from the button
// list (a missing or empty item takes the built-in one). A set above 5 has
// none.
std::vector<MsgButton> MsgBoxButtons(uint32_t flags, std::string_view buttonList);
// The index of the default button (flag bits 8..11 modulo the count); 0 for none.
int DefaultButtonIndex(uint32_t flags, int count);
// The icon: a system icon number (32513 stop, 32514 question, 32515
// exclamation, 32516 information) or 0 for the program's own icon.
int MsgBoxIconId(uint32_t flags);

// Keys. Each answers the index of the chosen button, or -1.
// Alt + ch: the first button (tried from the last) whose caption's second
// character is ch or its upper-case form.
int AltKeyButton(const std::vector<MsgButton>& buttons, char ch);
// A letter A-Z (either case): the last button whose accelerator (the
// character after "&", else the first) is that letter, ignoring case.
int LetterKeyButton(const std::vector<MsgButton>& buttons, char ch);
// Left/Up (step -1) and Tab/Right/Down (step 1), wrapping around.
int NextButtonIndex(int current, int step, int count);

// Text size estimate. The widths are the measured widths of the text's lines
// (the lines between CR LF, a trailing empty remainder left out); a line
// wider than 600 counts as several.
struct Size2 {
  int width = 0;
  int height = 0;
  bool operator==(const Size2&) const = default;
};
constexpr int kMsgTextMaxWidth = 600;
Size2 EstimateTextSize(const std::vector<int>& lineWidths, int lineHeight);
// The lines the estimate measures.
std::vector<std::string> MsgTextLines(std::string_view text);

// The box's outer size for a text control of tw x th.
Size2 MsgBoxOuterSize(int tw, int th, int frameWidth, int frameHeight, int captionHeight);
struct Rect4 {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect4&) const = default;
};
// The text control inside a client area of cw x ch.
Rect4 MsgTextPlacement(int cw, int ch, int tw, int th);
// Button index of count (70 x 23, touching, the last at cw - 80).
Rect4 MsgButtonPlacement(int cw, int ch, int index, int count);

}  // namespace vk
