// vorkit-pack: builds a setup from a launcher, a folder and settings, lists
// what a package holds, and extracts it.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "system/VDebugCore.h"

#include "PackBuild.h"
#include "PackExtract.h"
#include "PackList.h"
#include "PackSettings.h"

namespace {

using namespace vk;

// Every path out of main and the command functions returns one of these three codes, matching the
// last line of the usage text.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Printed to stdout by PrintHelp (followed by kSettingsHelp) and to stderr when no command is
// given. The option names it lists must stay in step with the tables that Build, ExtractCommand
// and List pass to TakeOptions.
const char* const kUsage = R"(vorkit-pack: builds and reads Vorkit setup packages

Usage:
  vorkit-pack build --stub LAUNCHER.exe --out SETUP.exe [--files DIR] [--settings FILE]
                    [--disk-size SIZE | --cd-size SIZE] [--entry-size SIZE]
      Copies the launcher to SETUP.exe and appends a package: the language
      block, the update list, the download list (when the settings have a
      [Download] section), every file of DIR and its subfolders (the engine
      with the run marker), and the trailer. Files are read in pieces, so
      files of any size pack in little memory. A file name the launcher
      would refuse to extract (control bytes, < > " | ? *, a part ending in
      a dot or a blank, a device name such as CON, COM0 or CONIN$, a colon)
      is refused with the reason.
      --disk-size SIZE   a disk set: SETUP.exe (the launcher, its strings and
                         the first files), then SETUP.exe.002, .003, ... each
                         at most SIZE bytes; a file that does not fit the rest
                         of a disk goes on in the next one
      --cd-size SIZE     a CD set: SETUP.exe (the launcher and its strings,
                         marked SpanCd, so that it restarts from a copy and
                         lets the medium go), SETUP.exe.001 (the launcher, its
                         strings and the first files), .002, ...; the first
                         medium holds SETUP.exe and SETUP.exe.001 within SIZE
      --entry-size SIZE  cut files larger than SIZE into several entries
      SIZE is bytes, or a number with K, M or G (1024, 1024^2, 1024^3), such
      as 650M; a disk takes at least 16K.
  vorkit-pack extract PACKAGE --to DIR [--agent NAME] [--progress | --no-progress]
      Extracts with the launcher's own extractor into DIR (made when missing;
      it must be empty: every file is created new, never through a link). PACKAGE
      is a setup, the first disk of a set (SETUP.exe or SETUP.exe.001, later
      disks beside it), or a CD set's launcher (its .001 is used). A progress
      bar goes to stderr when it is a terminal (--progress: always). --agent
      also writes the launcher's agent copy as NAME. A missing disk is named
      and ends the extraction; a damaged package, corrupt data and files that
      cannot be written are reported; all of these give exit code 1.
  vorkit-pack list [--json] PACKAGE
      Prints the trailer, the language block section by section, the list
      items, the plain tokens and the file entries (name, DOS time, payload
      size, compression). --json prints the same as one JSON object. The
      entries are read as extract reads them: damage, a checksum that
      DIFFERS or a name the extractor refuses give exit code 1.
  vorkit-pack --help

Exit code 0 on success, 1 on a failure (a message on stderr), 2 on bad usage.

)";

// Prefixes the program name, writes to stderr and returns the code, so callers can write return
// Fail(...). The default is exit code 1; parse errors pass kExitUsage.
int Fail(const std::string& message, int code = kExitFailed) {
  std::fprintf(stderr, "vorkit-pack: %s\n", message.c_str());
  return code;
}

// Explicit help goes to stdout with exit code 0, whereas the bare usage shown when there are no
// arguments goes to stderr with exit code 2.
void PrintHelp() {
  std::fputs(kUsage, stdout);
  std::fputs(kSettingsHelp, stdout);
}

