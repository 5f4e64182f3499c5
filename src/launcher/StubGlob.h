// The launcher's process-wide state, kept in one place. Everything here lives
// for the whole process and starts empty; the main routine fills the start-up
// part before any role runs.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/RunMode.h"
#include "package/PackX.h"

namespace vk {

struct TStubGlob {
  // The launcher's own package, read from its own path; created by the main
  // routine and kept until it ends.
  std::unique_ptr<TGFileInfo> PackageReader;

  std::string OwnPath;         // the running executable's full path
  std::string RawCommandLine;  // as the system reports it, program name included
  std::string SwitchTail;      // the command line without the program's name

  // ThisIs_AutoUpdateProg, ThisIs_Plain_AutoUpdate_Exe, ThisIs_X_AutoUpdate_Exe,
  // WindowClassName and the span facts: fixed at start-up.
  RunModeFacts RunMode;

  // The work directory, once made (GetWorkDir); the main window's tear-down
  // removes it.
  std::string WorkDir;

  // The process's exit code: 0 unless the setup engine ran.
  int ExitCode = 0;
};

TStubGlob& StubGlob();

// The switches of this process's own command line (the system's raw line
// without the program's name), read afresh on every call.
std::string OwnCommandLineTail();
bool OwnHasSwitch(std::string_view name);
std::string OwnSwitchValue(std::string_view name, std::string_view def);
int64_t OwnSwitchInt(std::string_view name, int64_t def);

}  // namespace vk
