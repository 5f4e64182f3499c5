// The launcher's process-wide state, kept in one place. Everything here lives
// for the whole process and starts with the values written below; the main
// routine fills the start-up part before any role runs. The settings files
// beside the launcher are read and written through StubGlobSettings.h; the
// pure decisions behind this unit are in StubGlobCore.h.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/RunMode.h"
#include "launcher/StubGlobCore.h"
#include "package/PackX.h"

namespace vk {

class WorkFolder;       // the owner that removes a work folder (WinOwners.h)
class FolderInUseMark;  // marks a folder this run works in (WinOwners.h)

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

  // The main window's handles, its timer and QuitFlag live with the window
  // (MainWindow() in StubWin.h).

  // Work folders: each name is chosen once per process, its folder made then
  // by its owner, which removes it again at the latest when the main routine
  // ends (RemoveWorkFolders).
  std::string WorkDir;      // GetWorkDir
  std::string AltTempRoot;  // FindAltTempRoot: a root on a roomier fixed drive
  std::string AltWorkDir;   // GetAltWorkDir
  std::unique_ptr<WorkFolder> WorkDirOwner, AltWorkDirOwner;
  // The Y_ copy's mark on the work folder it was started in, which the
  // self-delete batch removes after it.
  std::unique_ptr<FolderInUseMark> WorkDirInUse;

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

// Work folders. Each is made fresh (CreateFreshFolder in Files.h): what stood
// at the name is removed without following a link, the folder is created new
// (when that fails, the next name SETUP_<n>_<k> is taken), and in an elevated
// process only the user, the Administrators and SYSTEM may enter it. The name
// is chosen on the first call and kept; later calls do not make it again.

// The work folder under the temporary folder ("SETUP_" + the time word of the
// own file). A Y_ copy of a CD set uses its own folder, in which it was made;
// the CD set's launcher leaves its folder to the Y_ copy. Empty when no
// folder could be made (the next call tries again).
std::string GetWorkDir();
// Looks for a fixed drive (C:, D:, E:) with more room than the temporary
// folder's own and keeps its root; true when one is kept.
bool FindAltTempRoot();
// The work folder on the alternative drive, made on the first call after
// FindAltTempRoot found one; empty before that, or when it could not be made.
std::string GetAltWorkDir();
// Deletes the alternative work folder; the next GetAltWorkDir makes a new one.
void RemoveAltWorkDir();
// Removes the work folders this process made and still owns; the main
// routine's last step.
void RemoveWorkFolders();

// Transient overrides of the agent's INFO-file switches.
// Agent commands 20 to 25 set items 1 to 6 to the low byte of value.
void SetTransientItem(int number, int64_t value);
// Sets the overrides from a list text ("/TRANSIENTx=").
void SetTransientFromList(std::string_view listText);
// The overrides as list text, for a command line.
std::string TransientText();

}  // namespace vk