// --name VALUE options; false with a message for anything else.
bool TakeOptions(const std::vector<std::string>& args, std::vector<std::pair<std::string, std::string*>> known,
                 std::vector<std::string>& positional, std::string& error, bool* json = nullptr) {
  // Takes a single pass over args. A value option always consumes the next argument, even when it
  // starts with "--": "--to --json" sets the target to "--json".
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --json is recognised only when the caller passes a flag for it (List). For build and extract
    // it reaches the unknown-option branch.
    if (json && arg == "--json") {
      *json = true;
      continue;
    }
    // An argument that does not start with "--", including a lone "-", is positional; callers
    // decide how many of these they accept.
    if (arg.rfind("--", 0) != 0) {
      positional.push_back(arg);
      continue;
    }
    bool found = false;
    // Repeating an option overwrites the earlier value, so "--out a.exe --out b.exe" writes b.exe.
    for (auto& [name, target] : known) {
      if (arg != name) continue;
      // An option given last with no value is a usage error rather than an empty value.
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

// A SIZE option's value; false with a message when it is not one.
bool TakeSize(const std::string& option, const std::string& text, int64_t& bytes, std::string& error) {
  // An empty text means the option was absent, and bytes keeps its prior value (0 in BuildRequest,
  // meaning no set and no cutting).
  if (text.empty()) return true;
  // ParseByteSize rejects 0, unknown units and overflow, so each of these reaches the message
  // below.
  if (ParseByteSize(text, bytes)) return true;
  error = option + " takes a size such as 650M, not " + text;
  return false;
}

int Build(const std::vector<std::string>& args) {
  BuildRequest request;
  std::string settingsPath, diskSize, cdSize, entrySize, error;
  std::vector<std::string> positional;
  if (!TakeOptions(args, {{"--stub", &request.stubPath}, {"--files", &request.filesDir}, {"--settings", &settingsPath},
                          {"--out", &request.outPath}, {"--disk-size", &diskSize}, {"--cd-size", &cdSize},
                          {"--entry-size", &entrySize}},
                   positional, error))
    return Fail(error, kExitUsage);
  // build takes only options; a stray word is reported rather than ignored.
  if (!positional.empty()) return Fail("unexpected argument " + positional.front(), kExitUsage);
  if (request.stubPath.empty() || request.outPath.empty())
    return Fail("build needs --stub and --out (see --help)", kExitUsage);
  // Both sizes are stored in request.diskSize, and cdSet alone tells the two layouts apart, so
  // they cannot both be given.
  if (!diskSize.empty() && !cdSize.empty()) return Fail("take --disk-size or --cd-size, not both", kExitUsage);
  request.cdSet = !cdSize.empty();
  // Only one of diskSize and cdSize is non-empty here, so the TakeSize call for the absent one
  // returns true without touching request.diskSize.
  if (!TakeSize("--disk-size", diskSize, request.diskSize, error) ||
      !TakeSize("--cd-size", cdSize, request.diskSize, error) ||
      !TakeSize("--entry-size", entrySize, request.entrySize, error))
    return Fail(error, kExitUsage);

  PackSettings settings;
  // Without --settings, a default-constructed PackSettings is used. A settings file that fails to
  // load is a failure (1), not a usage error.
  if (!settingsPath.empty() && !LoadPackSettings(settingsPath, settings, error)) return Fail(error);
  std::vector<BuiltEntry> built;
  std::vector<std::string> files;
  if (!BuildSetup(request, settings, built, files, error)) {
    // Removes a partly written SETUP.exe so that a failed build leaves nothing at --out; the
    // result of std::remove is ignored because the file may never have been created.
    std::remove(request.outPath.c_str());
    return Fail(error);
  }
  // One row per packed file: "zlib" or "stored", the source file's size, and the header name
  // including any run marker. For example: "  zlib       1048576  data\big.bin  (3 entries)".
  for (const BuiltEntry& entry : built) {
    std::printf("  %-6s %12llu  %s", entry.compressed ? "zlib" : "stored",
                static_cast<unsigned long long>(entry.size), entry.name.c_str());
    if (entry.entries > 1) std::printf("  (%d entries)", entry.entries);
    std::printf("\n");
  }
  // The count is of files, not entries: a file cut by --entry-size counts once.
  std::printf("%s: %zu files\n", request.outPath.c_str(), built.size());
  // Only a disk or CD set yields more than one file; each is then listed with its size on disk.
  if (files.size() > 1) {
    for (const std::string& file : files)
      std::printf("  %12llu  %s\n", static_cast<unsigned long long>(FileSizeOf(file)), file.c_str());
  }
  return kExitOk;
}

int ExtractCommand(const std::vector<std::string>& args) {
  ExtractRequest request;
  std::vector<std::string> positional, rest;
  for (const std::string& arg : args) {
    if (arg == "--progress") request.progress = ExtractRequest::ProgressBar::Always;
    else if (arg == "--no-progress") request.progress = ExtractRequest::ProgressBar::Never;
    else rest.push_back(arg);
  }
  std::string error;
  if (!TakeOptions(rest, {{"--to", &request.targetDir}, {"--agent", &request.agentName}}, positional, error))
    return Fail(error, kExitUsage);
  // Exactly one package path and a non-empty --to are required; the order of the arguments is
  // free.
  if (positional.size() != 1 || request.targetDir.empty())
    return Fail("extract needs one PACKAGE and --to DIR (see --help)", kExitUsage);
  request.package = positional.front();
  // RunExtract prints its own messages and returns 0 or 1.
  return RunExtract(request, stdout, stderr);
}

int List(const std::vector<std::string>& args) {
  bool json = false;
  std::string error;
  std::vector<std::string> positional;
  // list has no value options, so only --json (anywhere) and the package path are accepted.
  if (!TakeOptions(args, {}, positional, error, &json)) return Fail(error, kExitUsage);
  if (positional.size() != 1) return Fail("list needs one PACKAGE (see --help)", kExitUsage);

  PackageListing listing(positional.front());
  // A package that cannot be read at all fails before anything is printed.
  if (!ReadListing(listing, error)) return Fail(error);
  // The listing is printed even when ListingProblem then reports damage: the user sees what was
  // readable, and the exit code is still 1.
  std::string text = json ? ListingJson(listing) : ListingText(listing);
  std::fwrite(text.data(), 1, text.size(), stdout);
  // Flushing before Fail writes to stderr keeps the listing ahead of the problem line when both
  // streams reach one terminal.
  std::fflush(stdout);
  std::string problem = ListingProblem(listing);
  return problem.empty() ? kExitOk : Fail(problem);
}

}  // namespace

int main(int argc, char** argv) {
  // The packer reports on its own streams; the debug viewer follows launchers.
  vk::Log().SetDelivery(nullptr);
  // The program name is dropped; args[0] is the command.
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::string command = args.front();
  args.erase(args.begin());
  // Help is accepted as a command in three spellings.
  if (command == "--help" || command == "-h" || command == "help") {
    PrintHelp();
    return kExitOk;
  }
  // --help or -h anywhere after the command wins before any parsing, so even "vorkit-pack bogus
  // --help" prints help and exits 0.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return kExitOk;
    }
  }
  if (command == "build") return Build(args);
  if (command == "list") return List(args);
  if (command == "extract") return ExtractCommand(args);
  // Reached only for a command other than build, list or extract.
  return Fail("unknown command " + command + " (see --help)", kExitUsage);
}
