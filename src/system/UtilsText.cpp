/*
 * Text and number helpers for the launcher. Dates are doubles counting days since 30 Dec 1899,
 * with the fraction giving the time of day; they are split into fields by SplitDateTime and
 * printed after GuardDateTime clamps them. Decimal reading (ReadDecimal) and fixed-point printing
 * (FixedText) use exact BigNumber arithmetic rather than the C library, and ParseFloatLoose,
 * FloatText and SizeText are built on them. Case-insensitive search and replace compare
 * upper-cased copies and then cut from the original text. One process-wide random generator serves
 * both RandomNumberText and the marker-tagged scrambling.
 */
#include "system/UtilsText.h"

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <random>
#include <vector>


namespace vk {

namespace {

// The index of each character is its digit value, so ParseNumber reads a digit's value from where
// it is found and HexText looks up a nibble by index.
constexpr char kHexDigits[] = "0123456789ABCDEF";
// Prefix of a scrambled text; the key byte follows it directly, then the masked bytes.
constexpr std::string_view kScrambleMark = "Scrambled=01";
// Indexed by month - 1; DateTextDMY leaves the name empty for a month outside 1..12.
constexpr std::string_view kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Latest value the date texts can show with a four-digit year: 31 Dec 9999 23:59:59.999.
constexpr double kLastDateTime = 2958465.0 + 86399999.0 / 86400000.0;
// 24 * 60 * 60 * 1000 milliseconds in a day.
constexpr int64_t kMsPerDay = 86400000;

// Every control byte and the space count as blank; bytes are compared unsigned, so bytes of 128
// and above are never blank.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }
// ASCII only: every other byte is kept as it is, so an upper-cased text is as long as the original
// and positions found in it hold for the original.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for any non-hex character, which makes ParseInteger reject the text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = Upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One generator for the process, seeded once: seeding from the clock on every
// call would hand out the same number to calls within one clock tick.
std::mt19937_64& RandomGenerator() {
  static std::mt19937_64 generator = [] {
    std::random_device device;
    uint64_t seed = (static_cast<uint64_t>(device()) << 32) ^ device();
    seed ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return std::mt19937_64(seed);
  }();
  return generator;
}

// Both ends are inclusive, and reversed bounds are swapped, so (122, 33) draws from 33..122.
int64_t RandomBetween(int64_t low, int64_t high) {
  if (low > high) std::swap(low, high);
  return std::uniform_int_distribution<int64_t>(low, high)(RandomGenerator());
}

// Leading blanks, optional sign, then decimal digits or hexadecimal digits
// after "$" or "0x". A hexadecimal text is the value's bit pattern in the
// given width (so $FFFFFFFF is -1 as a 32-bit value); a decimal text must fit.
bool ParseInteger(std::string_view text, int bits, bool allowHex, int64_t& out) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // All ones in the low `bits` bits: 0xFFFFFFFF for 32, every bit for 64.
  const uint64_t widthMask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
  uint64_t magnitude = 0;
  bool hex = false;
  if (allowHex && i < text.size() && text[i] == '$') {
    hex = true;
    ++i;
  } else if (allowHex && i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with no digits after it, such as "-" or "$", is rejected.
  if (i >= text.size()) return false;
  for (; i < text.size(); ++i) {
    int digit = hex ? HexValue(text[i]) : (IsDigit(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return false;
    uint64_t base = hex ? 16 : 10;
    // Checked before multiplying, so magnitude * base + digit never exceeds widthMask. For 32
    // bits, "$100000000" fails at its ninth digit, since 0x10000000 > 0xFFFFFFFF / 16.
    if (magnitude > (widthMask - static_cast<uint64_t>(digit)) / base) return false;
    magnitude = magnitude * base + static_cast<uint64_t>(digit);
  }
  if (!hex) {
    const uint64_t positiveLimit = widthMask >> 1;  // 2^(bits-1) - 1
    // For 32 bits the limit is 2147483647, and one more for a minus sign, so "-2147483648" is
    // accepted.
    if (magnitude > positiveLimit + (negative ? 1 : 0)) return false;
  }
  // Two's-complement negation within the width: "-$1" at 32 bits gives 0xFFFFFFFF.
  uint64_t pattern = (negative ? (~magnitude + 1) : magnitude) & widthMask;
  // With the top bit of the width set, the upper bits are filled, so $FFFFFFFF becomes -1 in the
  // int64_t result.
  if (bits < 64 && (pattern >> (bits - 1)) != 0) pattern |= ~widthMask;  // sign-extend
  out = static_cast<int64_t>(pattern);
  return true;
}

// Days since 30 Dec 1899 of a proleptic Gregorian date; month may be outside 1..12.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
  int64_t m0 = month - 1;
  // Moves whole years out of the month: month 13 of 2020 becomes January 2021, and month 0 becomes
  // December of the year before.
  year += (m0 >= 0 ? m0 : m0 - 11) / 12;
  month = ((m0 % 12) + 12) % 12 + 1;
  // Counts years from March, so a leap day falls at the end of the counted year.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // -719468 makes 1 Jan 1970 day zero, and +25569 shifts the result onto the 30 Dec 1899 origin,
  // so 1 Jan 1970 returns 25569.
  return era * 146097 + doe - 719468 + 25569;  // 25569: 1 Jan 1970 on our clock
}

}  // namespace

DateFields SplitDateTime(double dateTime) {
  // Rounds to whole milliseconds first, so a value a hair below a second boundary after float
  // error shows the intended second. Example: 1.5 gives days 1, rest 43200000, which is 31 Dec
  // 1899 12:00:00.
  const int64_t ms = std::llround(dateTime * static_cast<double>(kMsPerDay));
  int64_t days = ms / kMsPerDay, rest = ms % kMsPerDay;
  // From days since 1 Jan 1970 to the civil date.
  int64_t z = days - 25569 + 719468;
  // Floors for days before the year 0, as in DaysFromCivil.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // mp counts months from March (0..11). The next lines turn it back into 1..12 and add a year for
  // January and February.
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yoe + era * 400 + (month <= 2);
  DateFields f{};
  f.year = static_cast<int>(year);
  f.month = static_cast<int>(month);
  f.day = static_cast<int>(day);
  f.hour = static_cast<int>(rest / 3600000);
  f.minute = static_cast<int>(rest / 60000 % 60);
  f.second = static_cast<int>(rest / 1000 % 60);
  return f;
}

namespace {

// -1 means now; everything else is held to the range the texts can show.
double GuardDateTime(double dateTime) {
  // Read once here, so a caller that splits the guarded value shows one instant.
  if (dateTime == -1) dateTime = NowDateTime();
  if (!(dateTime >= 0)) return 0;  // negative and NaN
  // Values past the last millisecond of 9999 are held there, so the year never takes five digits.
  return std::min(dateTime, kLastDateTime);
}

std::string TwoDigits(int value) {
  // Only the last two decimal digits are kept: 123 prints "23".
  char text[3] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10), 0};
  return text;
}

// A whole number of any size, for exact decimal-binary conversions.
struct BigNumber {
  std::vector<uint32_t> words;  // least significant first, no high zero words

