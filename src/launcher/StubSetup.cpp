#include "launcher/StubSetup.h"

#include <exception>
#include <string>

#include "launcher/StubGlob.h"
#include "launcher/StubGlobSettings.h"
#include "launcher/StubWin.h"
#include "package/AgentLog.h"
#include "package/UnPack.h"
#include "package/ZLibOpen.h"
#include "system/Files.h"
#include "system/UtilsLastError.h"
#include "system/UtilsRegistry.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"
#include "update/VMsgBox.h"
#include "update/VMsgBoxLayout.h"
#include "update/VMsgBoxWait.h"

namespace vk {

namespace {

constexpr DWORD kStillActive = 259;

// The language section's texts and font, read from the launcher's own package
// whatever package is being extracted.
const TGFileInfo& OwnPackage() { return *StubGlob().PackageReader; }
std::string Text(std::string_view key, std::string_view def) { return OwnPackage().GetString(key, def); }
std::string ButtonList() { return Text("BtnText", kBuiltInButtons); }

void ShowStatus(std::string_view key, std::string_view def) {
  const TGFileInfo& own = OwnPackage();
  SetStatusText(MainWindow().statusLabel, Text(key, def), own.GetFontName(), own.GetCharset(), own.GetFontSize());
}

// The extraction's surroundings in the launcher: the message box for prompts
// and errors, the main window's bars, the pumping waits. A hidden run shows
// no box: a disk prompt there counts as refused, an error is only logged.
class LauncherExtractHost : public ExtractHost {
public:
  explicit LauncherExtractHost(bool foreground) : foreground_(foreground) {}

  void Pump() override { PumpMessages(); }
  void Wait(int milliseconds) override {
    ShowExtractProgress();
    YieldFor(0, static_cast<uint32_t>(milliseconds));
  }
  bool AskOkCancel(const std::string& caption, const std::string& text, int charset,
                   const std::string& buttons) override {
    bool ok = foreground_ && MsgBoxOkCancel(kMsgBoxStandard, text, caption, charset, buttons);
    if (!ok) promptRefused_ = true;
    return ok;
  }
  void ShowError(const std::string& text) override {
    if (foreground_) {
      MsgBoxError(kMsgBoxStandard, text);
    } else {
      LogLine(" Extract error: " + text);
    }
  }
  void Eject(const std::string& path) override { EjectCD(path); }
  void GuardAutoPlay() override { RegisterQueryCancelAutoPlay(); }
  void Progress(int kind, int reserved, uint32_t maximum, const char* text, int step, int position) override {
    ExtractProgress(kind, reserved, maximum, text, step, position);
  }
  std::string LastErrorText() override { return vk::LastErrorText(); }
  double DiskFree(const std::string& path) override { return DiskFreeSpace(path); }

  // Whether a disk prompt ended the extraction: Cancel, or no one to ask.
  bool PromptRefused() const { return promptRefused_; }

private:
  bool foreground_;
  bool promptRefused_ = false;
};

// Whether the engine took its token: the atom is gone. Then it is not ours
// to delete any more.
bool TokenTaken(GlobalAtom& token, const std::string& name) {
  if (!token || GlobalFindAtomA(name.c_str()) != 0) return false;
  token.Release();
  return true;
}

void SetExitCode(SetupOutcome outcome, uint32_t engineExitCode = 0) {
  StubGlob().ExitCode = static_cast<int>(SetupExitCode(outcome, engineExitCode));
}

// The product's shortcut files, as the ".original" file named them before
// the engine ran; deleted after a completed setup when the settings ask.
struct ProductShortcuts {
  std::string startUp = GetStartUpLink();
  std::string checkForNewUpdate = GetCheckforNewUpdateLink();

