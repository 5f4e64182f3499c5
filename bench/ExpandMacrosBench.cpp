// Path-macro expansion per call, under Wine: folder values looked up only
// for the macros a text holds (ours) against every folder value looked up on
// every call (the reference: the expansion asks the same system for all of
// them first). Prints "what|ours|reference|ratio" rows, times in
// microseconds per call, best of five rounds.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "package/Common.h"

namespace {

using namespace vk;

// Asks the system for every folder value before the expansion uses them.
class EagerSource : public MacroSource {
public:
  explicit EagerSource(MacroSource& system) : system_(system) {
    for (int i = static_cast<int>(MacroValue::WindowsDir); i < kMacroValueCount; ++i) {
      values_[i] = system.Value(static_cast<MacroValue>(i));
    }
    for (int i = 0; i < kShellFolderCount; ++i) shell_[i] = system.SpecialFolder(static_cast<ShellFolder>(i));
  }
  std::string Value(MacroValue which) override {
    const int i = static_cast<int>(which);
    return values_[i] ? *values_[i] : system_.Value(which);
  }
  std::string SpecialFolder(ShellFolder which) override { return shell_[static_cast<int>(which)]; }
  std::string RunTimeDir(int index) override { return system_.RunTimeDir(index); }
  std::string DateText(char code) override { return system_.DateText(code); }
  std::string FullPath(const std::string& path) override { return system_.FullPath(path); }

private:
  MacroSource& system_;
  std::optional<std::string> values_[kMacroValueCount];
  std::string shell_[kShellFolderCount];
};

double Seconds() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Microseconds per call, best of five rounds of calls.
template <class Expand>
double PerCall(int calls, Expand expand) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    const double start = Seconds();
    for (int i = 0; i < calls; ++i) expand();
    best = std::min(best, (Seconds() - start) / calls * 1e6);
  }
  return best;
}

void Row(const char* what, const std::string& text, int calls) {
  MacroSettings& settings = MacroHostSettings();
  const double ours =
      PerCall(calls, [&] { ExpandMacrosWith(SystemMacroSource(), settings, text, "\\", true, true, true); });
  const double eager = PerCall(calls, [&] {
    EagerSource source(SystemMacroSource());
    ExpandMacrosWith(source, settings, text, "\\", true, true, true);
  });
  std::printf("%s, per call, Wine (us)|%.1f|%.1f|%.1f\n", what, ours, eager, eager / ours);
}

}  // namespace

int main() {
  SetInstallDirs("C:\\Program Files\\Product", "", "");
  Row("expand \"setup-<Date=6>.log\" vs all folders looked up", "setup-<Date=6>.log", 200);
  Row("expand \"<UserDesktopDir>\\Product.lnk\" vs all folders looked up", "<UserDesktopDir>\\Product.lnk", 200);
  return 0;
}
