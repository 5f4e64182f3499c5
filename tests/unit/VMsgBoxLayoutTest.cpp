/*
 * Checks the pure helpers behind a custom message box and the launcher's main window: the button
 * set and captions a flag word gives, default button and icon choice, keyboard mapping to buttons,
 * text size estimates, and placement rectangles. The helpers take plain numbers and strings and
 * return values, so each case is a direct comparison. Describe flattens a button list into one
 * string so that order, captions and result codes are all checked at once.
 */
#include <gtest/gtest.h>

#include "launcher/StubWinLayout.h"
#include "update/VMsgBoxLayout.h"

namespace vk {
namespace {

std::string Describe(const std::vector<MsgButton>& buttons) {
  std::string text;
  // Each button becomes "caption=result " with a trailing space, so an empty set gives "".
  for (const MsgButton& b : buttons) text += b.caption + "=" + std::to_string(b.result) + " ";
  return text;
}

TEST(MsgBoxButtons, SetsFromTheFlagWordWithLocalisedCaptions) {
  struct Case {
    uint32_t flags;
    const char* list;
    const char* buttons;
  } cases[] = {
      {0x0, "", "&OK=1 "},
      {0x1, "", "&OK=1 &Cancel=2 "},
      {0x2, "", "&Abort=3 &Retry=4 &Ignore=5 "},
      {0x3, "", "&Yes=6 &No=7 &Cancel=2 "},
      {0x24, "", "&Yes=6 &No=7 "},
      {0x5, "", "&Retry=4 &Cancel=2 "},
      {0x6, "", ""},
      {0xF, "", ""},
      {0x4, "|O&K|&Abbrechen|&Ja|&Nein|||", "&Ja=6 &Nein=7 "},
      {0x2, "|O&K|&Abbrechen|&Ja|&Nein|||", "&Abort=3 &Retry=4 &Ignore=5 "},  // empty items: built in
  };
  // 0x24 and 0x4 give the same Yes/No set, so the icon bits do not change the buttons; sets 0x6
  // and 0xF give no buttons. Items of the caption list replace the built-in captions by position,
  // and an empty item keeps the built-in one.
  for (const Case& c : cases) EXPECT_EQ(Describe(MsgBoxButtons(c.flags, c.list)), c.buttons) << c.flags;
}

TEST(MsgBoxFlags, DefaultButtonAndIcon) {
  // The 0x100 steps pick the default button modulo the count: 0x300 is 3, and 3 mod 2 is 1. With
  // no buttons the index is 0.
  EXPECT_EQ(DefaultButtonIndex(0x100, 2), 1);
  EXPECT_EQ(DefaultButtonIndex(0x300, 2), 1);  // modulo the count
  EXPECT_EQ(DefaultButtonIndex(0x200, 3), 2);
  EXPECT_EQ(DefaultButtonIndex(0x100, 0), 0);
  EXPECT_EQ(MsgBoxIconId(0x10), 32513);
  // Only the icon bits count: 0x24 also carries button bits, yet still yields an icon id.
  EXPECT_EQ(MsgBoxIconId(0x24), 32514);
  EXPECT_EQ(MsgBoxIconId(0x30), 32515);
  EXPECT_EQ(MsgBoxIconId(0x40), 32516);
  EXPECT_EQ(MsgBoxIconId(0x50), 0);  // the program's own icon
  // Charsets 177 and 178 count as right to left, as the main-window layout below relies on.
  EXPECT_TRUE(IsRightToLeftCharset(177));
  EXPECT_TRUE(IsRightToLeftCharset(178));
  EXPECT_FALSE(IsRightToLeftCharset(0));
}

TEST(MsgBoxKeys, AltLettersAndNavigation) {
  const std::vector<MsgButton> yesNoCancel = MsgBoxButtons(0x3, "");
  // Alt matching ignores case: 'n' finds "&No" at index 1, and 'C' finds "&Cancel".
  EXPECT_EQ(AltKeyButton(yesNoCancel, 'n'), 1);
  EXPECT_EQ(AltKeyButton(yesNoCancel, 'C'), 2);
  EXPECT_EQ(AltKeyButton(yesNoCancel, 'x'), -1);
  // A plain letter matches the character after "&"; a digit that starts no caption gives -1.
  EXPECT_EQ(LetterKeyButton(yesNoCancel, 'y'), 0);
  EXPECT_EQ(LetterKeyButton(yesNoCancel, '1'), -1);
  // Several buttons on one letter: Alt takes the first, a letter the last.
  const std::vector<MsgButton> same = {{"&Go", 1}, {"&Get", 2}, {"Gone", 3}};
  EXPECT_EQ(AltKeyButton(same, 'G'), 0);
  // "Gone" has no "&", so its first letter G counts, and as the last match it wins.
  EXPECT_EQ(LetterKeyButton(same, 'g'), 2);
  const std::vector<MsgButton> inner = {{"Re&try", 4}, {"x", 2}};
  EXPECT_EQ(LetterKeyButton(inner, 't'), 0);  // the letter after "&"
  EXPECT_EQ(LetterKeyButton(inner, 'X'), 1);  // no "&": the first letter
  EXPECT_EQ(AltKeyButton(inner, 'e'), 0);     // Alt looks at the second character
  // A one-character caption has no second character, so Alt never matches it.
  EXPECT_EQ(AltKeyButton({{"x", 1}}, 'x'), -1);
  // The index wraps in both directions: back from 0 lands on 2, forward from 2 lands on 0; with no
  // buttons the result is -1.
  EXPECT_EQ(NextButtonIndex(0, -1, 3), 2);
  EXPECT_EQ(NextButtonIndex(2, 1, 3), 0);
  EXPECT_EQ(NextButtonIndex(0, 1, 0), -1);
}

TEST(MsgBoxLayout, TextEstimateCapsWidthAndCountsLongLinesSeveralTimes) {
  // The width is the longest line plus 10, at most 600, and each line is 13 high. The 1300-wide
  // line is capped at 600 and counts as three lines, 3 × 13 = 39.
  EXPECT_EQ(EstimateTextSize({100, 40}, 13), (Size2{110, 26}));
  EXPECT_EQ(EstimateTextSize({1300}, 13), (Size2{600, 39}));  // three lines' worth
  // Splits at CRLF; a trailing break adds no empty last line, while an empty line between breaks
  // stays.
  EXPECT_EQ(MsgTextLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(MsgTextLines("one"), (std::vector<std::string>{"one"}));
}

TEST(MsgBoxLayout, BoxTextAndButtons) {
  // Narrow and short text: the wide margins, and at least 360 wide.
  EXPECT_EQ(MsgBoxOuterSize(100, 26, 3, 3, 18), (Size2{360, 26 + 36 + 90 + 6 + 18}));
  EXPECT_EQ(MsgBoxOuterSize(400, 100, 3, 3, 18), (Size2{400 + 54 + 64 + 6, 100 + 36 + 64 + 6 + 18}));
  EXPECT_EQ(MsgTextPlacement(354, 152, 100, 26), (Rect4{154, 45, 100, 68}));
  // Consecutive buttons are 70 apart, one button width: index 0 sits at x 134 and index 2 at x
  // 274, with the same y.
  EXPECT_EQ(MsgButtonPlacement(354, 152, 2, 3), (Rect4{274, 123, 70, 23}));
  EXPECT_EQ(MsgButtonPlacement(354, 152, 0, 3), (Rect4{134, 123, 70, 23}));
}

TEST(MainWindowLayout, RightToLeftSwapsLabelAndActivityBar) {
  // A right-to-left charset moves the label right, to x 122, and puts the activity bar at the
  // label's usual x of 70; the file bar keeps its place.
  MainWindowLayout ltr = MainWindowLayoutFor(0), rtl = MainWindowLayoutFor(177);
  EXPECT_EQ(ltr.label, (Rect4{70, 20, 340, 18}));
  EXPECT_EQ(ltr.activityBar, (Rect4{416, 20, 46, 13}));
  EXPECT_EQ(rtl.label, (Rect4{122, 20, 340, 18}));
  EXPECT_EQ(rtl.activityBar, (Rect4{70, 20, 46, 13}));
  EXPECT_EQ(rtl.fileBar, ltr.fileBar);
  EXPECT_EQ(MainWindowLayoutFor(178).label.x, 122);
}

}  // namespace
}  // namespace vk
