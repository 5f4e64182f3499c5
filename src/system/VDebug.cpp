// The debug log's sinks and their installation behind the log stream.
#include "system/VDebug.h"

#include <windows.h>

#include <string>

#include "system/FilesText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

// Referenced from the link line of every program that links the Win32 shell
// (see CMakeLists.txt), so that this unit, and with it the installation
// below, is always part of the program.
extern "C" {
extern int vk_debug_log_anchor;
int vk_debug_log_anchor = 0;
}

namespace vk {

namespace {

struct DebugLogState {
  CriticalSection deliveryLock;   // held for the whole delivery of one piece
  UINT viewerMessage = 0;         // ".V_DebugMsg.", registered once
  bool installed = false;
};

// Never destroyed: units log from their own clean-up at the end of the process.
DebugLogState& DebugState() {
  static DebugLogState& state = *new DebugLogState;
  return state;
}

void AppendToDebugFile(std::string_view piece) {
  // Pieces of several launcher processes never overwrite each other, they
  // only interleave. No folder, no rights, locked: the piece is lost.
  AppendFileText(kDebugFilePath, NormalizeLineBreaks(piece), false);
}

void SendToViewer(std::string_view piece) {
  HWND viewer = FindWindowA(kDebugViewerClass, nullptr);
  if (!viewer) return;
  // The piece as delivered, line break included; a NUL byte ends the atom's text.
  GlobalAtom atom(GlobalAddAtomA(std::string(piece).c_str()));
  if (!atom) return;
  // Synchronous, so the atom lives until the viewer has read it; a hung viewer
  // must not stop the launcher, so the wait has a limit.
  DWORD_PTR result = 0;
  SendMessageTimeoutA(viewer, DebugState().viewerMessage, kDebugSourceId, atom.Get(),
                      SMTO_NORMAL | SMTO_ABORTIFHUNG, 10000, &result);
}

void DeliverPiece(std::string_view piece) {
  SectionLock lock(DebugState().deliveryLock);
  try {
    RunDebugSinks(piece, kLogChannel);
  } catch (...) {
    // A failing sink loses its piece; the stream never sees an error.
  }
}

// Before every default-priority start-up code of the program.
struct DebugLogInstaller {
  DebugLogInstaller() { InstallDebugLog(); }
} installer __attribute__((init_priority(101)));

}  // namespace

void InstallDebugLog() {
  DebugLogState& state = DebugState();
  if (state.installed) return;
  state.installed = true;
  state.viewerMessage = RegisterWindowMessageA(kDebugViewerMessage);
  SetLogProcessId(GetCurrentProcessId());
  Log().SetDelivery(&DeliverPiece);
}

void RunDebugSinks(std::string_view piece, unsigned channelMode) {
  if (piece.empty()) return;
  if (channelMode == 1 || channelMode == 2) AppendToDebugFile(piece);
  if (channelMode == 0 || channelMode == 2) SendToViewer(piece);
}

}  // namespace vk
