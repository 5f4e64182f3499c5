// vorkit-pack: builds a setup from a launcher, a folder and settings, and
// lists what a package holds.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "PackBuild.h"
#include "PackList.h"
#include "PackSettings.h"

namespace {

using namespace vk;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage = R"(vorkit-pack: builds and reads Vorkit setup packages

Usage:
  vorkit-pack build --stub LAUNCHER.exe --out SETUP.exe [--files DIR] [--settings FILE]
      Copies the launcher to SETUP.exe and appends a package: the language
      block, the update list, the download list (when the settings have a
      [Download] section), every file of DIR and its subfolders (the engine
      with the run marker), and the trailer.
  vorkit-pack list [--json] PACKAGE
      Prints the trailer, the language block section by section, the list
      items, the plain tokens and the file entries (name, DOS time, payload
      size, compression). --json prints the same as one JSON object.
  vorkit-pack --help

Exit code 0 on success, 1 on a failure (one line on stderr), 2 on bad usage.

)";

int Fail(const std::string& message, int code = kExitFailed) {
  std::fprintf(stderr, "vorkit-pack: %s\n", message.c_str());
  return code;
}

void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(kSettingsHelp, stdout);
}

// --name VALUE options; false with a message for anything else.
bool TakeOptions(const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string*>> known,
                 std::vector<std::string>& positional, std::string& error, bool* json = nullptr) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (json && arg == "--json") {
      *json = true;
      continue;
    }
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    bool found = false;
    for (auto& [name, target] : known) {
      if (arg != name) continue;
      if (i + 1 >= args.size()) {
        error = arg + " needs a value";
        return false;
      }
      *target = args[++i];
      found = true;
    }
    if (!found) {
      error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

int Build(const std::vector<std::string>& args) {
  BuildRequest request;
  std::string settingsPath, error;
  std::vector<std::string> positional;
  if (!TakeOptions(args, {{"--stub", &request.stubPath}, {"--files", &request.filesDir}, {"--settings", &settingsPath},
                          {"--out", &request.outPath}},
                   positional, error))
    return Fail(error, kExitUsage);
  if (!positional.empty()) return Fail("unexpected argument " + positional.front(), kExitUsage);
  if (request.stubPath.empty() || request.outPath.empty())
    return Fail("build needs --stub and --out (see --help)", kExitUsage);

  PackSettings settings;
  if (!settingsPath.empty() && !LoadPackSettings(settingsPath, settings, error)) return Fail(error);
  std::vector<BuiltEntry> built;
  if (!BuildSetup(request, settings, built, error)) {
    std::remove(request.outPath.c_str());
    return Fail(error);
  }
  for (const BuiltEntry& entry : built)
    std::printf("  %-6s %12llu  %s\n", entry.compressed ? "zlib" : "stored",
                static_cast<unsigned long long>(entry.size), entry.name.c_str());
  std::printf("%s: %zu files\n", request.outPath.c_str(), built.size());
  return kExitOk;
}

int List(const std::vector<std::string>& args) {
  bool json = false;
  std::string error;
  std::vector<std::string> positional;
  if (!TakeOptions(args, {}, positional, error, &json)) return Fail(error, kExitUsage);
  if (positional.size() != 1) return Fail("list needs one PACKAGE (see --help)", kExitUsage);

  PackageListing listing(positional.front());
  if (!ReadListing(listing, error)) return Fail(error);
  std::string text = json ? ListingJson(listing) : ListingText(listing);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (!listing.damage.empty()) return Fail(listing.path + ": damaged package: " + listing.damage);
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::string command = args.front();
  args.erase(args.begin());
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp();
    return kExitOk;
  }
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitOk;
    }
  }
  if (command == "build") return Build(args);
  if (command == "list") return List(args);
  return Fail("unknown command " + command + " (see --help)", kExitUsage);
}