  void Trim() {
    while (!words.empty() && words.back() == 0) words.pop_back();
  }
  // this = this * by + add. Zero is the empty vector: it stays empty when add is 0 and gains one
  // word when add is non-zero.
  void MultiplyAdd(uint32_t by, uint32_t add) {
    uint64_t carry = add;
    for (uint32_t& word : words) {
      carry += uint64_t{word} * by;
      word = static_cast<uint32_t>(carry);
      carry >>= 32;
    }
    if (carry) words.push_back(static_cast<uint32_t>(carry));
  }
  // Zero stays empty. A negative count does nothing, which lets ReadDecimal call ShiftLeft(scale)
  // on one operand and ShiftLeft(-scale) on the other, so only one of them grows.
  void ShiftLeft(int bits) {
    if (words.empty() || bits <= 0) return;
    words.insert(words.begin(), static_cast<size_t>(bits / 32), 0);
    if (bits % 32) {
      uint32_t carry = 0;
      for (uint32_t& word : words) {
        // bits % 32 is 1..31 here, so both shift counts are in range for a 32-bit word.
        uint32_t next = word >> (32 - bits % 32);
        word = (word << (bits % 32)) | carry;
        carry = next;
      }
      if (carry) words.push_back(carry);
    }
  }
  void ShiftRight(int bits) {
    // Whole words drop off first; then each word takes its low bits from the word above it.
    words.erase(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(words.size(), static_cast<size_t>(bits / 32))));
    if (bits % 32)
      for (size_t i = 0; i < words.size(); ++i)
        words[i] = (words[i] >> (bits % 32)) | (i + 1 < words.size() ? words[i + 1] << (32 - bits % 32) : 0);
    Trim();
  }
  int BitLength() const {
    if (words.empty()) return 0;
    int length = static_cast<int>(words.size() - 1) * 32;
    // Counts the top word's used bits: {5} gives 3.
    for (uint32_t top = words.back(); top; top >>= 1) ++length;
    return length;
  }
  bool Bit(int at) const {
    // Bits past the top word read as 0.
    return at / 32 < static_cast<int>(words.size()) && (words[static_cast<size_t>(at / 32)] >> (at % 32)) & 1;
  }
  bool Below(const BigNumber& other) const {
    // Comparing word counts is only valid because Trim keeps high zero words out.
    if (words.size() != other.words.size()) return words.size() < other.words.size();
    for (size_t i = words.size(); i-- > 0;)
      if (words[i] != other.words[i]) return words[i] < other.words[i];
    return false;
  }
  void Subtract(const BigNumber& other) {  // other is not above this
    int64_t borrow = 0;
    for (size_t i = 0; i < words.size(); ++i) {
      int64_t difference = int64_t{words[i]} - (i < other.words.size() ? other.words[i] : 0) - borrow;
      borrow = difference < 0;
      // A borrow adds 2^32 back into the word and is taken from the next one.
      words[i] = static_cast<uint32_t>(difference + (borrow << 32));
    }
    Trim();
  }
};

