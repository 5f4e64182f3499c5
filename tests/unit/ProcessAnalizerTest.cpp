/*
 * Tests how TAnalizer picks a main window: Add stores windows in order, Score totals each one, and
 * MainWindow returns the winner's handle, or 0 when nothing scored. A stored window gives four
 * points to its root owner when that owner is stored too, a text adds 2 and visibility adds 1.
 * Ties go to the window added first, and once kMaxWindows are stored Add returns false.
 */
#include <gtest/gtest.h>

#include <vector>

#include "system/ProcessAnalizer.h"

namespace vk {
namespace {

// handle, root owner, has text, visible
struct WindowSet {
  const char* name;
  std::vector<AnalizedWindow> windows;
  WindowId main;
};

TEST(ProcessAnalizer, ChoosesTheWindowThatOwnsMost) {
  const WindowSet sets[] = {
      {"captioned main window and its hidden tool window, tool first",
       {{20, 10, false, false}, {10, 10, true, true}}, 10},
      {"two alike unowned windows: the first in window order",
       {{30, 30, true, true}, {40, 40, true, true}}, 30},
      {"a hidden window owning two dialogs beats a visible captioned one",
       {{50, 50, true, true}, {60, 60, false, false}, {61, 60, true, true}, {62, 60, false, true}}, 60},
      {"owned through another stored window still votes for the top",
       {{70, 70, false, false}, {71, 70, false, false}, {72, 70, false, false}, {80, 80, true, true}}, 70},
      {"windows owned by another process's window score only their own looks",
       {{90, 999, false, true}, {91, 999, true, false}}, 91},
      {"one hidden untitled owned window scores nothing", {{95, 999, false, false}}, 0},
      {"no windows", {}, 0},
  };
  for (const auto& set : sets) {
    TAnalizer analizer(1234);
    for (const auto& window : set.windows) analizer.Add(window);
    analizer.Score();
    // In the two-dialog case, window 60 gets three votes worth 12, against 7 for window 50 from
    // its own vote, its text and its visibility.
    EXPECT_EQ(analizer.MainWindow(), set.main) << set.name;
  }
}

TEST(ProcessAnalizer, ScoresOfTheMainWindowAndItsToolWindow) {
  TAnalizer analizer(1);
  analizer.Add({20, 10, true, false});
  analizer.Add({10, 10, true, true});
  analizer.Score();
  ASSERT_EQ(analizer.Count, 2);
  EXPECT_EQ(analizer.Scores[0], 2);   // owned: no vote of its own, a text
  EXPECT_EQ(analizer.Scores[1], 11);  // two votes x 4, a text, visible
}

TEST(ProcessAnalizer, StoresAtMost2001WindowsAndScoresWithoutOverflow) {
  TAnalizer analizer(1);
  // One visible owner with 2100 hidden owned windows: only 2001 are stored.
  for (WindowId h = 1; h <= 2100; ++h) analizer.Add({h, 1, false, h == 1});
  // The 2001st window is the last one kept; the rest of the loop and the window 5000 after it are
  // dropped.
  EXPECT_EQ(analizer.Count, TAnalizer::kMaxWindows);
  EXPECT_FALSE(analizer.Add({5000, 5000, true, true}));
  analizer.Score();
  EXPECT_EQ(analizer.Scores[0], 2001 * 4 + 1);
  EXPECT_EQ(analizer.MainWindow(), 1u);
}

}  // namespace
}  // namespace vk
