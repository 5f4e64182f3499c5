/*
 * Tests TProcessData, which takes windows one Take call at a time into parallel bar-framed lists
 * and a name=pid list. Take returns true to end the walk once a window matches the target
 * executable exactly or the target pid, but never while all windows are listed. Without that flag
 * only the first window of each executable is kept, with names compared ignoring blanks and case.
 */
#include <gtest/gtest.h>

#include "system/VSUB.h"
#include "system/ProcessData.h"

namespace vk {
namespace {

// The class is always "Class", the thread id is pid + 1 and the window is visible, so pid 8 gives
// thread id 9 in the lists.
ListedWindow Window(ProcessId pid, const char* exe, WindowId handle, const char* title = "T") {
  return {pid, exe, "Class", handle, pid + 1, title, true};
}

TEST(ProcessData, ListsOneWindowPerExecutableUnlessAllAreWanted) {
  TProcessData firstOnly(false, "*", -1), all(true, "*", -1);
  for (auto* data : {&firstOnly, &all}) {
    EXPECT_FALSE(data->Take(Window(8, "Product.exe", 100)));
    EXPECT_FALSE(data->Take(Window(8, " PRODUCT.EXE", 101)));
    EXPECT_FALSE(data->Take(Window(9, "Other.exe", 102)));
  }
  EXPECT_EQ(firstOnly.Handles, "|100|102|");
  EXPECT_EQ(firstOnly.NameList(), "|Product.exe=8|Other.exe=9|");
  EXPECT_EQ(all.Handles, "|100|101|102|");
  EXPECT_EQ(all.ExeNames, "|Product.exe| PRODUCT.EXE|Other.exe|");
  EXPECT_EQ(all.Pids, "|8|8|9|");
  EXPECT_EQ(all.ThreadIds, "|9|9|10|");
  EXPECT_EQ(all.Visible, "|1|1|1|");
}

TEST(ProcessData, StopsAtTheTargetOnlyWhenNotListingAll) {
  struct Case {
    bool allWindows;
    const char* targetExe;
    int32_t targetPid;
    ListedWindow window;
    bool stop;
  } cases[] = {
      {false, "Product.exe", -1, Window(8, "Product.exe", 1), true},
      {false, "Product.exe", -1, Window(8, "product.exe", 1), false},  // exactly, case and all
      {false, "*", 8, Window(8, "Product.exe", 1), true},
      {false, "*", -1, Window(8, "Product.exe", 1), false},
      {true, "Product.exe", 8, Window(8, "Product.exe", 1), false},
  };
  for (const auto& c : cases) {
    TProcessData data(c.allWindows, c.targetExe, c.targetPid);
    EXPECT_EQ(data.Take(c.window), c.stop) << c.targetExe << " " << c.targetPid;
  }
}

TEST(ProcessData, TextsWithTheSeparatorKeepTheListsInStep) {
  TProcessData data(true, "*", -1);
  data.Take({1, "A.exe", "Cls|x", 10, 2, "Title | with | bars", false});
  data.Take({3, "B.exe", "", 11, 4, "", true});
  // A bar inside a title or class name becomes '!', so every list keeps exactly one field per
  // window, two here.
  EXPECT_EQ(data.Titles, "|Title ! with ! bars||");
  EXPECT_EQ(data.ClassNames, "|Cls!x||");
  for (const auto* list : {&data.Pids, &data.ExeNames, &data.ClassNames, &data.Handles, &data.ThreadIds,
                           &data.Titles, &data.Visible}) {
    EXPECT_EQ(SUB::Count(*list), 2) << *list;
  }
  EXPECT_EQ(data.Visible, "|0|1|");
}

}  // namespace
}  // namespace vk