// floor(numerator / divisor), below 2^63, and whether anything was left over.
uint64_t Divide(const BigNumber& numerator, const BigNumber& divisor, bool& inexact) {
  // Binary long division, one numerator bit at a time from the top. rest stays below divisor after
  // each step, and the quotient bit is set whenever divisor fits.
  BigNumber rest;
  uint64_t quotient = 0;
  for (int at = numerator.BitLength(); at-- > 0;) {
    rest.ShiftLeft(1);
    if (numerator.Bit(at)) {
      // An empty rest is zero and has no word to set bit 0 in.
      if (rest.words.empty()) rest.words.push_back(0);
      rest.words[0] |= 1;
    }
    quotient <<= 1;
    if (!rest.Below(divisor)) {
      rest.Subtract(divisor);
      quotient |= 1;
    }
  }
  inexact = !rest.words.empty();
  return quotient;
}

// The nearest double to the decimal number, ties to even, as the C library
// reads it; false unless the text is all of [-]digits[.digits][e[+-]digits]
// with a digit in front of the exponent, or when the value overflows.
bool ReadDecimal(std::string_view text, double& value) {
  size_t i = 0;
  // Only a minus sign is read. ParseFloatLoose drops a leading plus before calling.
  const bool negative = i < text.size() && text[i] == '-';
  if (negative) ++i;
  // Past 780 significant digits only whether any further one is non-zero
  // can still matter to the rounding: it stands as one more digit 1.
  constexpr int64_t kKeptDigits = 780;
  BigNumber digits;
  int64_t exponent10 = 0, kept = 0;
  bool anyDigit = false, point = false, dropped = false;
  // A second '.' ends the loop, and the text is then rejected because it is not all consumed.
  for (; i < text.size() && (IsDigit(text[i]) || (text[i] == '.' && !point)); ++i) {
    if (text[i] == '.') {
      point = true;
      continue;
    }
    anyDigit = true;
    // Past the limit, integer-part digits still raise the exponent by one each, while fraction
    // digits only feed `dropped`.
    if (kept == kKeptDigits) {
      dropped |= text[i] != '0';
      if (!point) ++exponent10;
      continue;
    }
    // Each fraction digit lowers the exponent, leading zeros included: "0.05" keeps the digit 5
    // with exponent10 -2.
    if (point) --exponent10;
    // Leading zeros add nothing to the value and do not count toward the kept limit.
    if (kept == 0 && text[i] == '0') continue;
    digits.MultiplyAdd(10, static_cast<uint32_t>(text[i] - '0'));
    ++kept;
  }
  if (!anyDigit) return false;
  if (dropped) {
    digits.MultiplyAdd(10, 1);
    ++kept;
    --exponent10;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    const bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    // "1e" and "1e-" are rejected. An exponent marker followed by a non-digit is rejected by the
    // full-consumption check further down.
    if (i == text.size()) return false;
    int64_t e = 0;
    // Clamped at 100000, so a huge exponent cannot overflow; the magnitude checks below then
    // decide the result.
    for (; i < text.size() && IsDigit(text[i]); ++i) e = std::min<int64_t>(e * 10 + (text[i] - '0'), 100000);
    exponent10 += down ? -e : e;
  }
  if (i != text.size()) return false;
  value = negative ? -0.0 : 0.0;
  // Every digit was zero: the result is zero carrying the text's sign.
  if (digits.words.empty()) return true;
  // The decimal magnitude settles overflow and underflow to zero at once.
  if (kept + exponent10 > 310) return false;
  if (kept + exponent10 < -325) return true;
  BigNumber numerator = digits, divisor{{1}};
  // Multiplies the numerator by 10^exponent10, or the divisor by 10^-exponent10 when the exponent
  // is negative.
  for (int64_t k = 0; k < (exponent10 < 0 ? -exponent10 : exponent10); ++k)
    (exponent10 < 0 ? divisor : numerator).MultiplyAdd(10, 0);
  // value = numerator / divisor; find 54 bits of it (53 and the rounding
  // bit) at a binary scale no finer than the smallest subnormal.
  int scale = 54 - (numerator.BitLength() - divisor.BitLength());
  bool inexact = false;
  uint64_t bits = 0;
  for (;;) {
    // 2^-1075 is half the smallest subnormal, so at this cap the lowest bit is still the rounding
    // bit and subnormals round correctly.
    scale = std::min(scale, 1075);
    BigNumber n = numerator, d = divisor;
    n.ShiftLeft(scale);
    d.ShiftLeft(-scale);
    bits = Divide(n, d, inexact);
    // More than 54 bits: halve the scale. Fewer than 53 bits: double it, unless the subnormal cap
    // stops it.
    if (bits >= (uint64_t{1} << 54)) {
      --scale;
    } else if (bits < (uint64_t{1} << 53) && scale < 1075) {
      ++scale;
    } else {
      break;
    }
  }
  uint64_t mantissa = bits >> 1;
  // Rounds up when the rounding bit is set and either something lies below it or the kept mantissa
  // is odd: ties go to even.
  if ((bits & 1) && (inexact || (mantissa & 1))) ++mantissa;
  // bits was scaled by 2^scale and one bit was dropped, hence 2^(1 - scale). For "1": 2^52 * 2^-52
  // = 1.
  value = std::ldexp(static_cast<double>(mantissa), 1 - scale);
  if (negative) value = -value;
  // A rounding up to 2^1024 gives infinity and is reported as overflow.
  return std::isfinite(value);
}

