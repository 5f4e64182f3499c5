// 64-bit Windows, the registry view, and the loading of system libraries.
//
// Every system library the launcher loads by name goes through
// LoadSystemLibrary, which looks in the system folder only. The default search
// order starts with the launcher's own folder, usually the user's downloads,
// where any file named like a system library would be run with our rights.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace vk {

// Whether this 32-bit process runs on 64-bit Windows (under WOW64). Computed
// once; a missing system function answers no.
bool Is64BitWindows();

// The registry view most reads ask for: what a 32-bit program sees. Only the
// registered owner and organization follow the system's own view.
constexpr bool kUse64BitRegistryView = false;

// Loads a system library, named by its bare file name ("USP10.dll"), from
// the system folder. A name with a folder, drive or stream part is refused.
// Returns null when the library is not there; the caller keeps the reference.
HMODULE LoadSystemLibrary(std::string_view name);

// The function of a system library (loaded from the system folder, and left
// loaded); null when either is missing.
FARPROC LoadFunction(std::string_view library, std::string_view function);
// The same, typed as the function it is.
template <typename Fn>
Fn LoadFunctionAs(std::string_view library, std::string_view function) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(LoadFunction(library, function)));
}

// The system folder with the name appended ("C:\Windows\system32\x.dll");
// empty when the system folder cannot be read or the name is not bare.
std::string SystemLibraryPath(std::string_view name);

// Loads the libraries the launcher's windows rely on, without the system's
// error box for a missing file. Libraries that do not load are skipped; the
// loaded ones stay for the life of the process. Runs by itself at the start-up
// of every program that links this unit, before its main routine; a later
// load of the same name then gets the system's copy whatever the search.
void PreloadSystemLibraries();

// Restricts the library search of the whole process to the system folder, so
// that what system libraries load by name on our behalf (theme and window
// manager libraries when windows are made, for example) cannot come from the
// launcher's folder either. Uses the loader's default-search setting where the
// system has it (looked up at run time); elsewhere it takes the current folder
// out of the search and relies on the start-up preload. True when the
// default search now is the system folder alone.
bool RestrictLibrarySearch();

// The two ways LoadSystemLibrary can take, apart, so that both can be tried on
// one system: the loader's system-folder-only search (newer systems, and
// older ones with the update that added it), and the full path.
namespace win64_detail {
bool SystemSearchFlagSupported();
HMODULE LoadWithSystemSearchFlag(std::string_view name);
HMODULE LoadByFullPath(std::string_view name);
}  // namespace win64_detail

}  // namespace vk
