// The launcher's entry: the main routine. The debug log is already installed
// (VDebug) when it starts.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "launcher/RunMode.h"
#include "launcher/StubGlob.h"
#include "launcher/StubWin.h"
#include "package/AgentLog.h"
#include "package/PackX.h"
#include "package/SLangId.h"
#include "system/Files.h"
#include "system/UtilsVersion.h"
#include "system/VDebugCore.h"
#include "system/Win64.h"
#include "update/VMsgBox.h"
#include "update/VMsgBoxWait.h"

namespace vk {

namespace {

// First thing at start-up, right after the log: no library that a system
// library loads by name on our behalf may come from the launcher's folder
// (usually the user's downloads), where anyone could have put one.
struct LibrarySearchRestriction {
  LibrarySearchRestriction() { RestrictLibrarySearch(); }
} librarySearchRestriction __attribute__((init_priority(102)));

// The own package's flags count only when the package is ours: a file without
// a package, or one cut short, holds arbitrary bytes where the trailer would be.
RunModeInputs RunModeInputsOf(const TGFileInfo& reader, const TStubGlob& glob) {
  RunModeInputs in;
  if (reader.HasMagic()) {
    in.isAgent = reader.IsAgent();
    in.agentLog = reader.AgentLog();
    in.spanCd = reader.SpanCd();
    in.agentExeName = reader.AgentExeName();
  }
  in.ownPath = glob.OwnPath;
  in.switchTail = glob.SwitchTail;
  return in;
}

int MainRoutine() {
  SetSystemLocale(GetThreadLocale());
  UseSystemLeadBytes();
  InstallMessagePump();
  TStubGlob& glob = StubGlob();
  glob.OwnPath = OwnExePath(false);
  glob.RawCommandLine = GetCommandLineA();
  glob.SwitchTail = OwnCommandLineTail();

  Log() << LogProcessId() << " ==== STUB START ====> " << glob.RawCommandLine << "<" << LogEnd;

  glob.PackageReader = std::make_unique<TGFileInfo>(glob.OwnPath);
  glob.RunMode = DecideRunModeFacts(RunModeInputsOf(*glob.PackageReader, glob));
  SetAgentLogEnabled(glob.RunMode.AgentLogEnabled);
  if (glob.RunMode.ThisIs_X_AutoUpdate_Exe) SetAgentLogIndent(" X ");

  WriteAgentLog("");
  WriteAgentLog("");
  WriteAgentLog("=== START === " + glob.OwnPath);
  WriteAgentLog("CommandLine=" + glob.RawCommandLine);
  if (AgentLogEnabled()) WriteAgentLog("Agent Version=" + GetExeVersion());

  Log() << LogProcessId() << " ==== ThisIs_AutoUpdateProg=" << glob.RunMode.ThisIs_AutoUpdateProg << LogEnd;

  DoRunStubWin();

  glob.PackageReader.reset();
  ResetMsgBoxState();

  Log() << LogProcessId() << " ==== STUB END ====> " << glob.RawCommandLine << "<" << LogEnd;
  Log() << LogEnd;

  WriteAgentLog("=== EXIT === " + glob.OwnPath);
  WriteAgentLog("");
  return glob.ExitCode;
}

}  // namespace

}  // namespace vk

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return vk::MainRoutine(); }

// The launcher has no console to print a terminate message on; the library's
// verbose handler would also bring in its symbol demangler (some 46 KB).
namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
