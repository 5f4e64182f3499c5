// Run-time directories from the system (unit RunTimeDir): eight slots,
// numbered 1 to 8, each resolved from its descriptor (see RunTimeDirCore.h)
// on first use and then remembered for the process. In the launcher no
// descriptor is set, so every slot is empty text.
#pragma once
#include <string>
#include <string_view>

#include "package/RunTimeDirCore.h"

namespace vk {

// Sets the descriptor of slot index (1 .. 8) and forgets what the slot held.
void SetRunTimeDirDescriptor(int index, std::string_view descriptor);
// The slot's folder, without trailing backslash; empty when not found, for an
// unset descriptor, and outside 1 .. 8. The first call per slot resolves it
// and, when nothing is found and the descriptor asks so, tells the user
// through the error front end (ErrorFront.h); later calls only remember.
std::string RunTimeDir(int index);
// Set when a resolution found nothing and its descriptor asked for the marker.
bool RunTimeDirMissing();

// Hooks a host may install; none is installed in the launcher. beforeSearch
// runs before a drive search whose descriptor asks for it, afterResolve at
// the end of every resolution.
using RunTimeDirHook = void (*)();
void SetRunTimeDirHooks(RunTimeDirHook beforeSearch, RunTimeDirHook afterResolve);

// The folder of the program registered under the system's application paths
// for exeName; empty when not registered. view as for ReadInView.
std::string AppPathDir(std::string_view exeName, int view);
// The folder a registry path names (RegistryDirFrom), read in the view.
std::string RegistryDir(std::string_view path, int view);

}  // namespace vk
