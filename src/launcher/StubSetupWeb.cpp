// The web installer's road (unit StubSetup): the setup file comes from the
// download list's location, over HTTP or from a folder, and must carry this
// product's secret token before it is extracted and run.
#include <windows.h>

#include <string>

#include "launcher/StubGlob.h"
#include "launcher/StubSetup.h"
#include "launcher/StubSetupWebCore.h"
#include "launcher/StubWin.h"
#include "package/AgentLog.h"
#include "package/PackX.h"
#include "system/Files.h"
#include "system/VDebugCore.h"
#include "update/CommUtils.h"
#include "update/InetHTTP.h"
#include "update/VMsgBox.h"
#include "update/VMsgBoxLayout.h"
#include "update/VMsgBoxWait.h"
#include "update/VProgBar.h"

namespace vk {

namespace {

constexpr char kDownloadQuestion[] =
    "<b>INTERNET DOWNLOAD</b><p><p>Vorkit will download the Setup File from the Internet...<p>Please make sure your "
    "Internet connection is properly set.<p><p>Continue with Setup?<p><P>Size: <SIZE> MB<P>";
constexpr char kNoConnection[] = "No valid Internet Connection.<p>Can not Download File!";
constexpr char kBadToken[] = "Bad Secret Token!";

const TGFileInfo& OwnPackage() { return *StubGlob().PackageReader; }
std::string Text(std::string_view key, std::string_view def) { return OwnPackage().GetString(key, def); }

// Fetches the setup file into the temporary folder; error tells why not.
std::string DownloadSetup(const std::string& url, const std::string& fileName, bool hidden, std::string& error) {
  const TGFileInfo& own = OwnPackage();
  SetStatusText(MainWindow().statusLabel, Text("s10", "Downloading File..."), own.GetFontName(), own.GetCharset(),
                own.GetFontSize());
  if (own.ConfirmDownload() && !hidden &&
      !MsgBoxConfirm(kMsgBoxStandard, DownloadQuestionText(Text("s11", kDownloadQuestion), own.DownloadSize()),
                     Text("Confirm", "Confirm"), 0, own.GetCharset(), Text("BtnText", kBuiltInButtons))) {
    error = kDownloadRefused;
  }
  // Asked whatever the answer: no connection is worth telling.
  std::string systemText;
  if (!InternetConnected(systemText)) error = NoConnectionText(Text("s12", kNoConnection), systemText);
  SetDownloadAbort(false);
  const std::string file = TempDir(true) + fileName;
  TProgBar& bar = EnsureProgressBar();
  if (error.empty()) {
    std::string unused;
    HTTP_DownloadFile_Incremental(hidden ? nullptr : MainWindow().window, url, file, error, &bar, unused);
  }
  YieldFor(0, 300);
  ExtractProgress(0, 0, 10, nullptr, 1, 0);
  YieldFor(0, 700);
  return file;
}

}  // namespace

void DownloadAndRunSetup(const std::string& workDir, const std::string& location, const std::string& fileName) {
  const TGFileInfo& own = OwnPackage();
  const bool hidden = OwnHasSwitch("/hide") || own.HideSetup();
  const std::string url = location + "/" + fileName;
  std::string error;
  std::string file = SetTrailingBackslash(location, true) + fileName;
  const bool downloaded = !FileExists(file);
  if (downloaded) file = DownloadSetup(url, fileName, hidden, error);

  if (error.empty()) {
    // Only a package of this product runs: a web server's error page, or a
    // file that is no package at all, never reaches the extraction.
    TGFileInfo reader(file);
    if (!reader.HasMagic() || reader.DownloadToken(true) != own.DownloadToken(true))
      error = Make404Message(file, "", url, false, kBadToken);
  }
  if (error.empty()) ExtractAndRunEngine(workDir, file, "", !hidden, StubGlob().SwitchTail);
  if (downloaded) DeleteFileA(file.c_str());

  if (!error.empty()) {
    LogLine(" DownloadAndRunSetup: " + error);
    StubGlob().ExitCode = static_cast<int>(SetupExitCode(WebSetupFailure(error), 0));
    if (error != kDownloadRefused)
      MsgBoxError(kMsgBoxStandard, error, Text("Error", "Error"), own.GetCharset(), Text("BtnText", kBuiltInButtons));
  }
}

void RunWebInstaller(const std::string& workDir, const std::string& agentName) {
  const TGFileInfo& own = OwnPackage();
  if (!agentName.empty()) WriteAgentFile(workDir, agentName);
  std::string location = own.DownloadLocation();
  const std::string ownDir = OwnExeDir(false);
  if (UseSetupBeside(own.AlwaysDownload(), FileExists(SetTrailingBackslash(ownDir, true) + own.DownloadFileName())))
    location = ownDir;
  DownloadAndRunSetup(workDir, location, own.DownloadFileName());
}

}  // namespace vk
