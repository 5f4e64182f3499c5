#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "launcher/StubGlobRules.h"
#include "system/DosTime.h"
#include "system/UtilsText.h"

namespace vk {
namespace {

TEST(WorkDirName, TempFolderAndTheTimeWordOfTheOwnFile) {
  // 14:30:10 is the time word 14 * 2048 + 30 * 32 + 5 = 29637; the date does not count.
  const uint32_t at1430 = PackDosDateTime({2026, 12, 6, 14, 30, 10});
  const uint32_t otherDay = PackDosDateTime({1999, 1, 1, 14, 30, 10});
  EXPECT_EQ(WorkDirName("C:\\Temp", at1430), "C:\\Temp\\SETUP_29637");
  EXPECT_EQ(WorkDirName("C:\\Temp\\", otherDay), "C:\\Temp\\SETUP_29637");
  EXPECT_EQ(WorkDirName("C:\\Temp", PackDosDateTime({2026, 12, 6, 0, 0, 0})), "C:\\Temp\\SETUP_0");
  EXPECT_EQ(OtherFolderName("C:\\Temp\\SETUP_29637", 0), "C:\\Temp\\SETUP_29637");
  EXPECT_EQ(OtherFolderName("C:\\Temp\\SETUP_29637", 2), "C:\\Temp\\SETUP_29637_2");
}

// A file system of names: what stands where, what cannot be removed, and
// what a rival plants between our removal and our creation.
class FakeFolders : public FreshFolderOps {
public:
  std::set<std::string> standing, stuck, plantAfterRemoval;
  std::vector<std::string> calls;

  void RemoveAtName(const std::string& path) override {
    calls.push_back("remove " + path);
    if (!stuck.count(path)) standing.erase(path);
    if (plantAfterRemoval.count(path)) standing.insert(path);
  }
  bool CreateNew(const std::string& path) override {
    calls.push_back("create " + path);
    return standing.insert(path).second;
  }
};

TEST(MakeFreshFolder, ClearsTheNameAndCreatesNewElseTakesTheNextName) {
  FakeFolders fs;
  fs.standing = {"T\\SETUP_1"};  // a leftover of an earlier run goes
  EXPECT_EQ(MakeFreshFolder("T\\SETUP_1", fs), "T\\SETUP_1");
  EXPECT_EQ(fs.calls, (std::vector<std::string>{"remove T\\SETUP_1", "create T\\SETUP_1"}));

  FakeFolders held;  // in use by another run, or not ours to remove
  held.standing = held.stuck = {"T\\SETUP_1", "T\\SETUP_1_1"};
  EXPECT_EQ(MakeFreshFolder("T\\SETUP_1", held), "T\\SETUP_1_2");

  FakeFolders raced;  // what appears after the removal is never taken for ours
  raced.plantAfterRemoval = {"T\\SETUP_1"};
  EXPECT_EQ(MakeFreshFolder("T\\SETUP_1", raced), "T\\SETUP_1_1");

  FakeFolders full;
  for (int k = 0; k < kFreshFolderNames; ++k) full.stuck.insert(OtherFolderName("T\\S", k));
  full.standing = full.stuck;
  EXPECT_EQ(MakeFreshFolder("T\\S", full), "");
  EXPECT_EQ(full.calls.size(), 2u * kFreshFolderNames);
}

TEST(AltWorkDir, NamesOnTheChosenDrive) {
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
  EXPECT_EQ(TransientListText(o), "|0|7|255|255|255|2|3|4|");

  TTransientOverrides back;
  ParseTransientList(TransientListText(o), back);
  EXPECT_EQ(back.items, o.items);

  ParseTransientList("", back);  // not a list: nothing changes
  ParseTransientList("$0x1F$", back);
  EXPECT_EQ(back.items, o.items);
}

TEST(TransientOverrides, ItemsAndWhatTheyDecide) {
  TTransientOverrides o;
  o.SetItem(4, 0x101);  // agent command 23 with 257: the low byte
  o.SetItem(0, 1);
  o.SetItem(9, 1);
  EXPECT_EQ(TransientListText(o), "|255|255|255|1|255|255|255|255|");
  EXPECT_EQ(o.Item(TransientSetting::BackgroundUpdate), 1);
  EXPECT_EQ(o.Item(TransientSetting::RequestConfirmationBeforeInstallForce), 255);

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
  EXPECT_EQ(SecondsTwinText(seconds(2026, 12, 6, 14, 30, 10)), "06-DEC-2026 14:30:10");
  EXPECT_EQ(SecondsTwinText(seconds(2026, 12, 6, 23, 59, 59)), "06-DEC-2026 23:59:59");
  EXPECT_EQ(SecondsTwinText(0), "30-DEC-1899 00:00:00");
}

}  // namespace
}  // namespace vk