// A finite value with a fixed number of decimals, rounded half to even on
// the exact binary value: what "%.*f" prints, without pulling the C library's
// whole printf and float-to-decimal engine into the launcher.
std::string FixedText(double value, int decimals) {
  int exponent = 0;
  // fraction is in [0.5, 1); for 0 both fraction and exponent are 0, and the result is all zeros,
  // e.g. "0.00".
  const double fraction = std::frexp(std::fabs(value), &exponent);
  // |value| = mantissa * 2^shift, the mantissa a 53-bit whole number.
  const uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
  const int shift = exponent - 53;
  BigNumber number{{static_cast<uint32_t>(mantissa), static_cast<uint32_t>(mantissa >> 32)}};
  number.Trim();
  for (int i = 0; i < decimals; ++i) number.MultiplyAdd(10, 0);
  number.ShiftLeft(shift);
  if (shift < 0) {
    // half is the first bit below the cut; below is any bit under it. Example: 0.125 at 2 decimals
    // is 12.5 after scaling, half is set, nothing is below, 12 is even, so the result is "0.12".
    const bool half = number.Bit(-shift - 1);
    bool below = false;
    for (int at = 0; at < -shift - 1 && !below; ++at) below = number.Bit(at);
    number.ShiftRight(-shift);
    if (half && (below || number.Bit(0))) number.MultiplyAdd(1, 1);
  }
  std::string digits;
  // Repeated division of the whole number by 10 yields digits least significant first; they are
  // reversed afterwards.
  while (!number.words.empty()) {
    uint64_t rest = 0;
    for (size_t word = number.words.size(); word-- > 0;) {
      rest = (rest << 32) | number.words[word];
      number.words[word] = static_cast<uint32_t>(rest / 10);
      rest %= 10;
    }
    number.Trim();
    digits += static_cast<char>('0' + rest);
  }
  while (digits.size() < static_cast<size_t>(decimals) + 1) digits += '0';
  std::reverse(digits.begin(), digits.end());
  if (decimals > 0) digits.insert(digits.size() - static_cast<size_t>(decimals), 1, '.');
  // The sign comes from the sign bit, so -0.0 gives "-0"; SizeText maps that to "0".
  return std::signbit(value) ? "-" + digits : digits;
}

