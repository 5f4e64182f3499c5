/*
 * Tests choosing a main window from CandidateWindow entries with TAnalizer: Add stores them in
 * order, Score totals them and MainWindow names the highest, or 0 if none scored. Votes from owned
 * windows go to a stored root owner, four points each, and a text and visibility add their own
 * smaller amounts. On a tie the earlier window wins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "system/ProcessMainWindow.h"

namespace vk {
namespace {

// handle, root owner, has text, visible
struct WindowSet {
  const char* name;
  std::vector<CandidateWindow> windows;
  WindowId main;
};

TEST(ProcessMainWindow, ChoosesTheWindowThatOwnsMost) {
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
    TAnalizer chooser(1234);
    for (const auto& window : set.windows) chooser.Add(window);
    chooser.Score();
    // In the owned-through case windows 70, 71 and 72 all name 70 as their root owner, giving it
    // 12 against 7 for window 80.
    EXPECT_EQ(chooser.MainWindow(), set.main) << set.name;
  }
}

TEST(ProcessMainWindow, ScoresOfTheMainWindowAndItsToolWindow) {
  TAnalizer chooser(1);
  chooser.Add({20, 10, true, false});
  chooser.Add({10, 10, true, true});
  chooser.Score();
  ASSERT_EQ(chooser.Count, 2);
  EXPECT_EQ(chooser.Scores[0], 2);   // owned: no vote of its own, a text
  // The tool window's 2 comes from its text alone, so visibility is worth 1, and the main window's
  // 11 is 8 + 2 + 1.
  EXPECT_EQ(chooser.Scores[1], 11);  // two votes x 4, a text, visible
}

TEST(ProcessMainWindow, StoresAtMost2001WindowsAndScoresWithoutOverflow) {
  TAnalizer chooser(1);
  // One visible owner with 2100 hidden owned windows: only 2001 are stored.
  for (WindowId h = 1; h <= 2100; ++h) chooser.Add({h, 1, false, h == 1});
  EXPECT_EQ(chooser.Count, TAnalizer::kMaxWindows);
  EXPECT_FALSE(chooser.Add({5000, 5000, true, true}));
  chooser.Score();
  // Only window 1 is visible, and all 2001 stored windows vote for it, so its total must be held
  // exactly at 8005.
  EXPECT_EQ(chooser.Scores[0], 2001 * 4 + 1);
  EXPECT_EQ(chooser.MainWindow(), 1u);
}

}  // namespace
}  // namespace vk
