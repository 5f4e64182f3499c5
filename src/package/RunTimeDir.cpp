/*
 * Keeps eight process-wide slots, each a descriptor and its remembered folder, and resolves a slot
 * on its first RunTimeDir call through ResolveRunTimeDir with SystemLookups, which forwards each
 * look-up to the system functions of this unit and the others it includes. Resolve then shows the
 * not-found message, sets the missing marker and runs the after-resolve hook, as the resolution
 * asks. Setting a descriptor forgets the slot's result, so the next call resolves again.
 * AppPathDir and RegistryDir read registry values in the chosen view and expand environment names
 * before the value is used as a path.
 */
#include "package/RunTimeDir.h"

#include <windows.h>

#include <array>
#include <cstring>
#include <optional>

#include "package/ErrorFront.h"
#include "package/LangRes0.h"
#include "system/Files.h"
#include "system/UtilsRegistry.h"
#include "system/UtilsText.h"
#include "system/Win64.h"

namespace vk {

namespace {

constexpr int kSlots = 8;

// The unit's process-wide state.
struct RunTimeDirState {
  std::array<std::string, kSlots> descriptors;
  // An engaged but empty string means resolved and not found, so a failed look-up is remembered
  // too and is not searched or reported again.
  std::array<std::optional<std::string>, kSlots> results;  // empty: not yet resolved
  bool missing = false;
  RunTimeDirHook beforeSearch = nullptr;
  RunTimeDirHook afterResolve = nullptr;
};

// A function-local static is built on its first call, so the state exists whichever function of
// the unit runs first.
RunTimeDirState& State() {
  static RunTimeDirState state;
  return state;
}

// Callers number slots 1 to 8 and the arrays count from 0, hence index - 1 at each access.
bool InRange(int index) { return index >= 1 && index <= kSlots; }

// Registry paths often hold "%ProgramFiles%"-style names (expandable
// values), which are no folder until expanded.
std::string ExpandEnvironment(const std::string& text) {
  if (text.find('%') == std::string::npos) return text;
  // With no buffer the call returns the size it needs; 0 means it failed, and the text is kept
  // unexpanded.
  const DWORD size = ExpandEnvironmentStringsA(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::string expanded(size + 1, '\0');  // the ANSI call may want one byte more than it said
  const DWORD written = ExpandEnvironmentStringsA(text.c_str(), expanded.data(), size + 1);
  // A result above the buffer means it was still too small, for example because the environment
  // changed between the two calls; the unexpanded text is returned then.
  if (written == 0 || written > size + 1) return text;
  // Cuts at the terminator, dropping the spare bytes of the size + 1 buffer.
  expanded.resize(std::strlen(expanded.c_str()));
  return expanded;
}

// Every read goes through ReadInView, so view 3 or more tries the 32-bit view first and then the
// 64-bit one.
std::string ReadValue(std::string_view key, std::string_view valueName, int view) {
  return ReadInView(view, kUse64BitRegistryView,
                    [&](bool use64BitView) { return ReadRegValue(key, valueName, "", use64BitView); });
}

class SystemLookups : public RunTimeLookups {
public:
  std::string AppPathDir(const std::string& exeName, int view) override { return vk::AppPathDir(exeName, view); }
  std::string RegistryDir(const std::string& path, int view) override { return vk::RegistryDir(path, view); }
  std::string FindFileOnDrives(const std::string& fileName, int driveType) override {
    return vk::FindFileOnDrives(fileName, driveType);
  }
  std::string FindFolderOnDrives(const std::string& folderName, int driveType) override {
    return vk::FindFolderOnDrives(folderName, driveType);
  }
  // Runs the host hook only when one is installed; ResolveRunTimeDir calls this only when the
  // descriptor's hook flag is on.
  void BeforeSearch() override {
    if (State().beforeSearch) State().beforeSearch();
  }
};

std::string Resolve(const std::string& descriptor) {
  SystemLookups lookups;
  const RunTimeResolution r = ResolveRunTimeDir(descriptor, lookups);
  if (r.tellUser) ShowErrorMessage(HelpMessage("RunTimeDir_01", "RunTimeDir (<?>)<P><P>Not Found!", r.name));
  if (r.markMissing) State().missing = true;
  // Runs after every resolution, whether a folder was found or not.
  if (State().afterResolve) State().afterResolve();
  return r.dir;
}

}  // namespace

void SetRunTimeDirDescriptor(int index, std::string_view descriptor) {
  if (!InRange(index)) return;
  State().descriptors[index - 1] = std::string(descriptor);
  State().results[index - 1].reset();
}

std::string RunTimeDir(int index) {
  if (!InRange(index)) return {};
  std::optional<std::string>& result = State().results[index - 1];
  if (!result) {
    // Searches and the message pump window messages: a call made meanwhile
    // finds the slot taken and does not start a second resolution.
    result.emplace();
    // A call made while Resolve runs returns the empty text emplaced above, just as for a folder
    // that was not found.
    result = Resolve(State().descriptors[index - 1]);
  }
  return *result;
}

bool RunTimeDirMissing() { return State().missing; }

void SetRunTimeDirHooks(RunTimeDirHook beforeSearch, RunTimeDirHook afterResolve) {
  State().beforeSearch = beforeSearch;
  State().afterResolve = afterResolve;
}

std::string AppPathDir(std::string_view exeName, int view) {
  const std::string key =
      "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + std::string(exeName);
  // Installers write the program's path quoted as often as not.
  const std::string program = ExpandEnvironment(Unquote(ReadValue(key, "", view)));
  // An unregistered name gives empty text rather than the folder of an empty path.
  return program.empty() ? std::string() : FolderOf(program, false);
}

std::string RegistryDir(std::string_view path, int view) {
  return RegistryDirFrom(
      path,
      [view](std::string_view key, std::string_view valueName) {
        // Each value is expanded before RegistryDirFrom tests whether it names a folder or a file.
        return ExpandEnvironment(ReadValue(key, valueName, view));
      },
      [](const std::string& folder) { return FolderExists(folder); },
      [](const std::string& file) { return FileExists(file); });
}

}  // namespace vk