std::string_view TrimView(std::string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Finish(std::string text, bool trim) { return trim ? std::string(TrimView(text)) : text; }

// Positions found after upper-casing both; upper-casing keeps every length.
size_t Find(std::string_view text, std::string_view find, size_t from, bool caseInsensitive) {
  if (!caseInsensitive) return text.find(find, from);
  return UpperCase(text).find(UpperCase(find), from);
}

std::string ReplaceEvery(std::string_view text, std::string_view find, std::string_view replacement,
                         bool trim, bool caseInsensitive) {
  // An empty find would match everywhere and never advance, so the text is returned as it is.
  if (find.empty() || text.empty()) return Finish(std::string(text), trim);
  std::string upperText, upperFind;
  std::string_view haystack = text, needle = find;
  if (caseInsensitive) {
    upperText = UpperCase(text);
    upperFind = UpperCase(find);
    haystack = upperText;
    needle = upperFind;
  }
  std::string result;
  size_t pos = 0;
  // Matches are found in the upper-cased copy but copied from the original at the same positions.
  // They do not overlap: "aaa" with "aa" replaces once.
  for (size_t hit; (hit = haystack.find(needle, pos)) != std::string_view::npos; pos = hit + find.size()) {
    result.append(text.substr(pos, hit - pos));
    result.append(replacement);
  }
  result.append(text.substr(pos));
  return Finish(std::move(result), trim);
}

}  // namespace

// ---- Dates ----

double NowDateTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
#ifdef _WIN32
  // On failure the result is 0, i.e. 30 Dec 1899 00:00.
  if (localtime_s(&tm, &seconds) != 0) return 0;
#else
  if (localtime_r(&seconds, &tm) == nullptr) return 0;
#endif
  // localtime gives whole seconds only; the milliseconds come from the same clock reading.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return DateTimeFromFields(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec) +
         static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

double DateTimeFromFields(int year, int month, int day, int hour, int minute, int second) {
  // The day is added as an offset, so it may roll over: (2024, 2, 30) lands on 1 Mar 2024.
  // DaysFromCivil carries the month over.
  const int64_t days = DaysFromCivil(year, month, 1) + day - 1;
  const int64_t seconds = int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
  return static_cast<double>(days) + static_cast<double>(seconds) / 86400.0;
}

std::string DateTextDMY(double dateTime) {
  const DateFields f = SplitDateTime(GuardDateTime(dateTime));
  // Example: "05-MAR-2024".
  return TwoDigits(f.day) + "-" + (f.month >= 1 && f.month <= 12 ? std::string(kMonths[f.month - 1]) : std::string()) + "-" +
         ZeroPad(f.year, 4);
}

std::string DateTimeTextDMY(std::string_view separator, double dateTime, char timeSeparator) {
  // Guarded once, so with -1 the date and the time come from one reading of the clock.
  const double guarded = GuardDateTime(dateTime);
  const DateFields f = SplitDateTime(guarded);
  std::string text = DateTextDMY(guarded);
  text.append(separator);
  return text + TwoDigits(f.hour) + timeSeparator + TwoDigits(f.minute) + timeSeparator + TwoDigits(f.second);
}

std::string TimeStampText(double dateTime, char dateSeparator, char timeSeparator) {
  const DateFields f = SplitDateTime(GuardDateTime(dateTime));
  // Two-digit year: with '.' and ':' this gives "05.03.24 14:07:09".
  return TwoDigits(f.day) + dateSeparator + TwoDigits(f.month) + dateSeparator + TwoDigits(f.year % 100) + ' ' +
         TwoDigits(f.hour) + timeSeparator + TwoDigits(f.minute) + timeSeparator + TwoDigits(f.second);
}

// ---- Numbers ----

std::string ThousandsText(std::string_view numberText) {
  // A leading sign is no digit: -100000 must not become -,100,000.
  size_t digitsBegin = (!numberText.empty() && (numberText[0] == '-' || numberText[0] == '+')) ? 1 : 0;
  // Without a point, digitsEnd is the text's end; digits after a point are copied unchanged.
  size_t digitsEnd = std::min(numberText.find('.'), numberText.size());
  std::string result(numberText.substr(0, digitsBegin));
  for (size_t i = digitsBegin; i < digitsEnd; ++i) {
    // A comma goes before each digit whose remaining count is a multiple of 3: "1234567" becomes
    // "1,234,567".
    if (i > digitsBegin && (digitsEnd - i) % 3 == 0) result += ',';
    result += numberText[i];
  }
  result.append(numberText.substr(digitsEnd));
  return result;
}

std::string SizeText(double value, double unit, int decimals, bool thousands) {
  // A zero, negative or NaN unit counts as 1.
  if (!(unit > 0)) unit = 1;
  double quotient = value / unit;
  if (!std::isfinite(quotient)) quotient = 0;
  std::string text;
  if (decimals < 1) {
    // With no decimals the size is rounded up: 1025 bytes in KB is 1.0009 and prints "2".
    text = FixedText(std::ceil(quotient), 0);
  } else {
    // Decimal counts outside 2..4 become 1.
    text = FixedText(quotient, (decimals >= 2 && decimals <= 4) ? decimals : 1);
  }
  // ceil of a small negative value is -0.0, which FixedText prints as "-0".
  if (text == "-0") text = "0";
  return thousands ? ThousandsText(text) : text;
}

