// The text, number and date helpers over texts and numbers taken from the
// input: round trips that must come back exactly, and texts of fixed shape.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzCheck.h"
#include "system/UtilsText.h"

// Each input is split into fixed-size values first, and the remaining bytes become the text, so
// every call below sees the same values for the same input. Failures show only through
// VK_FUZZ_CHECK, and every input returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const double dateTime = in.ConsumeFloatingPoint<double>();
  // smallDate stays between -2 and 3e6, so values near the usual day range come up often. dateTime
  // can be any finite double.
  const double smallDate = in.ConsumeFloatingPointInRange<double>(-2.0, 3.0e6);
  const double amount = in.ConsumeFloatingPoint<double>();
  // decimals and width reach below zero, so the helpers also meet negative counts.
  const int decimals = in.ConsumeIntegralInRange<int>(-2, 24);
  const int width = in.ConsumeIntegralInRange<int>(-300, 300);
  const int base = in.ConsumeIntegral<int>();
  const int64_t number = in.ConsumeIntegral<int64_t>();
  const bool flagA = in.ConsumeBool(), flagB = in.ConsumeBool();
  const char ch = in.ConsumeIntegral<char>();
  const std::string find = in.ConsumeRandomLengthString(8);
  const std::string replacement = in.ConsumeRandomLengthString(8);
  // Takes every byte that is left, so the text may hold NULs and invalid UTF-8.
  const std::string text = in.ConsumeRemainingBytesAsString();

  // Dates keep their shape whatever the value: the guard holds them to
  // four-digit years.
  for (double value : {dateTime, smallDate}) {
    // The lengths 11, 20 and 17 are required for any double, so far-out values must still give
    // text of that fixed width.
    VK_FUZZ_CHECK(vk::DateTextDMY(value).size() == 11);
    VK_FUZZ_CHECK(vk::DateTimeTextDMY(" ", value).size() == 20);
    VK_FUZZ_CHECK(vk::TimeStampText(value).size() == 17);
  }

  // Scrambling and hexadecimal round trips.
  if (!text.empty() && !vk::StartsWith("Scrambled=01", text, false)) {
    const std::string scrambled = vk::ScrambleText(text, true, flagA);
    VK_FUZZ_CHECK(scrambled != text);
    VK_FUZZ_CHECK(vk::ScrambleText(scrambled, false, flagA) == text);
    // With flagA false, scrambling an already scrambled text must return it unchanged.
    if (!flagA) VK_FUZZ_CHECK(vk::ScrambleText(scrambled, true, false) == scrambled);
  }
  (void)vk::ScrambleText(text, flagB, flagA);
  // Plain hex with both flags false must decode back to the exact bytes, NULs included.
  VK_FUZZ_CHECK(vk::HexDecode(vk::HexText(text, false, false)) == text);
  (void)vk::HexText(text, flagA, flagB);
  (void)vk::HexDecode(text);
  const std::string head = text.substr(0, 7);
  // Seven bytes give at most 14 hex digits, which is 56 bits. The parsed value therefore fits a
  // nonnegative int64 and must never come back negative.
  if (!head.empty()) VK_FUZZ_CHECK(vk::ParseHex("0x" + vk::HexText(head, false, false), -1) >= 0);
  (void)vk::ParseHex(text, 0);
  (void)vk::ParseNumber(text, base, 0);

  // Numbers.
  (void)vk::ParseFloatLoose(text, 0);
  (void)vk::FloatText(amount, decimals, flagA);
  (void)vk::SizeText(amount, dateTime, decimals, flagA);
  (void)vk::SizeTextKB(amount, decimals, flagB);
  // Only comma-free texts are checked, because stripping every comma from the grouped text would
  // also strip commas that were in the input.
  if (text.find(',') == std::string::npos) VK_FUZZ_CHECK(vk::ReplaceAll(vk::ThousandsText(text), ",", "") == text);
  // number is any int64 and width runs from -300 to 300, so negative numbers and very wide or
  // negative pads reach the parse back.
  VK_FUZZ_CHECK(vk::ToInt64(vk::ZeroPad(number, width), 1) == number || number == 1);
  const std::string padded = vk::PadLeft(text, width, ch);
  // Below -2 the result has exactly -width characters whatever the text length; width -5 gives 5.
  // Widths -1 and -2 are not checked.
  if (width < -2) VK_FUZZ_CHECK(padded.size() == static_cast<size_t>(-width));
  // A nonnegative width never shortens the text: width 3 on a 10-character text still gives 10
  // characters.
  if (width >= 0) VK_FUZZ_CHECK(padded.size() == std::max(text.size(), static_cast<size_t>(width)));

  // Replacing.
  VK_FUZZ_CHECK(vk::ReplaceAll(text, find, find) == text);
  const std::string gone = vk::ReplaceUntilGone(text, find, replacement, flagA);
  // A shorter replacement that does not contain find makes every round shorten the text, so
  // repeated replacement ends, and then no find may remain.
  if (!find.empty() && replacement.size() < find.size() && replacement.find(find) == std::string::npos)
    VK_FUZZ_CHECK(gone.find(find) == std::string::npos);
  (void)vk::ReplaceAllNoCase(text, find, replacement, flagB);
  (void)vk::TextBefore(text, find, "", flagA);
  (void)vk::TextAfter(text, find, "", flagA, flagB);
  // A negative width becomes start 0. A nonzero result is taken as a 1-based start, so find "ab"
  // at 9 needs a text of at least 10 characters.
  const size_t pos = vk::PosFrom(find, text, static_cast<size_t>(width < 0 ? 0 : width), flagA);
  if (pos != 0) VK_FUZZ_CHECK(pos + find.size() - 1 <= text.size());
  (void)vk::LastPos(find, text);
  (void)vk::StripChar(text, ch, flagA);
  (void)vk::Unquote(text);
  (void)vk::EndsWith(find, text, flagA);
  return 0;
}
