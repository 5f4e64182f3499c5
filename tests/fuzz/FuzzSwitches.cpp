// The switch parser over raw command lines, own paths and switch names taken
// from the input; and command lines built from the input whose answers are
// known, so the parser is checked as well as run; and the transient
// overrides' list text, which travels as a switch value.
#include <fuzzer/FuzzedDataProvider.h>

#include <cinttypes>
#include <cstdio>
#include <string>

#include "FuzzCheck.h"
#include "launcher/StubGlobCore.h"
#include "system/UtilsSwitches.h"
#include "system/UtilsText.h"

namespace {

constexpr std::string_view kDefault = "\x02" "default";

// A switch name of letters, digits and "_" made from arbitrary bytes.
std::string NameFrom(const std::string& bytes) {
  static constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
  std::string name;
  for (char c : bytes) name += kNameChars[static_cast<unsigned char>(c) % (sizeof kNameChars - 1)];
  return name.empty() ? "X" : name;
}

// A value that holds nothing the parser treats specially: no quote, no
// switch character, no "=", no list separator.
std::string ValueFrom(const std::string& bytes) {
  std::string value;
  for (char c : bytes)
    if (c != '"' && c != '/' && c != '=' && c != '\x01' && c != '\0') value += c;
  return value;
}

void CheckIntegers(int64_t number) {
  char text[40];
  std::snprintf(text, sizeof text, "%" PRId64, number);
  VK_FUZZ_CHECK(vk::ToInt64(text, 0) == number);
  VK_FUZZ_CHECK(vk::ToInt64(std::string("  ") + text, 0) == number);
  std::snprintf(text, sizeof text, "$%" PRIX64, static_cast<uint64_t>(number));
  VK_FUZZ_CHECK(vk::ToInt64(text, 0) == number);
  std::snprintf(text, sizeof text, "0x%" PRIx64, static_cast<uint64_t>(number));
  VK_FUZZ_CHECK(vk::ToInt64(text, 0) == number);
  VK_FUZZ_CHECK(vk::GetSwitchInt(std::string("/N=") + text + " /M=1", "/n=", 0) == number);

  const auto small = static_cast<int32_t>(number);
  std::snprintf(text, sizeof text, "%" PRId32, small);
  VK_FUZZ_CHECK(vk::ToInt(text, 0) == small);
  std::snprintf(text, sizeof text, "$%" PRIX32, static_cast<uint32_t>(small));
  VK_FUZZ_CHECK(vk::ToInt(text, 0) == small);
  if (number > INT32_MAX || number < INT32_MIN) {
    std::snprintf(text, sizeof text, "%" PRId64, number);
    VK_FUZZ_CHECK(vk::ToInt(text, 7) == 7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const int64_t number = in.ConsumeIntegral<int64_t>();
  const std::string ownPath = in.ConsumeRandomLengthString(80);
  const std::string nameBytes = in.ConsumeRandomLengthString(24);
  const std::string otherNameBytes = in.ConsumeRandomLengthString(24);
  const std::string valueBytes = in.ConsumeRandomLengthString(64);
  const std::string otherValueBytes = in.ConsumeRandomLengthString(64);
  const std::string raw = in.ConsumeRemainingBytesAsString();

  // Anything goes: the raw line, its tail and the names as they come.
  const std::string tail = vk::CommandLineTail(raw, ownPath);
  VK_FUZZ_CHECK(tail == vk::Trim(tail));
  for (const std::string& name : {nameBytes, otherNameBytes, valueBytes}) {
    (void)vk::HasSwitch(tail, name);
    (void)vk::HasSwitch(raw, name);
    (void)vk::GetSwitchValue(tail, name, kDefault);
    (void)vk::GetSwitchValue(raw, name, kDefault);
    (void)vk::GetSwitchInt(raw, name, -1);
  }
  (void)vk::ToInt64(raw, 0);
  (void)vk::ToInt(raw, 0);
  (void)vk::DecimalToInt64(raw, 0);

  // A quoted program followed by arguments: the tail is the arguments.
  const std::string path = vk::ReplaceAll(ownPath, "\"", "");
  const std::string& args = valueBytes;
  if (!path.empty() && path.find_last_of("\\/:") != path.size() - 1) {
    std::string expected = vk::Trim(args);
    if (expected.size() == 1) expected.clear();
    VK_FUZZ_CHECK(vk::CommandLineTail('"' + path + "\" " + args, path) == expected);
  }

  // Two switches with known values.
  const std::string name = NameFrom(nameBytes), otherName = NameFrom(otherNameBytes);
  const std::string value = ValueFrom(valueBytes), otherValue = ValueFrom(otherValueBytes);
  const std::string line = "/" + name + "=" + value + " /" + otherName + "=" + otherValue;
  const bool same = vk::UpperCase(name) == vk::UpperCase(otherName);
  VK_FUZZ_CHECK(vk::GetSwitchValue(line, "/" + name + "=", kDefault) == vk::Trim(value));
  VK_FUZZ_CHECK(vk::GetSwitchValue(line, vk::UpperCase(name), kDefault) == vk::Trim(value));
  VK_FUZZ_CHECK(vk::GetSwitchValue(line, otherName, kDefault) == vk::Trim(same ? value : otherValue));
  VK_FUZZ_CHECK(vk::GetSwitchValue(line, name + "Q9", kDefault) == kDefault ||
                vk::UpperCase(otherName) == vk::UpperCase(name + "Q9"));
  VK_FUZZ_CHECK(!vk::HasSwitch(line, "/" + name));
  VK_FUZZ_CHECK(vk::HasSwitch(line + " /" + name, "/" + name));
  VK_FUZZ_CHECK(vk::HasSwitch("/" + name + " " + line, "/" + vk::UpperCase(name)));

  // Any text parses into overrides, and the list text built from them reads
  // back to the same overrides.
  vk::TTransientOverrides overrides;
  vk::ParseTransientList(vk::GetSwitchValue(raw, "/TRANSIENTx=", ""), overrides);
  vk::ParseTransientList(raw, overrides);
  vk::TTransientOverrides back;
  vk::ParseTransientList(vk::TransientListText(overrides), back);
  VK_FUZZ_CHECK(back.items == overrides.items);

  CheckIntegers(number);
  return 0;
}