std::string SizeTextKB(double value, int decimals, bool thousands) {
  return SizeText(value, 1024.0, decimals, thousands);
}

std::string SizeTextMB(double value, int decimals, bool thousands) {
  return SizeText(value, 1048576.0, decimals, thousands);
}

double ParseFloatLoose(std::string_view input, double def) {
  std::string text(TrimView(input));
  // A comma acts as the decimal separator only when there is no point: "3,5" reads 3.5, "1,234"
  // reads 1.234, and "1,234.5" drops the comma and reads 1234.5.
  if (text.find('.') == std::string::npos) std::replace(text.begin(), text.end(), ',', '.');
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  // Own syntax check: we take no inf, nan or hex.
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // A second sign is refused; the rest of the grammar is checked by ReadDecimal.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) return def;
  size_t digits = 0;
  for (size_t j = i; j < text.size(); ++j) {
    char c = text[j];
    if (IsDigit(c)) {
      ++digits;
    } else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-') {
      return def;
    }
  }
  if (digits == 0) return def;
  double value = 0;
  // Drops a leading '+', since ReadDecimal takes only '-'.
  return ReadDecimal(std::string_view(text).substr(text[0] == '+' ? 1 : 0), value) ? value : def;
}

std::string FloatText(double value, int digits, bool stripZeros) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  // Decimals are held to 0..20.
  std::string text = FixedText(value, std::clamp(digits, 0, 20));
  if (!stripZeros || text.find('.') == std::string::npos) return text;
  // Strips zeros at both ends, then a point left at either end. "100.00" becomes "100", and 0.5 at
  // 2 decimals becomes ".5", since the leading zero goes and the point is then first.
  size_t begin = text.find_first_not_of('0'), end = text.find_last_not_of('0');
  text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
  if (!text.empty() && text[0] != '.') {
    begin = text.find_first_not_of('.');
    end = text.find_last_not_of('.');
    text = begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
  }
  // All zeros, such as "0.00", leave "." or nothing; both print "0".
  return text == "." || text.empty() ? "0" : text;
}

std::string ZeroPad(int64_t number, int width) {
  std::string digits = std::to_string(number);
  // The zeros go after a minus sign: -5 at width 3 is -05.
  size_t signLength = number < 0 ? 1 : 0;
  if (width > 0 && digits.size() < static_cast<size_t>(width))
    digits.insert(signLength, static_cast<size_t>(width) - digits.size(), '0');
  return digits;
}

std::string PadLeft(std::string_view text, int width, char padChar) {
  // -1 and -2 mean no padding.
  if (width == -1 || width == -2) return std::string(text);
  int64_t wanted = width;
  std::string result(text);
  if (wanted < -2) {
    wanted = -wanted;
    // A width below -2 also limits length: at -5, "abcdefg" becomes "abcd." with the point marking
    // the cut.
    if (static_cast<int64_t>(result.size()) > wanted) result = result.substr(0, static_cast<size_t>(wanted - 1)) + ".";
  }
  if (static_cast<int64_t>(result.size()) < wanted)
    result.insert(0, static_cast<size_t>(wanted) - result.size(), padChar);
  return result;
}

std::string RandomNumberText(int64_t low, int64_t high) { return std::to_string(RandomBetween(low, high)); }

int64_t ParseNumber(std::string_view text, int base, int64_t def) {
  std::string digits = UpperCase(TrimView(text));
  if (digits.empty()) return def;
  // Horner's rule gives the same sum as digit times base to the power of its
  // place, with overflow caught instead of wrapped.
  int64_t value = 0;
  for (char c : digits) {
    // Each character, after upper-casing, must be one of 0-9 or A-F. Its value is its index in
    // kHexDigits.
    const char* hit = std::char_traits<char>::find(kHexDigits, 16, c);
    if (!hit) return def;
    // Compiler builtins that report overflow of the multiply and add, so the default is returned
    // instead of a wrapped value.
    if (__builtin_mul_overflow(value, static_cast<int64_t>(base), &value)) return def;
    if (__builtin_add_overflow(value, static_cast<int64_t>(hit - kHexDigits), &value)) return def;
  }
  return value;
}

