/*
 * Reads and writes the two INI files beside the launcher through thin helpers. Both paths come
 * from the package reader held in StubGlob, so the main routine must create that reader first.
 * Until it does, or when the package names no INFO file, the path is empty and every read returns
 * its default without touching the disk. The overridable flags check the process's transient
 * overrides before the INFO file.
 */
#include "launcher/StubGlobSettings.h"

#include "launcher/StubGlob.h"
#include "system/Files.h"
#include "system/UtilsIni.h"

namespace vk {

namespace {

constexpr char kOriginalSetup[] = "OriginalSetup";
constexpr char kDirectories[] = "Directories";
constexpr char kUnInstall[] = "UnInstall";
constexpr char kMsgBox[] = "MsgBox";
constexpr char kAutoUpdate[] = "AutoUpdate";
constexpr char kNewSetup[] = "NewSetup";
constexpr char kGeneral[] = "General";
constexpr char kAutoInform[] = "AutoInform";
constexpr char kTwinPrefix[] = "__";

// Both files are named after the update list's INFO file; a package without
// one has neither, and every read gives its default.
std::string BesideLauncher(std::string (TGFileInfo::*name)() const) {
  // Both files need InfoFileName: a package without one gives an empty path even for InfoCopyName,
  // and the readers treat that as no file.
  const TGFileInfo* reader = StubGlob().PackageReader.get();
  if (!reader || reader->InfoFileName().empty()) return {};
  // The member pointer picks InfoCopyName or InfoFileName, so one helper serves both paths.
  return OwnExeDir(true) + (reader->*name)();
}

// An empty path returns def at once, so no INI call is made for a package without settings files.
std::string ReadText(const std::string& file, const char* section, const char* key, std::string_view def) {
  return file.empty() ? std::string(def) : ReadIniString(file, section, key, def);
}
int64_t ReadInt64(const std::string& file, const char* section, const char* key, int64_t def) {
  return file.empty() ? def : ReadIniInt(file, section, key, def);
}
// Reads 64 bits and keeps the low 32, so a stored 4294967297 reads as 1.
int32_t ReadInt32(const std::string& file, const char* section, const char* key, int32_t def) {
  return static_cast<int32_t>(ReadInt64(file, section, key, def));
}
// Only the exact text 1 is true; yes, true, 2 or a missing key all give false.
bool ReadFlag(const std::string& file, const char* section, const char* key) {
  return ReadText(file, section, key, "0") == "1";
}

std::string Original(const char* section, const char* key, std::string_view def = {}) {
  return ReadText(OriginalFilePath(), section, key, def);
}
std::string Info(const char* section, const char* key) { return ReadText(InfoFilePath(), section, key, {}); }

// Every setter writes under OriginalSetup in the .original file; nothing here writes the INFO
// file.
bool WriteSetupInt(const char* key, int64_t value) {
  return WriteIniInt(OriginalFilePath(), kOriginalSetup, key, value);
}
// A time with its readable twin beside it, for people reading the file.
bool WriteSetupSeconds(const char* key, int64_t seconds) {
  // The result is the numeric key's write alone; the twin __key is written after it, and its
  // outcome is not returned.
  const bool written = WriteSetupInt(key, seconds);
  WriteIniString(OriginalFilePath(), kOriginalSetup, std::string(kTwinPrefix) + key, SecondsTwinText(seconds));
  return written;
}

}  // namespace

std::string OriginalFilePath() { return BesideLauncher(&TGFileInfo::InfoCopyName); }
std::string InfoFilePath() { return BesideLauncher(&TGFileInfo::InfoFileName); }

// All four times read 0 when the file or key is missing, so a caller cannot tell a missing record
// from a stored zero.
int64_t GetProbeSecondsInterval() { return ReadInt64(OriginalFilePath(), kOriginalSetup, "ProbeSecondsInterval", 0); }
bool SetProbeSecondsInterval(int64_t seconds) { return WriteSetupInt("ProbeSecondsInterval", seconds); }
int64_t GetProbeSecondsLast() { return ReadInt64(OriginalFilePath(), kOriginalSetup, "ProbeSecondsLast", 0); }
bool SetProbeSecondsLast(int64_t seconds) { return WriteSetupSeconds("ProbeSecondsLast", seconds); }
int64_t GetReAskSecondsInterval() { return ReadInt64(OriginalFilePath(), kOriginalSetup, "ReAskSecondsInterval", 0); }
bool SetReAskSecondsInterval(int64_t seconds) { return WriteSetupInt("ReAskSecondsInterval", seconds); }
int64_t GetReAskSecondsLast() { return ReadInt64(OriginalFilePath(), kOriginalSetup, "ReAskSecondsLast", 0); }
bool SetReAskSecondsLast(int64_t seconds) { return WriteSetupSeconds("ReAskSecondsLast", seconds); }
int32_t GetVersionOriginal() { return ReadInt32(OriginalFilePath(), kOriginalSetup, "VersionOriginal", 0); }
bool SetVersionOriginal(int32_t version) { return WriteSetupInt("VersionOriginal", version); }
int32_t GetOriginalStamp() { return ReadInt32(OriginalFilePath(), kOriginalSetup, "Stamp", 0); }
bool SetOriginalStamp(int32_t stamp) { return WriteSetupInt("Stamp", stamp); }
std::string GetOriginalProgramName() { return Original(kOriginalSetup, "ProgramName"); }
// ProgramName is written as given, with no twin and no numeric conversion, unlike the time
// setters.
bool SetOriginalProgramName(std::string_view name) {
  return WriteIniString(OriginalFilePath(), kOriginalSetup, "ProgramName", name);
}

std::string GetTargetDir() { return Original(kDirectories, "TargetDir"); }
std::string GetSharedDir() { return Original(kDirectories, "SharedDir"); }
std::string GetAuxiliaryDir() { return Original(kDirectories, "AuxiliaryDir"); }
std::string GetStartUpLink() { return Original(kUnInstall, "StartUpLink"); }
std::string GetCheckforNewUpdateLink() { return Original(kUnInstall, "CheckforNewUpdateLink"); }

// The default lists the button captions separated by |, with & marking each caption's access key;
// it is used when .original has no MsgBox entry.
std::string GetMsgBoxBtnText() { return Original(kMsgBox, "BtnText", "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|"); }
std::string GetMsgBoxError() { return Original(kMsgBox, "Error", "Error"); }
std::string GetMsgBoxConfirm() { return Original(kMsgBox, "Confirm", "Confirm"); }
std::string GetMsgBoxAttention() { return Original(kMsgBox, "Attention", "Attention"); }
int32_t GetMsgBoxCharSet() { return ReadInt32(OriginalFilePath(), kMsgBox, "CharSet", 0); }
std::string GetMsgBoxFontName() { return Original(kMsgBox, "FontName", "Tahoma"); }
int32_t GetMsgBoxFontSize() { return ReadInt32(OriginalFilePath(), kMsgBox, "FontSize", 8); }

// Any key in the AutoUpdate section may be asked for, and the caller supplies each text's default.
std::string GetAutoUpdateText(std::string_view key, std::string_view def) {
  return ReadText(OriginalFilePath(), kAutoUpdate, std::string(key).c_str(), def);
}

// INFO-file strings default to empty, so a missing download URL reads as empty text.
std::string GetDownloadURL_UPDATE() { return Info(kNewSetup, "DownloadURL_UPDATE"); }
std::string GetNameOfUpdateFile() { return Info(kNewSetup, "NameOfUpdateFile"); }
int32_t GetSizeOfUpdateFile() { return ReadInt32(InfoFilePath(), kNewSetup, "SizeOfUpdateFile", 0); }
std::string GetShutDownMethod() { return Info(kNewSetup, "ShutDownMethod"); }
std::string GetRunningProcess() { return Info(kNewSetup, "RunningProcess"); }
std::string GetNewProgramName() { return Info(kNewSetup, "ProgramName"); }
int32_t GetVersionNew() { return ReadInt32(InfoFilePath(), kNewSetup, "VersionNew", 0); }
int32_t GetNewStamp() { return ReadInt32(InfoFilePath(), kNewSetup, "Stamp", 0); }
std::string GetValidVersions() { return Info(kNewSetup, "ValidVersions"); }
// These two flags are true only when the key reads exactly 1.
bool GetRemoveStartUpShortcut() { return ReadFlag(InfoFilePath(), kNewSetup, "RemoveStartUpShortcut"); }
bool GetRemoveCheckForNewUpdateShortcut() {
  return ReadFlag(InfoFilePath(), kNewSetup, "RemoveCheckForNewUpdateShortcut");
}

// A set override wins even over the INFO file: override 0 gives false where the file says 1.
// ConfirmCheck has an empty key, so without an override it is false and no file is read.
bool GetTransientSetting(TransientSetting setting) {
  if (std::optional<bool> decided = OverrideDecides(StubGlob().Transient.Item(setting))) return *decided;
  const std::string key(TransientSettingKey(setting));
  return !key.empty() && ReadFlag(InfoFilePath(), kNewSetup, key.c_str());
}
bool GetConfirmCheck() { return GetTransientSetting(TransientSetting::ConfirmCheck); }
bool GetRequestConfirmationBeforeDownload() {
  return GetTransientSetting(TransientSetting::RequestConfirmationBeforeDownload);
}
bool GetRequestConfirmationBeforeDownloadForce() {
  return GetTransientSetting(TransientSetting::RequestConfirmationBeforeDownloadForce);
}
bool GetRequestConfirmationBeforeInstall() {
  return GetTransientSetting(TransientSetting::RequestConfirmationBeforeInstall);
}
bool GetRequestConfirmationBeforeInstallForce() {
  return GetTransientSetting(TransientSetting::RequestConfirmationBeforeInstallForce);
}
bool GetBackgroundUpdate() { return GetTransientSetting(TransientSetting::BackgroundUpdate); }
bool GetRestartProcess() { return GetTransientSetting(TransientSetting::RestartProcess); }
bool GetInformFinish() { return GetTransientSetting(TransientSetting::InformFinish); }

// The default 0 means a missing key never counts as an inform page.
int64_t GetAutoInform() { return ReadInt64(InfoFilePath(), kGeneral, "AutoInform", 0); }
std::string GetDownloadURL_INFORM() { return Info(kAutoInform, "DownloadURL_INFORM"); }
std::string GetNameOfInformFile() { return Info(kAutoInform, "NameOfInformFile"); }
int32_t GetSizeOfInformFile() { return ReadInt32(InfoFilePath(), kAutoInform, "SizeOfInformFile", 0); }
// Width and height are 360 each when the INFO file lacks them.
int32_t GetAutoInformW() { return ReadInt32(InfoFilePath(), kAutoInform, "AutoInformW", 360); }
int32_t GetAutoInformH() { return ReadInt32(InfoFilePath(), kAutoInform, "AutoInformH", 360); }

}  // namespace vk
