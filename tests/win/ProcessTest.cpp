// Window enumeration and the executables behind windows, on real windows of
// the test double WindowOwner.
#include <gtest/gtest.h>

#include "ProcessTestSupport.h"
#include "system/VSUB.h"
#include "system/FilesPath.h"
#include "system/Process.h"

namespace vk {
namespace {

using test::Child;
using test::OwnClass;
using test::OwnerCopy;
using test::TempFolder;

// Counts exact matches by walking the list with SUB::Count and SUB::Item; the tests use it to
// check that a program appears once.
int EntriesOf(const std::string& list, const std::string& item) {
  int found = 0;
  for (int i = 0; i < SUB::Count(list); ++i) found += SUB::Item(list, i) == item;
  return found;
}

// Each test gets a fresh WindowOwner copy with a captioned main window and a tool window, both of
// a class unique to this test process. SetUp stops the test when the main window is missing.
class Process : public ::testing::Test {
protected:
  void SetUp() override {
    path_ = OwnerCopy(folder_, "Enumerated");
    owner_ = std::make_unique<Child>(path_, "/class=" + class_ + " /title=Shown|Title /tool");
    main_ = FindWindowA(class_.c_str(), "Shown|Title");
    ASSERT_NE(main_, nullptr);
    pid_ = std::to_string(owner_->Pid());
  }

  TempFolder folder_{"process enum"};
  const std::string class_ = OwnClass("VkEnumerated");
  std::string path_, pid_;
  std::unique_ptr<Child> owner_;
  HWND main_ = nullptr;
};

TEST_F(Process, EnumerationListsEveryWindowWithItsFacts) {
  TProcessData data = EnumProcessWindows(true, "*", -1);
  int count = SUB::Count(data.Handles);
  for (const auto* list : {&data.Pids, &data.ExeNames, &data.ClassNames, &data.ThreadIds, &data.Titles,
                           &data.Visible}) {
    EXPECT_EQ(SUB::Count(*list), count);
  }
  // The handles list holds each HWND as a decimal number, so the main window is found by that
  // text.
  int index = SUB::IndexOf(data.Handles, std::to_string(reinterpret_cast<uintptr_t>(main_)));
  ASSERT_GE(index, 0);
  DWORD thread = GetWindowThreadProcessId(main_, nullptr);
  EXPECT_EQ(SUB::Item(data.Pids, index), pid_);
  EXPECT_EQ(SUB::Item(data.ExeNames, index), FileNameOf(path_));
  EXPECT_EQ(SUB::Item(data.ClassNames, index), class_);
  EXPECT_EQ(SUB::Item(data.ThreadIds, index), std::to_string(thread));
  // The title was made with a '|', but the enumeration is expected to report it as '!'.
  EXPECT_EQ(SUB::Item(data.Titles, index), "Shown!Title");
  EXPECT_EQ(SUB::Item(data.Visible, index), "1");
  // Its hidden tool window too (the system may add windows of its own).
  int ours = 0;
  for (int i = 0; i < count; ++i) {
    ours += SUB::Item(data.Pids, i) == pid_ && SUB::Item(data.ClassNames, i) == class_;
  }
  // Exactly two: the main window and the tool window made by /tool, both of the owner's pid and
  // class.
  EXPECT_EQ(ours, 2);
}

TEST_F(Process, EnumerationStopsAtTheTarget) {
  // With false and the owner's file name, the test expects item -1 to be the owner's entry and its
  // pid to appear only once.
  TProcessData byExe = EnumProcessWindows(false, FileNameOf(path_), -1);
  EXPECT_EQ(SUB::Item(byExe.ExeNames, -1), FileNameOf(path_));
  EXPECT_EQ(EntriesOf(byExe.Pids, pid_), 1);
  // Targeting by pid is expected to end the same way, with item -1 holding that pid.
  TProcessData byPid = EnumProcessWindows(false, "*", static_cast<int32_t>(owner_->Pid()));
  EXPECT_EQ(SUB::Item(byPid.Pids, -1), pid_);
  // Without a target every program with a window is listed once.
  TProcessData everyProgram = EnumProcessWindows(false, "*", -1);
  EXPECT_EQ(EntriesOf(everyProgram.ExeNames, FileNameOf(path_)), 1);
}

TEST_F(Process, ExeNameOfWindowFollowsTheWindowsProgram) {
  EXPECT_EQ(ExeNameOfWindow(main_), FileNameOf(path_));
  EXPECT_EQ(ExeNameOfWindow(nullptr), "");
  // Destroying the Child terminates the still-running owner, so the handle goes stale.
  owner_.reset();  // ends the program and its windows
  EXPECT_EQ(ExeNameOfWindow(main_), "");
}

}  // namespace
}  // namespace vk