int64_t ParseHex(std::string_view text, int64_t def) {
  std::string_view digits = TrimView(text);
  // A "0x" prefix is optional; "$" is not accepted here.
  if (digits.size() >= 2 && digits[0] == '0' && Upper(digits[1]) == 'X') digits.remove_prefix(2);
  return ParseNumber(digits, 16, def);
}

std::string HexText(std::string_view bytes, bool spaced, bool prefixed) {
  std::string text;
  text.reserve(bytes.size() * (2 + (spaced ? 2 : 0) + (prefixed ? 2 : 0)));
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (prefixed) text += "0x";
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
    if (spaced) {
      text += ' ';
      // A second space after every eighth byte groups the output in eights.
      if ((i + 1) % 8 == 0) text += ' ';
    }
  }
  return text;
}

std::string HexDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() / 2 + 1);
  // Reads two characters at a time; an odd last character is read alone. A pair that does not
  // parse, such as "4G", becomes byte 255.
  for (size_t i = 0; i < text.size(); i += 2) {
    int64_t value = ParseHex(text.substr(i, 2), -1);
    bytes += static_cast<char>(value < 0 || value > 255 ? 255 : value);
  }
  return bytes;
}

int64_t ToInt64(std::string_view text, int64_t def) {
  int64_t value = 0;
  return ParseInteger(text, 64, true, value) ? value : def;
}

int ToInt(std::string_view text, int def) {
  int64_t value = 0;
  // Read as a 32-bit pattern, so "$FFFFFFFF" gives -1.
  return ParseInteger(text, 32, true, value) ? static_cast<int>(value) : def;
}

int64_t DecimalToInt64(std::string_view text, int64_t def) {
  int64_t value = 0;
  return ParseInteger(text, 64, false, value) ? value : def;
}

// ---- String operations ----

std::string Trim(std::string_view text) { return std::string(TrimView(text)); }

std::string UpperCase(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = Upper(c);
  return result;
}

std::string TextBefore(std::string_view text, std::string_view separator, std::string_view def, bool trim) {
  // Case-sensitive; an empty separator counts as not found and returns def.
  size_t pos = separator.empty() ? std::string_view::npos : text.find(separator);
  if (pos == std::string_view::npos) return std::string(def);
  return Finish(std::string(text.substr(0, pos)), trim);
}

std::string TextAfter(std::string_view text, std::string_view separator, std::string_view def,
                      bool caseInsensitive, bool trim) {
  size_t pos = separator.empty() ? std::string_view::npos : Find(text, separator, 0, caseInsensitive);
  if (pos == std::string_view::npos) return std::string(def);
  return Finish(std::string(text.substr(pos + separator.size())), trim);
}

std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement, bool trim) {
  return ReplaceEvery(text, find, replacement, trim, false);
}

std::string ReplaceAllNoCase(std::string_view text, std::string_view find, std::string_view replacement,
                             bool trim) {
  return ReplaceEvery(text, find, replacement, trim, true);
}

std::string ReplaceUntilGone(std::string_view text, std::string_view find, std::string_view replacement,
                             bool trim) {
  // A replacement that contains find would recreate it forever, so the text is returned as it is.
  if (find.empty() || text.find(find) == std::string_view::npos ||
      replacement.find(find) != std::string_view::npos)
    return Finish(std::string(text), trim);
  // Replacing the first occurrence again and again, in one pass: characters
  // move from `pending` to `done`; whenever `done` ends with find, that is
  // the first occurrence left, and its replacement goes back to be read again.
  // A replacement that is not shorter than find need not ever end, so such a
  // run stops after as many replacements as the text has characters.
  const bool shrinks = replacement.size() < find.size();
  size_t budget = text.size();
  std::string done;
  // Reversed, so pending.back() is always the next character to read.
  std::string pending(text.rbegin(), text.rend());  // read from the back
  done.reserve(text.size());
  while (!pending.empty()) {
    done += pending.back();
    pending.pop_back();
    if (done.size() >= find.size() && done.compare(done.size() - find.size(), find.size(), find) == 0 &&
        (shrinks || budget > 0)) {
      if (!shrinks) --budget;
      done.resize(done.size() - find.size());
      // Example: "aab" with "ab" replaced by "b": "aab" turns into "ab" once the first replacement
      // is read back, then into "b".
      pending.append(replacement.rbegin(), replacement.rend());
    }
  }
  return Finish(std::move(done), trim);
}

std::string ReplaceChar(std::string_view text, char from, char to) {
  std::string result(text);
  std::replace(result.begin(), result.end(), from, to);
  return result;
}

std::string KeepChars(std::string_view text, std::string_view allowed) {
  std::string result;
  for (char c : text)
    if (allowed.find(c) != std::string_view::npos) result += c;
  return result;
}