  void RemoveAsAsked() const {
    if (GetRemoveStartUpShortcut()) DeleteIfFile(startUp);
    if (GetRemoveCheckForNewUpdateShortcut()) DeleteIfFile(checkForNewUpdate);
  }
  static void DeleteIfFile(const std::string& path) {
    if (!path.empty() && FileExists(path)) DeleteFileA(path.c_str());
  }
};

struct ExtractionOutcome {
  ExtractResult result;
  SetupOutcome failure = SetupOutcome::EngineRan;  // EngineRan: nothing went wrong
};

ExtractionOutcome ExtractPackage(const std::string& packagePath, const std::string& workDir,
                                 const std::string& agentName, bool foregroundOp) {
  const TGFileInfo& own = OwnPackage();
  ExtractParams params;
  params.SourceFile = packagePath;
  params.TargetDir = RemoveTrailingBackslash(workDir);
  params.AgentName = agentName;
  params.ForcePrompt = ReadForcePrompt();
  params.Charset = own.GetCharset();
  params.ButtonText = ButtonList();
  params.PromptCaption = Text("Attention", "Attention");
  params.PromptText = Text("s8", params.PromptText);

  if (foregroundOp) ShowWindow(MainWindow().window, SW_SHOW);
  YieldFor(1, 1000);
  LauncherExtractHost host(foregroundOp);
  ExtractionOutcome out;
  try {
    out.result = Extract(params, host);
  } catch (const EZLibError& error) {
    // Corrupt data or a damaged package: the bad-package message, zlib's text
    // in the log.
    LogErrorRecord(error, "Extract");
    out.result.ChecksumOk = false;
    out.failure = SetupOutcome::Fault;
  }
  YieldFor(1, 1000);
  if (out.failure == SetupOutcome::EngineRan && !out.result.ChecksumOk) out.failure = SetupOutcome::Fault;
  if (out.failure == SetupOutcome::EngineRan && out.result.RunPath.empty()) {
    out.failure = host.PromptRefused() ? (foregroundOp ? SetupOutcome::UserDeclined : SetupOutcome::Fault)
                                       : SetupOutcome::NothingToRun;
  }
  return out;
}

// Starts the engine and waits for it and its windows; true when it took
// its token.
bool RunEngine(const std::string& workDir, const ExtractResult& run, const std::string& extraParams,
               bool foregroundOp) {
  std::string tag = EngineTag(GetCurrentThreadId());
  EngineCommand command =
      BuildEngineCommand({workDir, run.RunPath, EngineParams(extraParams, run.RunParams), tag, StubGlob().OwnPath,
                          StubGlob().RunMode.ThisIs_AutoUpdateProg});
  ProductShortcuts shortcuts;
  Log() << LogProcessId() << " ==== WinExec(Engine.exe) >>" << command.commandLine << "<<" << LogEnd;

  const std::string tokenName = EngineTokenAtomName(tag);
  GlobalAtom token(GlobalAddAtomA(tokenName.c_str()));
  WinHandle process(RunProgram(command, foregroundOp ? SW_SHOW : SW_HIDE));
  if (!process) {
    LogLine(" Engine not started: " + LastErrorText());
    SetExitCode(SetupOutcome::Fault);
    return false;
  }
  ShowWindow(MainWindow().window, SW_HIDE);
  YieldFor(1, 1000);
  WaitForExit(process.Get());
  DWORD exitCode = 0;
  GetExitCodeProcess(process.Get(), &exitCode);
  SetExitCode(SetupOutcome::EngineRan, exitCode);

  // Windows of this class may outlive the engine's process: the setup is
  // over when they are gone.
  std::string windowClass = EngineWindowClass(tag);
  while (FindWindowA(windowClass.c_str(), nullptr)) YieldX(100);
  YieldFor(1, 1000);
  bool taken = TokenTaken(token, tokenName);
  if (taken) shortcuts.RemoveAsAsked();
  return taken;
}

}  // namespace

bool ReadForcePrompt() {
  return IsForcePromptValue(
      ReadRegValue("HKEY_CURRENT_USER\\Software\\Molbrent\\Vorkit\\SpanDisk", "ForcePrompt", "0", false));
}

bool HasRoomInDir(const std::string& dir, const std::string& packagePath) {
  TGFileInfo reader(packagePath);
  return HasRoom(reader.GetSpaceRequired(dir), DiskFreeSpace(dir), FolderExists(dir));
}

bool ConfirmTempSpace(const std::string& workDir, const TGFileInfo& reader) {
  SpaceNoticeTexts texts = DefaultSpaceNoticeTexts();
  texts = {Text("s2", texts.s2), Text("s3", texts.s3), Text("s4", texts.s4), Text("s5", texts.s5),
           Text("s6", texts.s6)};
  std::string text = SpaceNoticeText(reader.ConfirmExtract(), reader.GetSpaceRequired(workDir),
                                     DiskFreeSpace(workDir), workDir, texts);
  if (text.empty()) return true;
  return MsgBoxConfirm(kMsgBoxStandard, text, Text("Confirm", "Confirm"), 0, OwnPackage().GetCharset(),
                       ButtonList());
}

HANDLE RunProgram(const EngineCommand& command, int show) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION info{};
  std::string commandLine = command.commandLine;  // the system may write into it
  if (!CreateProcessA(command.applicationName.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return nullptr;
  }
  CloseHandle(info.hThread);
  return info.hProcess;
}

void WaitForExit(HANDLE process) {
  // The process's state, not its exit code, tells whether it runs: an engine
  // may end with 259 (the system's "still active").
  do {
    YieldFor(0, 500);
  } while (process && WaitForSingleObject(process, 0) == WAIT_TIMEOUT);
}

bool ExtractAndRunEngine(const std::string& workDirIn, const std::string& packagePath, const std::string& agentName,
                         bool foregroundOp, const std::string& extraParams) {
  std::string workDir = workDirIn;
  TGFileInfo reader(packagePath);
  if (reader.ShowWindowWhileExtracting()) ShowWindow(MainWindow().activityBar, SW_SHOW);
  ShowStatus("s1", "Extracting Files...");
  if (!HasRoomInDir(workDir, packagePath) && FindAltTempRoot()) workDir = GetAltWorkDir();
  Log() << "========= ForegroundOp=" << BoolText(foregroundOp) << " ==========" << LogEnd;

  bool taken = false;
  if (foregroundOp && !ConfirmTempSpace(workDir, reader)) {
    SetExitCode(SetupOutcome::UserDeclined);
  } else {
    ExtractionOutcome extraction;
    if (reader.HasMagic() && !reader.Damaged()) {
      extraction = ExtractPackage(packagePath, workDir, agentName, foregroundOp);
    } else {
      // Cut short or overwritten where its trailer or strings should be.
      LogLine(" Damaged package: " + packagePath);
      extraction.failure = SetupOutcome::Fault;
    }
    if (extraction.failure == SetupOutcome::EngineRan) {
      taken = RunEngine(workDir, extraction.result, extraParams, foregroundOp);
    } else {
      SetExitCode(extraction.failure);
      if (extraction.failure == SetupOutcome::Fault && !extraction.result.ChecksumOk) {
        if (foregroundOp) {
          MsgBoxError(kMsgBoxStandard, Text("s7", "Bad CRC!<P>This indicates that your setup file might be corrupted..."),
                      Text("Error", "Error"), OwnPackage().GetCharset(), ButtonList());
        } else {
          LogLine(" Bad CRC: the package is damaged");
        }
      }
    }
  }
  RemoveAltWorkDir();
  return taken;
}

// The launcher itself as the product's agent, left in the work folder for
// the setup to install: the own image up to its package, marked IsAgent, with
// the own file date.
void WriteAgentFile(const std::string& workDir, const std::string& agentName) {
  const std::string& own = StubGlob().OwnPath;
  if (!WriteFileText(SetTrailingBackslash(workDir, true) + agentName, AgentFileImage(ReadFileText(own)),
                     FileDosTime(own))) {
    LogLine(" Agent file not written: " + LastErrorText());
  }
}

namespace {
// The end of the setup run on every way out: the work folder goes and the
// message loop ends, also when something unforeseen was thrown on the way
// (the window's dispatch would keep the exception and the loop run on).
struct SetupRunEnd {
  std::string workDir;
  ~SetupRunEnd() {
    if (!workDir.empty()) DeleteFolderTree(workDir, false);
    PostQuitMessage(0);
  }
};
}  // namespace

void StartSetup() {
  KillTimer(MainWindow().window, MainWindow().timer);
  SetupRunEnd end;
  try {
    // A launcher whose own trailer is cut or overwritten has no flags to go
    // by: its package is then reported damaged by the extraction below.
    const TGFileInfo& own = OwnPackage();
    const bool ownPackage = own.HasMagic() && !own.Damaged();
    bool foregroundOp = !(OwnHasSwitch("/hide") || (ownPackage && own.HideSetup()));
    SetMsgBoxHidden(!foregroundOp);
    std::string agentName = ownPackage && own.CreateAgent() ? own.AgentExeName() : "";
    end.workDir = GetWorkDir();
    if (end.workDir.empty()) {
      LogLine(" No work directory: " + LastErrorText());
      SetExitCode(SetupOutcome::Fault);
      return;
    }
    if (ownPackage && own.WebInstaller()) {
      RunWebInstaller(end.workDir, agentName);
      return;
    }
    std::string packagePath = OwnSwitchValue("/SpanDiskFName1=", "");
    if (packagePath.empty()) packagePath = StubGlob().OwnPath;
    ExtractAndRunEngine(end.workDir, packagePath, agentName, foregroundOp, StubGlob().SwitchTail);
  } catch (const std::exception& error) {
    LogErrorRecord(error, "StartSetup");
    SetExitCode(SetupOutcome::Fault);
  }
}

void RunFromTempCopy() {
  const std::string& own = StubGlob().OwnPath;
  std::string workDir = GetWorkDir();
  std::string yCopy = YCopyPath(workDir, own);
  // Quoted: the temporary folder's path may hold blanks.
  std::string command = Quote(yCopy) + " " + YCopyArguments(StubGlob().SwitchTail, own);
  if (workDir.empty() || !CopyFileA(own.c_str(), yCopy.c_str(), FALSE) || WinExec(command.c_str(), SW_HIDE) <= 31) {
    LogLine(" Y_ copy not started: " + LastErrorText());
    SetExitCode(SetupOutcome::Fault);
    if (!workDir.empty()) DeleteFolderTree(workDir, false);
  }
}

}  // namespace vk
