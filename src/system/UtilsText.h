// Text, number and date helpers over byte strings. All pure (the random and
// "now" helpers aside) and none raises for bad input.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// Dates: days since 30 December 1899 with the fraction of the day. The date
// texts take -1 as now (local time) and hold other values to the range a
// four-digit year can show (0 .. 31 December 9999 23:59:59); NaN counts as 0.
// DateTimeFromFields carries out-of-range fields over (month 13 is January
// of the next year).
double NowDateTime();
double DateTimeFromFields(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
struct DateFields {
  int year, month, day, hour, minute, second;
};
// The calendar fields of a date-time, to the nearest millisecond.
DateFields SplitDateTime(double dateTime);
std::string DateTextDMY(double dateTime);                              // 06-DEC-2026
std::string DateTimeTextDMY(std::string_view separator, double dateTime, char timeSeparator = ':');
std::string TimeStampText(double dateTime, char dateSeparator = '/', char timeSeparator = ':');

// Numbers.
std::string ThousandsText(std::string_view numberText);  // a leading sign is not grouped
std::string SizeText(double value, double unit, int decimals, bool thousands);
std::string SizeTextKB(double value, int decimals, bool thousands);
std::string SizeTextMB(double value, int decimals, bool thousands);
double ParseFloatLoose(std::string_view text, double def);
std::string FloatText(double value, int digits, bool stripZeros);
std::string ZeroPad(int64_t number, int width);  // zeros follow a minus sign
std::string PadLeft(std::string_view text, int width, char padChar);
std::string RandomNumberText(int64_t low, int64_t high);
// Digits of "0123456789ABCDEF" after trimming and upper-casing, not checked
// against base; def for an empty text, any other character, or overflow.
int64_t ParseNumber(std::string_view text, int base, int64_t def);
int64_t ParseHex(std::string_view text, int64_t def);
std::string HexText(std::string_view bytes, bool spaced, bool prefixed);
std::string HexDecode(std::string_view text);
// The standard integer conversion: leading blanks, optional sign, decimal
// digits, or hexadecimal after "$" or "0x"; def for anything else.
// Hexadecimal gives the bit pattern of the width ($FFFFFFFF is -1 for ToInt);
// a decimal text that does not fit gives def.
int64_t ToInt64(std::string_view text, int64_t def);
int ToInt(std::string_view text, int def);
// The same without hexadecimal: leading blanks, optional sign, decimal digits.
int64_t DecimalToInt64(std::string_view text, int64_t def);

inline const char* BoolText(bool b) { return b ? "TRUE" : "FALSE"; }
inline const char* BoolChar(bool b) { return b ? "1" : "0"; }

// String operations (case-insensitive means compared after upper-casing).
std::string Trim(std::string_view text);
std::string UpperCase(std::string_view text);
std::string TextBefore(std::string_view text, std::string_view separator, std::string_view def, bool trim);
std::string TextAfter(std::string_view text, std::string_view separator, std::string_view def,
                      bool caseInsensitive, bool trim);
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement,
                       bool trim = false);
std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view replacement,
                             bool trim = false);
// Replaces the first occurrence until none is left (runs collapse); when the
// replacement is not shorter than find, at most as many replacements as the
// text has characters, since such a rewrite need not end.
std::string ReplaceUntilGone(std::string_view text, std::string_view find, std::string_view replacement,
                             bool trim = false);
std::string ReplaceChar(std::string_view text, char from, char to);
std::string KeepChars(std::string_view text, std::string_view allowed);
std::string StripChar(std::string_view text, char ch, bool always);
std::string WrapChar(std::string_view text, char ch, bool stripFirst);
std::string Unquote(std::string_view text);
std::string Quote(std::string_view text);
std::string Reverse(std::string_view text);
size_t LastPos(std::string_view find, std::string_view text);          // 1-based, 0 when absent
bool EndsWithNoCase(std::string_view suffix, std::string_view text);
bool EndsWith(std::string_view suffix, std::string_view text, bool caseInsensitive);
bool StartsWith(std::string_view prefix, std::string_view text, bool caseInsensitive);
bool SameTextTrimmed(std::string_view a, std::string_view b);
size_t PosNoCase(std::string_view find, std::string_view text);        // 1-based, 0 when absent
size_t PosFrom(std::string_view find, std::string_view text, size_t start, bool caseInsensitive);

// Reversible scrambling marked by "Scrambled=01" and a random key character;
// hides text from casual reading. A text already in the wanted state comes
// back unchanged; unscrambling the bare marker gives "".
std::string ScrambleText(std::string_view text, bool scramble, bool hex);

}  // namespace vk