std::string StripChar(std::string_view text, char ch, bool always) {
  if (text.size() == 1 && text[0] == ch) return std::string();
  // Unless always is set, stripping happens only when both ends carry ch. Every leading and
  // trailing ch is removed, not just one.
  if (!always && !(text.size() >= 2 && text.front() == ch && text.back() == ch)) return std::string(text);
  size_t begin = text.find_first_not_of(ch);
  if (begin == std::string_view::npos) return std::string();
  size_t end = text.find_last_not_of(ch);
  return std::string(text.substr(begin, end - begin + 1));
}

std::string WrapChar(std::string_view text, char ch, bool stripFirst) {
  return ch + (stripFirst ? StripChar(text, ch, true) : std::string(text)) + ch;
}

std::string Unquote(std::string_view text) { return StripChar(TrimView(text), '"', true); }

// Strips any existing quotes first, so quoting a quoted text does not double them.
std::string Quote(std::string_view text) { return '"' + Unquote(text) + '"'; }

std::string Reverse(std::string_view text) { return std::string(text.rbegin(), text.rend()); }

size_t LastPos(std::string_view find, std::string_view text) {
  if (find.empty()) return 0;
  size_t pos = text.rfind(find);
  // 1-based position of the last match; 0 when absent or when find is empty.
  return pos == std::string_view::npos ? 0 : pos + 1;
}

bool EndsWithNoCase(std::string_view suffix, std::string_view text) { return EndsWith(suffix, text, true); }

bool EndsWith(std::string_view suffix, std::string_view text, bool caseInsensitive) {
  if (suffix.size() > text.size()) return false;
  std::string_view tail = text.substr(text.size() - suffix.size());
  return caseInsensitive ? UpperCase(tail) == UpperCase(suffix) : tail == suffix;
}

bool StartsWith(std::string_view prefix, std::string_view text, bool caseInsensitive) {
  if (prefix.size() > text.size()) return false;
  std::string_view head = text.substr(0, prefix.size());
  return caseInsensitive ? UpperCase(head) == UpperCase(prefix) : head == prefix;
}

bool SameTextTrimmed(std::string_view a, std::string_view b) {
  return UpperCase(TrimView(a)) == UpperCase(TrimView(b));
}

size_t PosNoCase(std::string_view find, std::string_view text) { return PosFrom(find, text, 1, true); }

size_t PosFrom(std::string_view find, std::string_view text, size_t start, bool caseInsensitive) {
  if (find.empty()) return 0;
  // start is 1-based; 0 and 1 both search from the beginning.
  size_t pos = Find(text, find, start > 1 ? start - 1 : 0, caseInsensitive);
  return pos == std::string_view::npos ? 0 : pos + 1;
}

// ---- Scrambling ----

std::string ScrambleText(std::string_view text, bool scramble, bool hex) {
  if (text.empty()) return std::string();
  // Unscrambling hex input decodes it to bytes before the marker is checked.
  std::string work = (!scramble && hex) ? HexDecode(text) : std::string(text);
  const bool isScrambled = StartsWith(kScrambleMark, work, false);
  // Text already in the wanted state comes back unchanged, so scrambling never nests.
  if (isScrambled == scramble) return std::string(text);

  int key;
  if (scramble) {
    // The key is one byte in 33..122, stored right after the marker.
    key = static_cast<int>(RandomBetween(33, 122));
  } else {
    // The marker alone carries neither key nor text.
    if (work.size() <= kScrambleMark.size()) return std::string();
    key = static_cast<unsigned char>(work[kScrambleMark.size()]);
    work.erase(0, kScrambleMark.size() + 1);
  }
  // Position i (1-based) is XORed with (i + key) on odd positions and (i - key) on even ones, both
  // taken mod 256. XOR undoes itself, so this one loop both scrambles and unscrambles. With key
  // 40, position 1 uses 41 and position 2 uses 218.
  for (size_t i = 1; i <= work.size(); ++i) {
    const int64_t shift = (i % 2 == 1) ? key : -key;
    const auto mask = static_cast<unsigned char>((static_cast<int64_t>(i % 256) + shift) & 0xFF);
    work[i - 1] = static_cast<char>(static_cast<unsigned char>(work[i - 1]) ^ mask);
  }
  if (!scramble) return work;
  std::string result = std::string(kScrambleMark) + static_cast<char>(key) + work;
  // The hex form has no spaces or prefixes, so HexDecode reads it back pair by pair.
  return hex ? HexText(result, false, false) : result;
}

}  // namespace vk
