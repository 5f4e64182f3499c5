// The decisions of the setup road, as functions of their inputs: the engine's
// command line and token names, the space notice, the launcher's exit code,
// the Y_ copy's start. StubSetup gathers the inputs and carries them out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The launcher's exit codes besides the engine's own, which passes on
// unchanged whenever the engine ran. The two numbers are the ones deployment
// tools know from Windows installers.
constexpr uint32_t kExitNothingToRun = 0;     // the package marks no program to run
constexpr uint32_t kExitUserDeclined = 1602;  // No at the space notice, Cancel at a disk prompt
constexpr uint32_t kExitSetupFault = 1603;    // the engine could not run because of a fault

enum class SetupOutcome {
  EngineRan,     // the engine was started; its exit code is the launcher's
  NothingToRun,  // no run entry, nothing went wrong
  UserDeclined,
  Fault,  // bad checksum, damaged package, zlib error, no work folder, engine missing or not startable
};
uint32_t SetupExitCode(SetupOutcome outcome, uint32_t engineExitCode);

// Megabytes with 1 to 3 decimals: 0 gives 0.000, 1048576 gives 1.00,
// 15728640 gives 15.0. Negative or not-a-number counts as 0.
std::string FormatMB(double bytes);

// Removes switchText (exact case) and what follows it up to the next "/" or
// the end; the blank in front of it stays. Text without the switch is kept.
std::string StripSwitch(std::string_view text, std::string_view switchText);

// The registry value "ForcePrompt" asks for every disk when it is "1".
bool IsForcePromptValue(std::string_view value);

// The engine's parameters: the caller's extra parameters, then those the
// package's run entry carries after its "*", trimmed.
std::string EngineParams(std::string_view extraParams, std::string_view runParams);

// The engine token's tag: "_" + the launcher's thread id in decimal.
std::string EngineTag(uint32_t threadId);
// The global atom whose deletion tells that the engine took its token.
std::string EngineTokenAtomName(std::string_view tag);
// The class of the engine's windows that may outlive its process.
std::string EngineWindowClass(std::string_view tag);

struct EngineCommandInputs {
  std::string workDir;  // with or without a trailing backslash
  std::string program;  // relative to workDir
  std::string params;   // launcher parameters and run-entry parameters
  std::string tag;      // EngineTag
  std::string ownPath;  // the launcher's path, for "/OriginExe="
  bool autoUpdateProg = false;
};
struct EngineCommand {
  std::string applicationName;  // the program's full path, given to the system apart
  std::string commandLine;      // the program path in quotes, then the switches
};
// The program path, the parameters, " /TH_ID=" + tag, " /OriginExe=" + the
// quoted own path unless already present, " /AutoUpdateProg" for an agent
// package; then "/SpanCdLvl=" and "/SpanDiskFName1=" stripped.
EngineCommand BuildEngineCommand(const EngineCommandInputs& in);

// The texts of the space notice, from the language section.
struct SpaceNoticeTexts {
  std::string s2, s3, s4, s5, s6;
};
SpaceNoticeTexts DefaultSpaceNoticeTexts();
// The notice to show, or "" when the run goes on without asking: "s2" when
// the package asks to confirm, "s3" instead when need >= free, then "s4",
// "s5", "s6", with <DRIVE>, <SPACE_REQ> and <SPACE_AVAIL> filled in.
std::string SpaceNoticeText(bool confirmExtract, double need, double free, std::string_view workDir,
                            const SpaceNoticeTexts& texts);

// Whether a folder has room for the package: it exists and need < free.
bool HasRoom(double need, double free, bool dirExists);

// The Y_ copy of a CD-spanned launcher: its path in the work folder and the
// arguments it is started with (the own parameters, then "/SpanCdLvl=2",
// "/SpanDiskFName1=" with the first disk file and "/OriginExe=", quoted).
std::string YCopyPath(std::string_view workDir, std::string_view ownPath);
std::string YCopyArguments(std::string_view ownTail, std::string_view ownPath);

}  // namespace vk
