// The agent's side of the window's control messages: its counters and the
// settings files beside the launcher, as the agent commands see them.
#include <array>
#include <string>

#include "launcher/AgentCommands.h"
#include "launcher/StubGlob.h"
#include "system/Files.h"
#include "system/UtilsIni.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

constexpr char kOriginalSection[] = "OriginalSetup";
constexpr char kInfoSection[] = "NewSetup";
constexpr double kSecondsPerDay = 86400.0;

// Where a setting lives: which of the two settings files, its key, and an optional twin key that
// gets the value as a readable date.
struct SettingKey {
  bool infoFile;
  const char* key;
  const char* twin;  // the readable copy written beside it, or null
};

// Maps each AgentSetting to its file and key; only the two last-time counters get a twin, and a
// value outside the switch yields an empty key.
SettingKey KeyOf(AgentSetting setting) {
  switch (setting) {
    case AgentSetting::VersionOriginal: return {false, "VersionOriginal", nullptr};
    case AgentSetting::VersionNew: return {true, "VersionNew", nullptr};
    case AgentSetting::ProbeSecondsInterval: return {false, "ProbeSecondsInterval", nullptr};
    case AgentSetting::ReAskSecondsInterval: return {false, "ReAskSecondsInterval", nullptr};
    case AgentSetting::ProbeSecondsLast: return {false, "ProbeSecondsLast", "__ProbeSecondsLast"};
    case AgentSetting::ReAskSecondsLast: return {false, "ReAskSecondsLast", "__ReAskSecondsLast"};
  }
  return {false, "", nullptr};
}

// The path in the launcher's folder: the info file's name for infoFile, else the copy's name;
// empty while no package has been read.
std::string SettingsFile(bool infoFile) {
  const TGFileInfo* package = StubGlob().PackageReader.get();
  if (!package) return "";
  return OwnExeDir(true) + (infoFile ? package->InfoFileName() : package->InfoCopyName());
}

// The running agent's counters (the agent's timer reads them).
class LauncherAgentControl : public AgentControlTarget {
public:
  int64_t ReadSetting(AgentSetting setting) override {
    SettingKey k = KeyOf(setting);
    // A missing key reads as 0; the section follows the file, NewSetup for the info file and
    // OriginalSetup otherwise.
    return ReadIniInt(SettingsFile(k.infoFile), k.infoFile ? kInfoSection : kOriginalSection, k.key, 0);
  }
  void WriteSetting(AgentSetting setting, int64_t value) override {
    SettingKey k = KeyOf(setting);
    const std::string file = SettingsFile(k.infoFile);
    WriteIniInt(file, kOriginalSection, k.key, value);
    if (k.twin)
      WriteIniString(file, kOriginalSection, k.twin, DateTimeTextDMY(" ", static_cast<double>(value) / kSecondsPerDay));
  }
  int32_t AgentState() override { return agentState; }
  // Items count from 1: item 1 lands in transient[0], so item must lie in 1..8 to stay inside the
  // array.
  void SetTransientOverride(int item, uint8_t value) override { transient[static_cast<size_t>(item - 1)] = value; }
  void SetRemainingTicks(int32_t ticks) override { remainingTicks = ticks; }
  int32_t TickCount() override { return tickCount; }
  void SetTickCount(int32_t ticks) override { tickCount = ticks; }
  void SetFireNow() override { fireNow = true; }
  void SetRunMode(int32_t mode) override { runMode = mode; }
  void SetInfoFileOnly() override { infoFileOnly = true; }

  int32_t remainingTicks = -1;
  int32_t tickCount = -3;
  int32_t runMode = 0;
  int32_t agentState = 0;
  bool fireNow = false;
  bool infoFileOnly = false;
  // 255 in every slot until an override is set.
  std::array<uint8_t, 8> transient{255, 255, 255, 255, 255, 255, 255, 255};
};

}  // namespace

// One instance for the process, made on the first call and shared by every caller.
AgentControlTarget& AgentControl() {
  static LauncherAgentControl control;
  return control;
}

}  // namespace vk
