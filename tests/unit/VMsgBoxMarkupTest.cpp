#include <gtest/gtest.h>

#include "update/VMsgBoxMarkup.h"

namespace vk {
namespace {

TEST(PrepareMsgText, EscapesThenTagsInAnyCase) {
  struct Case {
    const char *in, *out;
  } cases[] = {
      {"a\\\\nb", "a\r\nb"},                   // two backslashes and n
      {"a\\nb", "a\\nb"},                      // one backslash stays literal
      {"a\\\\Nb", "a\\\\Nb"},                  // the escapes are exact case
      {"a\\\\tb", "a\tb"},
      {"x<P>y<p>z", "x\r\ny\r\nz"},
      {"x<T>y<t>z", "x\ty\tz"},
      {"<Q> & <PP>", "<Q> & <PP>"},             // other tags show as they are
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(PrepareMsgText(c.in), c.out) << c.in;
}

TEST(ParseBoldRanges, PairsRemoveTagsAndRecordRanges) {
  struct Case {
    const char* in;
    const char* text;
    std::vector<BoldRange> bold;
  } cases[] = {
      {"plain", "plain", {}},
      {"a<B>bc</B>d", "abcd", {{1, 3}}},
      {"<B>x</B> and <b>yz</b>", "x and yz", {{0, 1}, {6, 8}}},   // both cases
      {"<b>X</B>", "X", {{0, 1}}},                                // mixed case pair
      {"</B>a<B>b</B>c", "abc", {}},                              // a stray close stays first
      {"x</b>a<B>b<b>c", "xabc", {}},
      {"a<B>b", "ab", {}},                                        // no closing tag
      {"<B></B>z", "z", {}},                                      // empty pair
      {"<<b>Title</b>\r\n\r\nBody", "Title\r\n\r\nBody", {{0, 5}}},  // the standard-mode title
      {"<<B>x", "<x", {}},                                        // only the exact "<<b>" loses a character
      {"a\r\nb<B>c</B>", "a\r\nbc", {{4, 5}}},                    // a line break counts two
  };
  for (const Case& c : cases) {
    MsgMarkup m = ParseBoldRanges(c.in);
    EXPECT_EQ(m.text, c.text) << c.in;
    EXPECT_EQ(m.bold, c.bold) << c.in;
  }
}

TEST(ParseBoldRanges, PositionsBeyondSixteenBitsStayExact) {
  const std::string head(70000, 'x');
  MsgMarkup m = ParseMsgMarkup(head + "<B>b</B>");
  ASSERT_EQ(m.bold.size(), 1u);
  EXPECT_EQ(m.bold[0], (BoldRange{70000, 70001}));
}

TEST(StandardModeMessage, BoldCaptionLineAndBuiltInCaptionsInUpperCase) {
  EXPECT_EQ(ParseMsgMarkup(StandardModeMessage("Notice", "Body")).text, "Notice\r\n\r\nBody\r\n");
  EXPECT_EQ(ParseMsgMarkup(StandardModeMessage("Notice", "Body")).bold, (std::vector<BoldRange>{{0, 6}}));
  EXPECT_EQ(ParseMsgMarkup(StandardModeMessage("Error", "x")).text, "ERROR\r\n\r\nx\r\n");
  EXPECT_EQ(ParseMsgMarkup(StandardModeMessage("Fehler", "x")).text, "Fehler\r\n\r\nx\r\n");
}

}  // namespace
}  // namespace vk
