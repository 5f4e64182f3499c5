/*
 * Makes the launcher's pure decisions: work-folder names and how to recognise them, names on a
 * roomier drive and the choice of that drive, and the transient overrides with their list text.
 * Nothing here touches the file system. Callers pass in the temporary folder, the file time, free
 * space and random text, and then act on the names returned.
 */
#include "launcher/StubGlobCore.h"

#include <cctype>

#include "system/VSUB.h"
#include "system/FilesCore.h"
#include "system/FilesPath.h"
#include "system/UtilsText.h"

namespace vk {

namespace {
constexpr double kSecondsPerDay = 86400.0;
}  // namespace

// Only the time-of-day word counts: a date-time of 0x5A3C7425 keeps 0x7425, so with C:\Temp as the
// temporary folder the name is C:\Temp\SETUP_29733.
std::string WorkDirName(std::string_view tempDir, uint32_t ownDosDateTime) {
  return SetTrailingBackslash(tempDir, true) + "SETUP_" + std::to_string(ownDosDateTime & 0xFFFFu);
}

// Accepts the base itself, or base_k for k from 1 to 99 with no leading zero, compared in upper
// case with any trailing backslash dropped. SETUP_29733_7 matches; SETUP_29733_07 and
// SETUP_29733_100 do not.
bool IsWorkDirName(std::string_view folder, std::string_view tempDir, uint32_t ownDosDateTime) {
  const std::string base = UpperCase(WorkDirName(tempDir, ownDosDateTime));
  const std::string name = UpperCase(RemoveTrailingBackslash(folder));
  if (name == base) return true;
  if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '_')
    return false;
  const std::string k = name.substr(base.size() + 1);
  return k.size() < 4 && k.find_first_not_of("0123456789") == std::string::npos && k[0] != '0' &&
         std::stoi(k) < kFreshFolderNames;
}

std::string AltTempRootName(char drive, bool tempFolderExists) {
  std::string root = std::string(1, drive) + ":\\TEMP";
  return tempFolderExists ? root + "\\TEMP" : root;
}

std::string AltProbeFolder(char drive, bool tempFolderExists, std::string_view randomText) {
  std::string probe = std::string(1, drive) + ":\\TEMP";
  return tempFolderExists ? probe + "\\TEMP" + std::string(randomText) : probe;
}

std::string AltWorkDirName(std::string_view altTempRoot, std::string_view randomText) {
  return std::string(altTempRoot) + "_" + std::string(randomText);
}

// The strict comparison keeps the earlier drive on a tie, and starting bestFree at 0 skips drives
// with no free space. If the winner, or the untouched start value, is the temporary drive, 0 comes
// back. Example: temp on c with free {5, 9, 9} picks D.
char ChooseAltDrive(char tempDrive, const std::array<double, 3>& freeBytes) {
  const char current = static_cast<char>(std::toupper(static_cast<unsigned char>(tempDrive)));
  char best = current;
  double bestFree = 0;
  for (size_t i = 0; i < kAltDrives.size(); ++i) {
    if (freeBytes[i] > bestFree) {
      best = kAltDrives[i];
      bestFree = freeBytes[i];
    }
  }
  return best == current ? 0 : best;
}

std::string_view TransientSettingKey(TransientSetting setting) {
  switch (setting) {
    case TransientSetting::ConfirmCheck: return {};
    case TransientSetting::RequestConfirmationBeforeDownload: return "RequestConfirmationBeforeDownload";
    case TransientSetting::RequestConfirmationBeforeInstall: return "RequestConfirmationBeforeInstall";
    case TransientSetting::BackgroundUpdate: return "BackgroundUpdate";
    case TransientSetting::InformFinish: return "InformFinish";
    case TransientSetting::RestartProcess: return "RestartProcess";
    case TransientSetting::RequestConfirmationBeforeDownloadForce: return "RequestConfirmationBeforeDownloadForce";
    case TransientSetting::RequestConfirmationBeforeInstallForce: return "RequestConfirmationBeforeInstallForce";
  }
  return {};
}

void TTransientOverrides::SetItem(int number, int64_t value) {
  if (number >= 1 && number <= static_cast<int>(items.size()))
    items[number - 1] = static_cast<uint8_t>(value & 0xFF);
}

// Untouched overrides give |255|255|255|255|255|255|255|255|, which ParseTransientList reads back
// unchanged.
std::string TransientListText(const TTransientOverrides& overrides) {
  std::string text = "|";
  for (uint8_t item : overrides.items) text += std::to_string(item) + "|";
  return text;
}

void ParseTransientList(std::string_view text, TTransientOverrides& overrides) {
  for (int i = 0; i < static_cast<int>(overrides.items.size()); ++i) {
    // Two defaults tell a number from anything else without a sentinel value.
    int64_t a = SUB::ItemInt64(text, i, 0), b = SUB::ItemInt64(text, i, 1);
    // With the list |255|255|255|300|, item 3 sets override 4 to 300 & 0xFF = 44.
    if (a == b) overrides.SetItem(i + 1, a);
  }
}

// 255 leaves the decision to the INFO file; 1 is true, and 0 or any other byte is false.
std::optional<bool> OverrideDecides(uint8_t item) {
  if (item == TTransientOverrides::kNotSet) return std::nullopt;
  return item == 1;
}

// Dividing by 86400 gives days in the date-time format, so 43200 seconds becomes 0.5, noon of the
// base day.
std::string SecondsTwinText(int64_t seconds) {
  return DateTimeTextDMY(" ", static_cast<double>(seconds) / kSecondsPerDay);
}

}  // namespace vk
