/*
 * Tests of the stub's naming and choice rules. They cover the work folder named from the temporary
 * folder and the own file's time word, which folders count as such a work folder, and the
 * alternative TEMP folders on another drive and how that drive is chosen. They also cover the
 * eight-item transient override list and the readable text of a seconds count.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "launcher/StubGlobCore.h"
#include "system/DosTime.h"
#include "system/UtilsText.h"

namespace vk {
namespace {

TEST(WorkDirName, TempFolderAndTheTimeWordOfTheOwnFile) {
  // 14:30:10 is the time word 14 * 2048 + 30 * 32 + 5 = 29637; the date does not count.
  const uint32_t at1430 = PackDosDateTime({2026, 12, 6, 14, 30, 10});
  const uint32_t otherDay = PackDosDateTime({1999, 1, 1, 14, 30, 10});
  EXPECT_EQ(WorkDirName("C:\\Temp", at1430), "C:\\Temp\\SETUP_29637");
  // A trailing backslash on the temporary folder is not doubled, and midnight gives a time word of
  // 0.
  EXPECT_EQ(WorkDirName("C:\\Temp\\", otherDay), "C:\\Temp\\SETUP_29637");
  EXPECT_EQ(WorkDirName("C:\\Temp", PackDosDateTime({2026, 12, 6, 0, 0, 0})), "C:\\Temp\\SETUP_0");
}

TEST(WorkDirName, TheFoldersAYCopyMayWorkIn) {
  const uint32_t at1430 = PackDosDateTime({2026, 12, 6, 14, 30, 10});
  struct Case {
    const char* folder;
    // A work folder matches regardless of case or a trailing backslash, may carry a suffix from _1
    // to _99 without leading zeros, and must sit directly in the given temporary folder. Any other
    // digits after SETUP_ fail.
    bool isWorkDir;
  } cases[] = {
      {"C:\\Temp\\SETUP_29637", true},     {"c:\\temp\\setup_29637\\", true},
      {"C:\\Temp\\SETUP_29637_1", true},   {"C:\\Temp\\SETUP_29637_99", true},
      {"C:\\Temp\\SETUP_29637_100", false}, {"C:\\Temp\\SETUP_29637_01", false},
      {"C:\\Temp\\SETUP_29637_", false},   {"C:\\Temp\\SETUP_29637_x", false},
      {"C:\\Temp\\SETUP_2963", false},     {"C:\\Temp\\SETUP_296371", false},
      {"C:\\Users\\Jo\\Downloads", false}, {"C:\\Temp", false},
      {"D:\\Temp\\SETUP_29637", false},    {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsWorkDirName(c.folder, "C:\\Temp\\", at1430), c.isWorkDir) << c.folder;
}

TEST(AltWorkDir, NamesOnTheChosenDrive) {
  // The nested form doubles the TEMP level. The probe folder adds the digits to the inner TEMP
  // only, and the work folder appends an underscore and the digits.
  EXPECT_EQ(AltTempRootName('D', false), "D:\\TEMP");
  EXPECT_EQ(AltTempRootName('D', true), "D:\\TEMP\\TEMP");
  EXPECT_EQ(AltProbeFolder('E', false, "12345"), "E:\\TEMP");
  EXPECT_EQ(AltProbeFolder('E', true, "12345"), "E:\\TEMP\\TEMP12345");
  EXPECT_EQ(AltWorkDirName("D:\\TEMP", "54321"), "D:\\TEMP_54321");
  EXPECT_EQ(AltWorkDirName("D:\\TEMP\\TEMP", "54321"), "D:\\TEMP\\TEMP_54321");
}

TEST(AltWorkDir, RoomiestDriveOtherThanTheTemporaryFolders) {
  struct Case {
    char temp;
    // The roomiest of C:, D: and E: wins, with ties going to the earlier letter. The result is 0
    // when that drive is the temporary folder's own (compared regardless of case) or when no drive
    // shows room above zero.
    std::array<double, 3> free;  // C:, D:, E:
    char chosen;
  } cases[] = {
      {'C', {1e9, 5e9, 2e9}, 'D'},
      {'c', {5e9, 1e9, 2e9}, 0},    // the temporary folder's own drive is the roomiest
      {'C', {0, 3e9, 3e9}, 'D'},    // ties keep the earlier letter
      {'D', {3e9, 3e9, 0}, 'C'},    // ... also against the temporary folder's own drive
      {'D', {1e9, 3e9, 0}, 0},
      {'F', {1, 0, 0}, 'C'},        // a temporary folder elsewhere: any room beats none
      {'F', {0, 0, 0}, 0},          // no probe worked anywhere
      {'E', {-1, -5, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseAltDrive(c.temp, c.free), c.chosen) << c.temp << " " << c.free[0] << " " << c.free[1];
  }
}

TEST(TransientOverrides, ListTextBothWays) {
  TTransientOverrides o;
  EXPECT_EQ(TransientListText(o), "|255|255|255|255|255|255|255|255|");

  ParseTransientList("|1|x|0|", o);
  EXPECT_EQ(TransientListText(o), "|1|255|0|255|255|255|255|255|");

  // Low bytes of decimal numbers; the list's own separator; items past the eighth ignored.
  ParseTransientList("*256* 7*-1*12a**2*3*4*9*", o);
  // 256 becomes 0, " 7" reads as 7, and -1 turns the third item from 0 to 255; "12a" and the empty
  // fifth item both give 255.
  EXPECT_EQ(TransientListText(o), "|0|7|255|255|255|2|3|4|");

  TTransientOverrides back;
  // The text form reads back into the same eight items.
  ParseTransientList(TransientListText(o), back);
  EXPECT_EQ(back.items, o.items);

  ParseTransientList("", back);  // not a list: nothing changes
  ParseTransientList("$0x1F$", back);
  EXPECT_EQ(back.items, o.items);
}

TEST(TransientOverrides, ItemsAndWhatTheyDecide) {
  TTransientOverrides o;
  o.SetItem(4, 0x101);  // agent command 23 with 257: the low byte
  // Indexes 0 and 9 change nothing. Index 4 is the fourth place in the text and the item that
  // BackgroundUpdate reads.
  o.SetItem(0, 1);
  o.SetItem(9, 1);
  EXPECT_EQ(TransientListText(o), "|255|255|255|1|255|255|255|255|");
  EXPECT_EQ(o.Item(TransientSetting::BackgroundUpdate), 1);
  EXPECT_EQ(o.Item(TransientSetting::RequestConfirmationBeforeInstallForce), 255);

  // Only 255 leaves a setting undecided; 1 turns it on, and any other value, 2 included, turns it
  // off.
  EXPECT_EQ(OverrideDecides(255), std::nullopt);
  EXPECT_EQ(OverrideDecides(1), true);
  EXPECT_EQ(OverrideDecides(0), false);
  EXPECT_EQ(OverrideDecides(2), false);

  EXPECT_EQ(TransientSettingKey(TransientSetting::ConfirmCheck), "");
  EXPECT_EQ(TransientSettingKey(TransientSetting::RestartProcess), "RestartProcess");
  EXPECT_EQ(TransientSettingKey(TransientSetting::RequestConfirmationBeforeDownloadForce),
            "RequestConfirmationBeforeDownloadForce");
  EXPECT_EQ(TransientSettingKey(TransientSetting::RequestConfirmationBeforeInstallForce),
            "RequestConfirmationBeforeInstallForce");
}

TEST(SettingsFiles, ReadableTwinOfASecondsValue) {
  const auto seconds = [](int y, int mo, int d, int h, int mi, int s) {
    return std::llround(DateTimeFromFields(y, mo, d, h, mi, s) * 86400.0);
  };
  // Zero seconds prints as midnight of 30 December 1899. The format is the day, an upper-case
  // three-letter month, the year and a 24-hour time.
  EXPECT_EQ(SecondsTwinText(seconds(2026, 12, 6, 14, 30, 10)), "06-DEC-2026 14:30:10");
  EXPECT_EQ(SecondsTwinText(seconds(2026, 12, 6, 23, 59, 59)), "06-DEC-2026 23:59:59");
  EXPECT_EQ(SecondsTwinText(0), "30-DEC-1899 00:00:00");
}

}  // namespace
}  // namespace vk
