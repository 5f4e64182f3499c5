// The decisions behind the launcher's state (unit StubGlob), as pure functions
// of their inputs: work-folder names, the choice of a roomier drive, the
// transient overrides and their list text. StubGlob.cpp gathers the inputs
// from the system and carries the decisions out.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vk {

// Work folders -------------------------------------------------------------

// tempDir + "\SETUP_" + the time-of-day word (the low 16 bits) of the own
// executable's DOS date-time, in decimal. A launcher and a copy of it with the
// same file time get the same name.
std::string WorkDirName(std::string_view tempDir, uint32_t ownDosDateTime);
// The k-th name after base when base cannot be made fresh: base + "_" + k
// (SETUP_29637_1, SETUP_29637_2, ...); base itself for k = 0.
std::string OtherFolderName(std::string_view base, int k);
// How many names a fresh folder tries before it gives up: base and 99 others.
constexpr int kFreshFolderNames = 100;

// What making a fresh folder needs from the file system.
class FreshFolderOps {
public:
  virtual ~FreshFolderOps() = default;
  // Removes whatever stands at path (file, folder with its contents, link),
  // never following a link to what it points to.
  virtual void RemoveAtName(const std::string& path) = 0;
  // Creates the folder; fails when anything stands at path, so whatever
  // appeared after the removal is never taken for ours.
  virtual bool CreateNew(const std::string& path) = 0;
};

// The first of base, base_1, base_2, ... that could be cleared and created
// anew; empty when none could.
std::string MakeFreshFolder(std::string_view base, FreshFolderOps& ops);

// The alternative temporary root on drive: "D:\TEMP", or "D:\TEMP\TEMP" when
// D:\TEMP already exists.
std::string AltTempRootName(char drive, bool tempFolderExists);
// The folder that measures a drive's free space: root + "TEMP", or, when that
// exists, root + "TEMP\TEMP" + the random number text.
std::string AltProbeFolder(char drive, bool tempFolderExists, std::string_view randomText);
// The alternative work folder: root + "_" + the random number text.
std::string AltWorkDirName(std::string_view altTempRoot, std::string_view randomText);

// The drives tried for an alternative work folder, in this order.
constexpr std::string_view kAltDrives = "CDE";
// The roomiest of C:, D:, E: (free bytes in that order; ties keep the earlier
// letter, a drive without free space is never chosen), or 0 when that is the
// temporary folder's own drive (tempDrive, any case) or none has room.
char ChooseAltDrive(char tempDrive, const std::array<double, 3>& freeBytes);

// Transient overrides -------------------------------------------------------

// The settings that an agent process may override for its life. The value is
// the override's item number (1 to 8).
enum class TransientSetting {
  ConfirmCheck = 1,  // has no key in the INFO file
  RequestConfirmationBeforeDownload,
  RequestConfirmationBeforeInstall,
  BackgroundUpdate,
  InformFinish,
  RestartProcess,
  RequestConfirmationBeforeDownloadForce,
  RequestConfirmationBeforeInstallForce,
};
// The INFO file's key of the setting ("NewSetup" section); empty for ConfirmCheck.
std::string_view TransientSettingKey(TransientSetting setting);

struct TTransientOverrides {
  static constexpr uint8_t kNotSet = 255;
  std::array<uint8_t, 8> items{kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet, kNotSet};

  uint8_t Item(TransientSetting setting) const { return items[static_cast<int>(setting) - 1]; }
  // Item 1 to 8 takes the low byte of value; other numbers change nothing.
  void SetItem(int number, int64_t value);
};

// "|" + item 1 + "|" + ... + "|" + item 8 + "|", in decimal.
std::string TransientListText(const TTransientOverrides& overrides);
// Items 0 to 7 of the list text (its first character is the separator): an
// item that is a decimal integer sets the override to its low byte, anything
// else leaves it.
void ParseTransientList(std::string_view text, TTransientOverrides& overrides);
// What an override decides on its own: true for 1, false for anything else
// but 255; nothing for 255, when the INFO file decides.
std::optional<bool> OverrideDecides(uint8_t item);

// Settings files -------------------------------------------------------------

// The readable twin of a seconds value ("ProbeSecondsLast", ...): the same
// time (seconds since 1899-12-30 00:00) as a date and time text with a blank.
std::string SecondsTwinText(int64_t seconds);

}  // namespace vk
