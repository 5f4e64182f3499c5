// The two settings files beside the launcher (unit StubGlob): the ".original"
// file, the installed product's record, and the INFO file, the newest release
// as the agent last downloaded it. One operation per key; every read goes to
// the file afresh and gives the default for a missing file, section or key.
// Flags are true exactly when the text is "1". Only the "OriginalSetup" keys
// that the agent updates are ever written.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/StubGlobRules.h"

namespace vk {

// The launcher's folder + the own package's InfoCopyName / InfoFileName.
std::string OriginalFilePath();
std::string InfoFilePath();

// ".original" file, "OriginalSetup". Times are seconds since 1899-12-30 00:00
// local time; the writers of the two "...Last" keys write the readable twin
// ("__ProbeSecondsLast", "__ReAskSecondsLast") with them. The 32-bit writers
// write their value sign-extended.
int64_t GetProbeSecondsInterval();
bool SetProbeSecondsInterval(int64_t seconds);
int64_t GetProbeSecondsLast();
bool SetProbeSecondsLast(int64_t seconds);
int64_t GetReAskSecondsInterval();
bool SetReAskSecondsInterval(int64_t seconds);
int64_t GetReAskSecondsLast();
bool SetReAskSecondsLast(int64_t seconds);
int32_t GetVersionOriginal();
bool SetVersionOriginal(int32_t version);
int32_t GetOriginalStamp();
bool SetOriginalStamp(int32_t stamp);
std::string GetOriginalProgramName();
bool SetOriginalProgramName(std::string_view name);

// ".original" file, "Directories" and "UnInstall".
std::string GetTargetDir();
std::string GetSharedDir();
std::string GetAuxiliaryDir();
std::string GetStartUpLink();
std::string GetCheckforNewUpdateLink();

// ".original" file, "MsgBox": the agent's message boxes.
std::string GetMsgBoxBtnText();  // default "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|"
std::string GetMsgBoxError();    // default "Error"
std::string GetMsgBoxConfirm();  // default "Confirm"
std::string GetMsgBoxAttention();  // default "Attention"
int32_t GetMsgBoxCharSet();      // default 0
std::string GetMsgBoxFontName();  // default "Tahoma"
int32_t GetMsgBoxFontSize();     // default 8 (points)

// ".original" file, "AutoUpdate": the agent's texts ("s2", "s3", ...).
std::string GetAutoUpdateText(std::string_view key, std::string_view def);

// INFO file, "NewSetup".
std::string GetDownloadURL_UPDATE();
std::string GetNameOfUpdateFile();
int32_t GetSizeOfUpdateFile();
std::string GetShutDownMethod();
std::string GetRunningProcess();
std::string GetNewProgramName();
int32_t GetVersionNew();
int32_t GetNewStamp();
std::string GetValidVersions();
bool GetRemoveStartUpShortcut();
bool GetRemoveCheckForNewUpdateShortcut();

// The overridable settings: a transient override that is set decides,
// otherwise the INFO file's flag ("NewSetup"). The confirm check has no key
// and is false unless its override is 1.
bool GetTransientSetting(TransientSetting setting);
bool GetConfirmCheck();
bool GetRequestConfirmationBeforeDownload();
bool GetRequestConfirmationBeforeDownloadForce();
bool GetRequestConfirmationBeforeInstall();
bool GetRequestConfirmationBeforeInstallForce();
bool GetBackgroundUpdate();
bool GetRestartProcess();
bool GetInformFinish();

// INFO file, "General" and "AutoInform".
int64_t GetAutoInform();  // exactly 1: the release is an inform page
std::string GetDownloadURL_INFORM();
std::string GetNameOfInformFile();
int32_t GetSizeOfInformFile();
int32_t GetAutoInformW();  // default 360
int32_t GetAutoInformH();  // default 360

}  // namespace vk
