// Code pages: UTF-8 to the package's ANSI bytes and back, and the charsets
// that choose them.
#include <gtest/gtest.h>

#include "system/CodePage.h"

namespace vk {
namespace {

TEST(CodePage, ConvertsTextBothWays) {
  struct Case {
    const char* utf8;
    int codePage;
    const char* bytes;
  } cases[] = {
      {"plain ASCII|*", 1252, "plain ASCII|*"},
      {"caf\u00E9 \u20AC \u0152uvre", 1252, "caf\xE9 \x80 \x8Cuvre"},
      {"\u0141\u00F3d\u017A", 1250, "\xA3\xF3" "d\x9F"},
      {"\u041F\u0440\u0438\u0432\u0435\u0442", 1251, "\xCF\xF0\xE8\xE2\xE5\xF2"},
      {"\u03A9\u03C9", 1253, "\xD9\xF9"},
      {"\u05E9\u05DC\u05D5\u05DD", 1255, "\xF9\xEC\xE5\xED"},
      {"\u0E01", 874, "\xA1"},
  };
  for (const Case& c : cases) {
    std::string bytes, bad;
    ASSERT_TRUE(Utf8ToCodePage(c.utf8, c.codePage, bytes, bad)) << c.utf8 << " " << bad;
    EXPECT_EQ(bytes, c.bytes) << c.utf8;
    EXPECT_EQ(CodePageToUtf8(bytes, c.codePage), c.utf8);
  }
}

TEST(CodePage, RefusesWhatTheCodePageCannotHold) {
  struct Case {
    const char* utf8;
    int codePage;
    const char* bad;
  } cases[] = {
      {"x\u0141y", 1252, "\u0141"},          // a Polish letter in Western
      {"\u00E9t\u00E9", 1251, "\u00E9"},     // a Western letter in Cyrillic
      {"\U0001F600", 1252, "\U0001F600"},    // outside the basic plane
      {"\u00E9", 932, "\u00E9"},             // no table: ASCII only
      {"ab\xC3", 1252, "\xC3"},              // cut short
      {"\xC0\xAF", 1252, "\xC0"},            // overlong "/"
      {"\xED\xA0\x80", 1252, "\xED"},        // a surrogate
      {"\xF4\x90\x80\x80", 1252, "\xF4"},    // above U+10FFFF
  };
  for (const Case& c : cases) {
    std::string bytes, bad;
    EXPECT_FALSE(Utf8ToCodePage(c.utf8, c.codePage, bytes, bad)) << c.utf8;
    EXPECT_EQ(bad, c.bad) << c.utf8;
  }
  // Bytes a code page leaves undefined read as the replacement character.
  EXPECT_EQ(CodePageToUtf8("a\x81", 1252), "a\uFFFD");
  EXPECT_EQ(CodePageToUtf8("\xE9", 932), "\uFFFD");
}

TEST(CodePage, CharsetsChooseCodePages) {
  struct Case {
    int charset;
    int codePage;
  } cases[] = {{0, 1250}, {1, 1250}, {204, 1251}, {161, 1253}, {177, 1255}, {178, 1256},
               {186, 1257}, {238, 1250}, {222, 874}, {128, 0},   {134, 0},    {2, 0}};
  for (const Case& c : cases) EXPECT_EQ(CharsetCodePage(c.charset, 1250), c.codePage) << c.charset;
  EXPECT_TRUE(IsKnownCodePage(1252));
  EXPECT_FALSE(IsKnownCodePage(65001));
}

}  // namespace
}  // namespace vk
