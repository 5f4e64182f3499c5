/*
 * Pins the text helpers: number parsing and printing, hex, trimming and replacing, searching,
 * quoting, the reversible scramble, date texts from day counts, and padding. Most tests are tables
 * walked in one loop. Float printing and parsing are also checked against snprintf and strtod,
 * both on fixed edge values and on 2000 bit patterns from a generator with a fixed seed, so any
 * failure repeats on every run.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <string>

#include "system/UtilsText.h"

namespace vk {
namespace {

using namespace std::string_literals;

// The whole text must be one number: leading blanks, one sign, and $ or 0x for hex are allowed.
// Anything after it, even a blank or an embedded NUL, gives the default. Decimal must fit int64,
// while up to 16 hex digits are taken as the two's-complement bit pattern.
TEST(UtilsText, ToInt64StandardConversion) {
  struct Case {
    std::string text;
    int64_t expected;
  } cases[] = {
      {"10", 10},
      {"  -42", -42},
      {"\t+7", 7},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X10", 16},
      {"-$10", -16},
      {"-0x10", -16},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", -1},  // does not fit
      {"99999999999999999999", -1},
      {"$FFFFFFFFFFFFFFFF", -1},    // hexadecimal is the bit pattern
      {"$7FFFFFFFFFFFFFFF", INT64_MAX},
      {"$10000000000000000", -1},   // more than 64 bits
      {"-$8000000000000000", INT64_MIN},
      {"", -1},
      {" ", -1},
      {"-", -1},
      {"$", -1},
      {"0x", -1},
      {"abc", -1},
      {"10 ", -1},
      {"1.5", -1},
      {"- 5", -1},
      {"+-5", -1},
      {"$G", -1},
      {"1\0"s, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInt64(c.text, -1), c.expected) << c.text;
}

// ToInt rejects values outside 32 bits, except that up to 8 hex digits are again a bit pattern. So
// $FFFFFFFF gives -1 while 2147483648 gives the default, and DecimalToInt64 refuses the $ prefix.
TEST(UtilsText, ToIntKeepsToThirtyTwoBits) {
  struct Case {
    std::string text;
    int expected;
  } cases[] = {
      {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"2147483648", -5},
      {"$FFFFFFFF", -1},          {"$100000000", -5},         {"0x7fffffff", 2147483647},
      {"12", 12},                 {"x", -5},
  };
  for (const Case& c : cases) EXPECT_EQ(ToInt(c.text, -5), c.expected) << c.text;
  EXPECT_EQ(DecimalToInt64(" -12", 0), -12);
  EXPECT_EQ(DecimalToInt64("$12", 0), 0);
}

// ParseNumber trims blanks, takes no sign, and adds each character's hex digit value after
// multiplying by base: 19 in base 8 is 1*8+9 = 17. It fails on overflow past INT64_MAX, and
// leading zeros do not count toward it. ParseHex allows a 0x prefix in either case, but not 0x
// alone.
TEST(UtilsText, ParseNumberAndHex) {
  struct Case {
    std::string text;
    int base;
    int64_t expected;
  } cases[] = {
      {"ff", 16, 255},  {" 1a ", 16, 26},  {"777", 8, 511},   {"19", 8, 17},  // digits not checked against base
      {"101", 2, 5},    {"", 16, -1},      {"-1", 10, -1},    {"1G", 16, -1},
      {"7FFFFFFFFFFFFFFF", 16, INT64_MAX}, {"8000000000000000", 16, -1},      // overflow
      {"00000000000000000000000001", 16, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseNumber(c.text, c.base, -1), c.expected) << c.text;

  EXPECT_EQ(ParseHex("0x1f", -1), 31);
  EXPECT_EQ(ParseHex("0X1F", -1), 31);
  EXPECT_EQ(ParseHex("1G", -1), -1);
  EXPECT_EQ(ParseHex("0x", -1), -1);
  EXPECT_EQ(ParseHex("ab", -1), 171);
}

// HexText writes two upper-case digits per byte. Options add 0x before each byte, or a blank after
// each byte plus one more after every eighth. HexDecode reads pairs in either case, and the round
// trip covers all 256 byte values.
TEST(UtilsText, HexTextAndDecode) {
  const std::string bytes = "\x00\x01\x7F\x80\xFF"s;
  EXPECT_EQ(HexText(bytes, false, false), "00017F80FF");
  EXPECT_EQ(HexText("AB", false, true), "0x410x42");
  EXPECT_EQ(HexText("AB", true, false), "41 42 ");
  EXPECT_EQ(HexText("12345678", true, false), "31 32 33 34 35 36 37 38  ");  // one more after every eighth
  EXPECT_EQ(HexText("", true, true), "");

  EXPECT_EQ(HexDecode("00017F80FF"), bytes);
  EXPECT_EQ(HexDecode("00017f80ff"), bytes);
  EXPECT_EQ(HexDecode("41zz42"), "A\xFF" "B");  // an invalid pair gives 255
  EXPECT_EQ(HexDecode("414"), "A\x04");         // a last odd digit is read alone
  EXPECT_EQ(HexDecode(""), "");
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(HexDecode(HexText(all, false, false)), all);
}

// Trim strips the space and control bytes below it from both ends but keeps high bytes, and
// UpperCase changes ASCII letters only.
TEST(UtilsText, TrimAndCase) {
  EXPECT_EQ(Trim("  a b \t\r\n"), "a b");
  EXPECT_EQ(Trim("\x01x\x1F"), "x");
  EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");  // bytes above 127 are text
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(UpperCase("abz AZ 09 \xE9"), "ABZ AZ 09 \xE9");
}

// ReplaceAll makes one left-to-right pass that does not rescan inserted text, and ReplaceAllNoCase
// does the same ignoring case. ReplaceUntilGone repeats until find is absent, so aab turns into ab
// and then into b. An empty find leaves the text unchanged.
TEST(UtilsText, Replacing) {
  struct Case {
    std::string text, find, replacement;
    std::string all, allNoCase, untilGone;
  } cases[] = {
      {"a.b.c", ".", "..", "a..b..c", "a..b..c", "a.b.c"},  // replacement holds find: no repeated pass
      {"aaa", "aa", "b", "ba", "ba", "ba"},
      {"Ab ab AB", "ab", "x", "Ab x AB", "x x x", "Ab x AB"},
      {"k  =v   =w", " =", "=", "k =v  =w", "k =v  =w", "k=v=w"},  // runs collapse
      {"abc", "", "x", "abc", "abc", "abc"},
      {"", "a", "x", "", "", ""},
      {"xyz", "q", "r", "xyz", "xyz", "xyz"},
      {"aab", "ab", "b", "ab", "ab", "b"},  // each step can expose a new occurrence
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.all) << c.text;
    EXPECT_EQ(ReplaceAllNoCase(c.text, c.find, c.replacement), c.allNoCase) << c.text;
    EXPECT_EQ(ReplaceUntilGone(c.text, c.find, c.replacement), c.untilGone) << c.text;
  }
  // The optional last argument trims the result.
  EXPECT_EQ(ReplaceAll(" a-b ", "-", "+", true), "a+b");
  EXPECT_EQ(ReplaceUntilGone(" a--b ", "--", "-", true), "a-b");
  // A growing rewrite is cut off: each "a" passing the "b"s doubles them, so
  // twenty of them would take a million steps and a megabyte.
  EXPECT_LT(ReplaceUntilGone(std::string(20, 'a') + "b", "ab", "bba").size(), 100u);
  EXPECT_EQ(ReplaceUntilGone("abab", "ab", "ba"), "bbaa");
  EXPECT_EQ(ReplaceChar("a.b.c", '.', '/'), "a/b/c");
  EXPECT_EQ(KeepChars("a1-b2_c3", "0123456789"), "123");
}

// The fourth argument trims TextBefore's result. For TextAfter the fourth argument makes the
// search ignore case and the fifth trims. Both split at the first match, and a missing find gives
// the default, as does an empty one for TextBefore.
TEST(UtilsText, BeforeAfter) {
  EXPECT_EQ(TextBefore("key = value", "=", "d", false), "key ");
  EXPECT_EQ(TextBefore("key = value", "=", "d", true), "key");
  EXPECT_EQ(TextBefore("a=b=c", "=", "d", false), "a");
  EXPECT_EQ(TextBefore("abc", "=", "d", true), "d");
  EXPECT_EQ(TextBefore("abc", "", "d", true), "d");
  EXPECT_EQ(TextAfter("key = value", "=", "d", false, false), " value");
  EXPECT_EQ(TextAfter("key = value", "=", "d", false, true), "value");
  EXPECT_EQ(TextAfter("Path=X", "path=", "d", true, false), "X");
  EXPECT_EQ(TextAfter("Path=X", "path=", "d", false, false), "d");
  EXPECT_EQ(TextAfter("a=b=c", "=", "d", false, false), "b=c");
}

// StripChar removes repeated copies of ch from both ends, but only when both ends carry it unless
// always is set. A lone quote counts as both ends. WrapChar with true leaves already wrapped text
// alone, and Unquote and Quote trim first.
TEST(UtilsText, StripWrapQuote) {
  struct Case {
    std::string text;
    char ch;
    bool always;
    std::string expected;
  } cases[] = {
      {"\"", '"', false, ""},          {"\"a\"", '"', false, "a"},     {"\"\"a\"\"", '"', false, "a"},
      {"\"a", '"', false, "\"a"},      {"\"a", '"', true, "a"},        {"a", '"', true, "a"},
      {"\"\"", '"', false, ""},        {"xax", 'x', false, "a"},       {"", 'x', true, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StripChar(c.text, c.ch, c.always), c.expected) << c.text;
  EXPECT_EQ(WrapChar("\"a\"", '"', true), "\"a\"");
  EXPECT_EQ(WrapChar("\"a\"", '"', false), "\"\"a\"\"");
  EXPECT_EQ(Unquote("  \"C:\\a b\"  "), "C:\\a b");
  EXPECT_EQ(Unquote("\"open"), "open");
  EXPECT_EQ(Quote(" \"x\" "), "\"x\"");
  EXPECT_EQ(Quote("y"), "\"y\"");
  EXPECT_EQ(Reverse("abc"), "cba");
}

// Arguments go pattern first, then text, and positions are 1-based with 0 for no match. PosFrom
// treats offset 0 as 1, finds nothing past the end, and its last flag ignores case.
TEST(UtilsText, PositionsAndComparisons) {
  EXPECT_EQ(LastPos("ab", "abcab"), 4u);
  EXPECT_EQ(LastPos("x", "abc"), 0u);
  EXPECT_EQ(LastPos("", "abc"), 0u);
  EXPECT_EQ(PosNoCase("CD", "abcd"), 3u);
  EXPECT_EQ(PosNoCase("x", "abcd"), 0u);
  EXPECT_EQ(PosFrom("a", "abca", 1, false), 1u);
  EXPECT_EQ(PosFrom("a", "abca", 2, false), 4u);
  EXPECT_EQ(PosFrom("A", "abca", 2, false), 0u);
  EXPECT_EQ(PosFrom("A", "abca", 2, true), 4u);
  EXPECT_EQ(PosFrom("a", "abca", 5, false), 0u);
  EXPECT_EQ(PosFrom("a", "abca", 0, false), 1u);

  struct Case {
    std::string affix, text;
    bool caseInsensitive, starts, ends;
  } cases[] = {
      {"ab", "abcab", false, true, true},  {"AB", "abcab", false, false, false},
      {"AB", "abcab", true, true, true},   {"abcabx", "abcab", true, false, false},
      {"", "abc", false, true, true},      {"c", "abc", false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StartsWith(c.affix, c.text, c.caseInsensitive), c.starts) << c.affix;
    EXPECT_EQ(EndsWith(c.affix, c.text, c.caseInsensitive), c.ends) << c.affix;
  }
  EXPECT_TRUE(EndsWithNoCase(".EXE", "setup.exe"));
  EXPECT_FALSE(EndsWithNoCase(".exe", "exe"));
  EXPECT_TRUE(SameTextTrimmed(" Setup.EXE ", "setup.exe"));
  EXPECT_FALSE(SameTextTrimmed("setup.exe", "setup.ex"));
  EXPECT_STREQ(BoolText(true), "TRUE");
  EXPECT_STREQ(BoolChar(false), "0");
}

// The plain form is Scrambled=01, one key byte from 33 to 122, then one byte per input byte, hence
// 13 bytes more. The hex form is those bytes as upper-case hex, and either form unscrambles to the
// input.
TEST(UtilsText, ScrambleRoundTrip) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  for (const std::string& text : {"a"s, "secret token"s, std::string(600, 'x'), all}) {
    for (bool hex : {false, true}) {
      const std::string scrambled = ScrambleText(text, true, hex);
      if (hex) {
        EXPECT_EQ(HexDecode(scrambled).substr(0, 12), "Scrambled=01");
        EXPECT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
      } else {
        EXPECT_EQ(scrambled.substr(0, 12), "Scrambled=01");
        EXPECT_EQ(scrambled.size(), text.size() + 13);
        const int key = static_cast<unsigned char>(scrambled[12]);
        EXPECT_GE(key, 33);
        EXPECT_LE(key, 122);
      }
      EXPECT_EQ(ScrambleText(scrambled, false, hex), text);
    }
  }
}

TEST(UtilsText, ScrambleFollowsItsByteRule) {
  // Key 'A' (65): position 1 is xor (1 + 65), position 2 xor (2 - 65) mod 256.
  const std::string scrambled = "Scrambled=01A"s + static_cast<char>('x' ^ 66) + static_cast<char>('y' ^ 193);
  EXPECT_EQ(ScrambleText(scrambled, false, false), "xy");
  // Scrambling twice uses different keys (a fixed key would be a fault).
  std::set<std::string> results;
  // The key has 122 - 33 + 1 = 90 possible values, so twenty equal results would be very unlikely
  // unless the key never changes.
  for (int i = 0; i < 20; ++i) results.insert(ScrambleText("same text", true, false));
  EXPECT_GT(results.size(), 1u);
}

// Text already in the wanted state comes back unchanged, and unscrambling the marker alone, with
// no key, gives empty text.
TEST(UtilsText, ScrambleLeavesTextInTheWantedStateAlone) {
  struct Case {
    std::string text;
    bool scramble, hex;
    std::string expected;
  } cases[] = {
      {"", true, false, ""},
      {"", false, true, ""},
      {"plain", false, false, "plain"},
      {"plain", false, true, "plain"},                       // not hex of a marked text
      {"Scrambled=01Kxyz", true, false, "Scrambled=01Kxyz"}, // already scrambled
      {"Scrambled=01Kxyz", true, true, "Scrambled=01Kxyz"},
      {"Scrambled=01", false, false, ""},                    // the marker alone
  };
  for (const Case& c : cases) EXPECT_EQ(ScrambleText(c.text, c.scramble, c.hex), c.expected) << c.text;
}

// Values are days from 30 Dec 1899, with the fraction as the time of day. Anything below 0, NaN or
// beyond 31 Dec 9999 is clamped to those ends. Rounding to the second comes before the split, so
// 36526.9999999999 is 2 Jan 00:00:00, not 1 Jan 23:59:59.
TEST(UtilsText, DateTexts) {
  struct Case {
    double dateTime;
    std::string dmy, dmyTime, stamp;
  } cases[] = {
      {DateTimeFromFields(2000, 1, 1), "01-JAN-2000", "01-JAN-2000 00:00:00", "01/01/00 00:00:00"},
      {DateTimeFromFields(2026, 12, 6, 13, 45, 58), "06-DEC-2026", "06-DEC-2026 13:45:58", "06/12/26 13:45:58"},
      {DateTimeFromFields(2024, 2, 29, 23, 59, 59), "29-FEB-2024", "29-FEB-2024 23:59:59", "29/02/24 23:59:59"},
      {0, "30-DEC-1899", "30-DEC-1899 00:00:00", "30/12/99 00:00:00"},
      {-5, "30-DEC-1899", "30-DEC-1899 00:00:00", "30/12/99 00:00:00"},     // held to the range
      {std::nan(""), "30-DEC-1899", "30-DEC-1899 00:00:00", "30/12/99 00:00:00"},
      {1e7, "31-DEC-9999", "31-DEC-9999 23:59:59", "31/12/99 23:59:59"},    // four-digit years only
      {1e300, "31-DEC-9999", "31-DEC-9999 23:59:59", "31/12/99 23:59:59"},
      {36526.9999999999, "02-JAN-2000", "02-JAN-2000 00:00:00", "02/01/00 00:00:00"},  // rounds as a whole
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DateTextDMY(c.dateTime), c.dmy) << c.dateTime;
    EXPECT_EQ(DateTimeTextDMY(" ", c.dateTime), c.dmyTime) << c.dateTime;
    EXPECT_EQ(TimeStampText(c.dateTime), c.stamp) << c.dateTime;
  }
  // The trailing arguments set the time separator, and TimeStampText's date separator comes first.
  EXPECT_EQ(DateTimeTextDMY("_", DateTimeFromFields(2026, 1, 2, 3, 4, 5), '.'), "02-JAN-2026_03.04.05");
  EXPECT_EQ(TimeStampText(DateTimeFromFields(2026, 1, 2, 3, 4, 5), '-', '.'), "02-01-26 03.04.05");
}

// Half a day is 12 hours, so 36526.5 is noon. Month 13 and day 0 roll into the next year and the
// previous month.
TEST(UtilsText, DateFields) {
  EXPECT_EQ(DateTimeFromFields(1899, 12, 30), 0.0);
  EXPECT_EQ(DateTimeFromFields(1900, 1, 1), 2.0);
  EXPECT_EQ(DateTimeFromFields(2000, 1, 1), 36526.0);
  EXPECT_EQ(DateTimeFromFields(2000, 1, 1, 12), 36526.5);
  EXPECT_EQ(DateTimeFromFields(1999, 13, 1), 36526.0);  // fields carry over
  EXPECT_EQ(DateTimeFromFields(2000, 0, 1), DateTimeFromFields(1999, 12, 1));
  EXPECT_EQ(DateTimeFromFields(2000, 3, 0), DateTimeFromFields(2000, 2, 29));
  // Now is only checked for lying in a sane range: the machine's zone is unknown.
  const double now = NowDateTime();
  EXPECT_GT(now, DateTimeFromFields(2020, 1, 1));
  EXPECT_LT(now, DateTimeFromFields(2200, 1, 1));
  EXPECT_EQ(DateTextDMY(-1).size(), 11u);
}

// ThousandsText groups only the digits before the point and keeps the sign and fraction. SizeText
// treats a unit of 0 as 1. With no decimals a remainder rounds up, so 1025/1024 gives 2, and a
// negative count acts as 0.
TEST(UtilsText, NumberTexts) {
  struct Case {
    std::string in, out;
  } thousands[] = {
      {"999", "999"},         {"1000", "1,000"}, {"1000000.5", "1,000,000.5"}, {"123456", "123,456"},
      {"-100000", "-100,000"}, {"", ""},         {".5", ".5"},                 {"1234.5678", "1,234.5678"},
  };
  for (const Case& c : thousands) EXPECT_EQ(ThousandsText(c.in), c.out) << c.in;

  struct SizeCase {
    double value, unit;
    int decimals;
    bool thousands;
    std::string expected;
  } sizes[] = {
      {1536, 1024, 1, true, "1.5"},        {1025, 1024, 0, false, "2"},      {1024, 1024, 0, false, "1"},
      {0, 1024, 0, false, "0"},            {1536, 1024, 2, false, "1.50"},   {1536, 1024, 4, false, "1.5000"},
      {1536, 1024, 5, false, "1.5"},       {1536, 1024, -3, false, "2"},     {5e9, 1, 0, true, "5,000,000,000"},
      {5, 0, 0, false, "5"},               // no division by zero
  };
  for (const SizeCase& c : sizes)
    EXPECT_EQ(SizeText(c.value, c.unit, c.decimals, c.thousands), c.expected) << c.value << "/" << c.unit;
  EXPECT_EQ(SizeTextKB(1536, 1, false), "1.5");
  EXPECT_EQ(SizeTextMB(1048576.0 * 1234.5, 1, true), "1,234.5");
}

// Stripping drops trailing zeros, then the point, and for positive values a lone leading zero,
// while -0.5 keeps its zero.
TEST(UtilsText, FloatTexts) {
  struct Case {
    double value;
    int digits;
    bool strip;
    std::string expected;
  } cases[] = {
      {12.5, 2, true, "12.5"}, {3, 3, true, "3"},    {0.5, 1, true, ".5"},  // the leading zero goes too
      {0, 2, true, "0"},       {10, 1, true, "10"},  {100, 0, true, "100"}, {12.5, 2, false, "12.50"},
      {-0.5, 2, true, "-0.5"}, {2.0 / 3, 3, false, "0.667"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatText(c.value, c.digits, c.strip), c.expected) << c.value;

  // Unstripped, the text is what "%.*f" prints from the exact binary value,
  // ties to even: pinned against the C library on edges and random patterns.
  auto printed = [](double value, int digits) {
    char text[512];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return std::string(text);
  };
  const double edges[] = {0.125, 0.375, 2.5, 3.5, -2.5, -0.0, 0.05, 2.675, 1e22, 1.7976931348623157e308,
                          5e-324, 0.1, 999999.5, 9.9999999999999995e-8, 4503599627370495.5};
  for (double value : edges)
    for (int digits : {0, 1, 2, 3, 4, 17, 20}) EXPECT_EQ(FloatText(value, digits, false), printed(value, digits)) << value;
  std::mt19937_64 random(7);
  for (int i = 0; i < 2000; ++i) {
    uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    // Patterns that are not finite or are huge are rebuilt from their top 53 bits scaled down by
    // up to 79 powers of two, so they have fractional digits to print.
    if (!std::isfinite(value) || std::fabs(value) > 1e30) value = std::ldexp(static_cast<double>(bits >> 11), -(i % 80));
    const int digits = i % 21;
    EXPECT_EQ(FloatText(value, digits, false), printed(value, digits)) << value << " " << digits;
  }

  // With no point, a single comma is the decimal point, while one comma before a point is a
  // thousands separator. More commas, inf, nan, overflow, hex or a bare point give the default.
  struct ParseCase {
    std::string text;
    double expected;
  } parses[] = {
      {"1,5", 1.5},  {"9,876.5", 9876.5}, {"1.5", 1.5},   {" -2.25 ", -2.25}, {"+3", 3},   {"1e3", 1000},
      {"1,2,3", -1}, {"abc", -1},         {"", -1},       {"inf", -1},        {"nan", -1}, {"1e999", -1},
      {"0x10", -1},  {"--1", -1},         {".", -1},      {"5.", 5},
  };
  for (const ParseCase& c : parses) EXPECT_EQ(ParseFloatLoose(c.text, -1), c.expected) << c.text;

  // Whatever the syntax check lets through is read to the nearest double,
  // ties to even, as the C library reads it: halfway cases, subnormals,
  // underflow to zero, the largest double, digits far past the 17th, and
  // the malformed texts the check alone does not catch.
  const std::string reads[] = {
      "9007199254740993", "9007199254740995", "9007199254740993" + std::string(790, '0') + "1",
      "2.2250738585072011e-308", "4.9406564584124654e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "1e-400", "1.7976931348623157e308", "1.7976931348623159e308", "0.1", "1e23", "-1e-5",
      std::string(400, '9'), "0." + std::string(700, '0') + "17e700", "1e", "1e+", "1.2.3", "1e5.5", "1-2",
  };
  for (const std::string& text : reads) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A text counts as rejected when strtod stops early or overflows, so the loose parser must
    // match the C library on rejection as well as on value.
    const double expected = *end == '\0' && std::isfinite(value) ? value : -1;
    EXPECT_EQ(ParseFloatLoose(text, -1), expected) << text;
  }
  for (int i = 0; i < 2000; ++i) {
    uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    char text[40];
    // %.*g with 1 to 18 significant digits yields exponent forms and mixed precisions, and each
    // must read back exactly as strtod reads it.
    std::snprintf(text, sizeof text, "%.*g", 1 + i % 18, value);
    EXPECT_EQ(ParseFloatLoose(text, -1), std::strtod(text, nullptr)) << text;
  }
}

// A positive width pads on the left without cutting. A negative width pads to its size and cuts
// longer text to one less than that size plus a dot, so -10 keeps 9 characters, while -1 and -2
// leave the text whole.
TEST(UtilsText, Padding) {
  struct Case {
    std::string text;
    int width;
    char pad;
    std::string expected;
  } cases[] = {
      {"abcdefghijkl", -10, ' ', "abcdefghi."}, {"abc", -10, ' ', "       abc"}, {"abc", 5, '0', "00abc"},
      {"abcdef", 3, ' ', "abcdef"},             {"abc", -1, ' ', "abc"},         {"abc", -2, ' ', "abc"},
      {"abcd", -3, '.', "ab."},                 {"", 2, '*', "**"},
  };
  for (const Case& c : cases) EXPECT_EQ(PadLeft(c.text, c.width, c.pad), c.expected) << c.text << c.width;

  EXPECT_EQ(ZeroPad(7, 3), "007");
  EXPECT_EQ(ZeroPad(1234, 3), "1234");
  // The width counts the sign, so -5 at width 3 is -05.
  EXPECT_EQ(ZeroPad(-5, 3), "-05");
  EXPECT_EQ(ZeroPad(0, 0), "0");
  EXPECT_EQ(ZeroPad(INT64_MIN, 1), "-9223372036854775808");
}

// Results fall inclusively between the bounds, equal bounds give that value, and reversed bounds
// are swapped.
TEST(UtilsText, RandomNumbersStayInRange) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const int64_t n = ToInt64(RandomNumberText(10000, 100000), -1);
    EXPECT_GE(n, 10000);
    EXPECT_LE(n, 100000);
    seen.insert(RandomNumberText(10000, 100000));
  }
  EXPECT_GT(seen.size(), 1u);  // quick successive calls differ
  EXPECT_EQ(RandomNumberText(5, 5), "5");
  const int64_t swapped = ToInt64(RandomNumberText(9, 3), -1);
  EXPECT_GE(swapped, 3);
  EXPECT_LE(swapped, 9);
}

}  // namespace
}  // namespace vk
