// Path-macro expansion over texts, values and macro tables taken from the
// input: it ends, never reads out of bounds, leaves a text without "<" alone,
// and values that hold macros themselves do not make it grow without end.
#include <fuzzer/FuzzedDataProvider.h>

#include <string>

#include "FuzzCheck.h"
#include "package/CommonCore.h"

namespace {

// Every value is the same text from the input.
class InputSource : public vk::MacroSource {
public:
  explicit InputSource(std::string value) : value_(std::move(value)) {}
  std::string Value(vk::MacroValue) override { return value_; }
  std::string SpecialFolder(vk::ShellFolder) override { return value_; }
  std::string RunTimeDir(int) override { return value_; }
  std::string DateText(char) override { return value_; }
  std::string FullPath(const std::string& path) override { return path; }

private:
  std::string value_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  const bool resolveDots = in.ConsumeBool(), withDirs = in.ConsumeBool(), withCustom = in.ConsumeBool();
  vk::MacroSettings settings;
  settings.installDir = in.ConsumeRandomLengthString(16);
  settings.customMacros = in.ConsumeRandomLengthString(64);
  settings.serviceList = in.ConsumeRandomLengthString(32);
  const std::string host = in.ConsumeRandomLengthString(16);
  settings.hostValue = [&host](std::string_view) { return host; };
  const std::string suffix = in.ConsumeRandomLengthString(2);
  InputSource source(in.ConsumeRandomLengthString(16));
  const std::string text = in.ConsumeRemainingBytesAsString();

  const std::string expanded =
      vk::ExpandMacrosWith(source, settings, text, suffix, resolveDots, withDirs, withCustom);
  if (text.find('<') == std::string::npos) VK_FUZZ_CHECK(expanded == text);

  // Every value a macro: each macro of the text grows by at most the value and
  // the suffix, since values are never expanded again.
  InputSource macroValues("<WinDir>");
  vk::MacroSettings plain;
  const std::string once = vk::ExpandMacrosWith(macroValues, plain, text, suffix, false, true, false);
  VK_FUZZ_CHECK(once.size() <= text.size() * (8 + suffix.size()) + 8);
  return 0;
}
