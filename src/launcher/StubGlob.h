// The launcher's process-wide state, kept in one place. Everything here lives
// for the whole process and starts with the values written below; the main
// routine fills the start-up part before any role runs. The settings files
// beside the launcher are read and written through StubGlobSettings.h; the
// pure decisions behind this unit are in StubGlobRules.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/RunMode.h"
#include "launcher/StubGlobRules.h"
#include "package/PackX.h"

struct HWND__;  // a window handle (HWND) without the system headers

namespace vk {

struct TStubGlob {
  // The launcher's own package, read from its own path; created by the main
  // routine and kept until it ends.
  std::unique_ptr<TGFileInfo> PackageReader;

  std::string OwnPath;         // the running executable's full path
  std::string RawCommandLine;  // as the system reports it, program name included
  std::string SwitchTail;      // the command line without the program's name

  // ThisIs_AutoUpdateProg, the agent log switch, ThisIs_Plain_AutoUpdate_Exe,
  // ThisIs_X_AutoUpdate_Exe, WindowClassName and the span facts: fixed at start-up.
  RunModeFacts RunMode;

  // The main window and its three child controls, and its one-second timer.
  HWND__* MainWindow = nullptr;
  HWND__* StatusLabel = nullptr;
  HWND__* FileBar = nullptr;
  HWND__* ActivityBar = nullptr;
  uintptr_t Timer = 0;
  bool QuitFlag = false;  // set when the main window is destroyed: the message loop ends

  // Work folders: each name is chosen once per process, its folder made then.
  std::string WorkDir;      // GetWorkDir
  std::string AltTempRoot;  // FindAltTempRoot: a root on a roomier fixed drive
  std::string AltWorkDir;   // GetAltWorkDir

  // The agent's counters and flags.
  int32_t RemainingTicks = -1;  // ticks left before the agent quits; negative: no limit
  int32_t TickCount = -3;       // the agent's ticks; probe decisions start at 1
  int32_t AgentRunMode = 0;     // 0 scheduled, 2 check now requested, 1 check now in progress
  bool FireNow = false;         // the next probe decision runs even with probing disabled
  bool FetchInfoOnly = false;   // the next tick only downloads the INFO file
  bool ProbingEnabled = true;   // scheduled probes are allowed
  int32_t AgentState = 0;       // 0 idle, 1 INFO download, 2 UPDATE or INFORM download, 3 update running
  TTransientOverrides Transient;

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

// Work folders. Each is made fresh: what stood at the name is removed without
// following a link, the folder is created new (when something appears at the
// name in between, the next name SETUP_<n>_<k> is taken), and in an elevated
// process only the user, the Administrators and SYSTEM may enter it. The name
// is chosen on the first call and kept; later calls do not make it again.

// The work folder under the temporary folder ("SETUP_" + the time word of the
// own file); a Y_ copy of a CD set uses its own folder, in which it was made.
// Empty when no folder could be made (the next call tries again).
std::string GetWorkDir();
// Looks for a fixed drive (C:, D:, E:) with more room than the temporary
// folder's own and keeps its root; true when one is kept.
bool FindAltTempRoot();
// The work folder on the alternative drive, made on the first call after
// FindAltTempRoot found one; empty before that, or when it could not be made.
std::string GetAltWorkDir();
// Deletes the alternative work folder when it has a name.
void RemoveAltWorkDir();

// Makes base, or the first free name after it, fresh as described above;
// closed limits access to the user, Administrators and SYSTEM. Empty when no
// name could be made.
std::string MakeFreshWorkFolder(const std::string& base, bool closed);

// Transient overrides of the agent's INFO-file switches.
// Agent commands 20 to 25 set items 1 to 6 to the low byte of value.
void SetTransientItem(int number, int64_t value);
// Sets the overrides from a list text ("/TRANSIENTx=").
void SetTransientFromList(std::string_view listText);
// The overrides as list text, for a command line.
std::string TransientText();

}  // namespace vk
