/*
 * Pure helpers for the setup run: they turn plain inputs into the launcher's exit code, megabyte
 * text, the engine's command line and token names, the space notice, and the Y_ copy's path and
 * arguments. None of them reads global state or the system, so each result depends only on its
 * arguments.
 */
#include "launcher/StubSetupCore.h"

#include <cmath>

#include "system/FilesPath.h"
#include "system/UtilsText.h"

namespace vk {

// Fault breaks out of the switch, so both it and any value outside the enum reach the final
// return.
uint32_t SetupExitCode(SetupOutcome outcome, uint32_t engineExitCode) {
  switch (outcome) {
    case SetupOutcome::EngineRan:
      return engineExitCode;
    case SetupOutcome::NothingToRun:
      return kExitNothingToRun;
    case SetupOutcome::UserDeclined:
      return kExitUserDeclined;
    case SetupOutcome::Fault:
      break;
  }
  return kExitSetupFault;
}

std::string FormatMB(double bytes) {
  double mb = (bytes > 0) ? bytes / 1048576.0 : 0;  // also takes NaN to 0
  // Decimals by size: 0.5 MB gets 3, 5 MB gets 2, 15 MB gets 1; exactly 10 MB still gets 2.
  int decimals = mb > 10 ? 1 : (mb >= 1 ? 2 : 3);
  return FloatText(mb, decimals, false);
}

std::string StripSwitch(std::string_view text, std::string_view switchText) {
  std::string result(text);
  // An empty switch is treated as not found, because find("") would match at 0 and erase the text
  // up to its first "/".
  size_t p = switchText.empty() ? std::string::npos : result.find(switchText);
  if (p == std::string::npos) return result;
  // The search starts at p + 1 so the switch's own "/" does not end it: "a /X=1 /Y" without "/X="
  // gives "a /Y".
  size_t end = result.find('/', p + 1);
  result.erase(p, end == std::string::npos ? std::string::npos : end - p);
  return result;
}

bool IsForcePromptValue(std::string_view value) { return value == "1"; }

std::string EngineParams(std::string_view extraParams, std::string_view runParams) {
  // The outer Trim keeps a blank out of the result when either part is empty.
  return Trim(std::string(extraParams) + " " + Trim(runParams));
}

std::string EngineTag(uint32_t threadId) { return "_" + std::to_string(threadId); }
std::string EngineTokenAtomName(std::string_view tag) { return "YkgbGxjkzvMpyzPtgwmQuCnaxmr" + std::string(tag); }
std::string EngineWindowClass(std::string_view tag) { return ".SDialog_Class_Name." + std::string(tag); }

EngineCommand BuildEngineCommand(const EngineCommandInputs& in) {
  EngineCommand out;
  out.applicationName = SetTrailingBackslash(in.workDir, true) + in.program;
  // Quoted, so that a blank in the temporary folder's path does not make the
  // system look for a program named by the path's first part.
  std::string command = Quote(out.applicationName);
  if (!in.params.empty()) command += " " + in.params;
  command += " /TH_ID=" + in.tag;
  // The search covers the parameters too, so a caller's own "/OriginExe=" takes precedence.
  if (command.find("/OriginExe=") == std::string::npos) command += " /OriginExe=" + Quote(in.ownPath);
  if (in.autoUpdateProg) command += " /AutoUpdateProg";
  command = StripSwitch(command, "/SpanCdLvl=");
  out.commandLine = StripSwitch(command, "/SpanDiskFName1=");
  return out;
}

SpaceNoticeTexts DefaultSpaceNoticeTexts() {
  return {"Vorkit will extract files to your Temp Drive (<DRIVE>)<P>",
          "Limited Free Space on your Temp Drive! (<DRIVE>)<P>",
          "<P>Estimated space required on your Temp drive is: <T>  <SPACE_REQ> MB<P>",
          "Free space available on your Temp drive is: <T>  <SPACE_AVAIL> MB<P>", "<P>Continue with Setup?<P>"};
}

std::string SpaceNoticeText(bool confirmExtract, double need, double free, std::string_view workDir,
                            const SpaceNoticeTexts& texts) {
  std::string text = confirmExtract ? texts.s2 : "";
  // Low space overrides the confirm text: need 5 and free 5 show s3 even when confirmExtract is
  // false.
  if (need >= free) text = texts.s3;
  if (text.empty()) return "";
  text += texts.s4 + texts.s5 + texts.s6;
  std::string drive = workDir.empty() ? "" : UpperCase(workDir.substr(0, 1)) + ":";
  text = ReplaceAll(text, "<DRIVE>", drive, false);
  text = ReplaceAll(text, "<SPACE_REQ>", FormatMB(need), false);
  return ReplaceAll(text, "<SPACE_AVAIL>", FormatMB(free), false);
}

// Equal need and free count as no room, the same boundary at which SpaceNoticeText switches to s3.
bool HasRoom(double need, double free, bool dirExists) { return dirExists && need < free; }

std::string YCopyPath(std::string_view workDir, std::string_view ownPath) {
  return SetTrailingBackslash(workDir, true) + "Y_" + FileNameOf(ownPath);
}

std::string YCopyArguments(std::string_view ownTail, std::string_view ownPath) {
  std::string path(ownPath);
  // Trim drops the leading blank when ownTail is empty.
  return Trim(std::string(ownTail) + " /SpanCdLvl=2 /SpanDiskFName1=\"" + path + ".001\" /OriginExe=\"" + path + "\"");
}

}  // namespace vk
