// The ways of finding a process and its main window, and closing, quitting
// and ending it, on real processes (the test double WindowOwner). This file
// also runs in a copy of the test program to which the prefix reports
// Windows 10 (see tests/CMakeLists.txt): then "tasklist.exe" finds the main
// window, otherwise the process modules do.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ProcessTestSupport.h"
#include "system/FilesPath.h"
#include "system/Process.h"
#include "system/ProcessViewer.h"
#include "system/UtilsSysInfo.h"

namespace vk {
namespace {

using test::Child;
using test::OwnClass;
using test::OwnerCopy;
using test::TempFolder;
using test::WindowsOf;

// Only the value "10" means Windows 8 or later is expected. Unset or any other value means an
// earlier version, as in the test program's own run.
bool ExpectWindows8OrLater() {
  const char* expected = std::getenv("VORKIT_EXPECT_WINDOWS");
  return expected && std::string(expected) == "10";
}

// Guards the version-dependent expectations below: if the reported version differs from the
// promised one, they would test the wrong branch.
TEST(ProcessMethods, TheTestRunsOnTheWindowsItExpects) {
  EXPECT_EQ(IsWindows8OrLater(), ExpectWindows8OrLater());
}

// The name has blanks and is long, so the 8.3 short path differs from the long one (checked
// below). Both forms can then be tried.
TEST(ProcessMethods, EachWayFindsARunningProgramByItsNames) {
  TempFolder folder("process methods");
  std::string path = OwnerCopy(folder, "Long Owner Name");
  std::string name = FileNameOf(path);
  char shortPath[MAX_PATH];
  ASSERT_GT(GetShortPathNameA(path.c_str(), shortPath, MAX_PATH), 0u);
  ASSERT_NE(std::string(shortPath), path);
  // Same file name in another folder, to show which methods compare folders.
  std::string elsewhere = "C:\\windows\\" + name;
  Child owner(path, "/title=Methods");
  ASSERT_TRUE(owner.Running());
  DWORD pid = owner.Pid();

  // A method's label, a lookup, and the pid it should give; 0 stands for not found.
  struct Case {
    const char* method;
    std::function<ProcessId()> find;
    DWORD expected;
  } cases[] = {
      {"task list by file name", [&] { return ProcessIdByTaskList(name); }, pid},
      {"task list by path, folder ignored", [&] { return ProcessIdByTaskList(elsewhere); }, pid},
      {"modules by path", [&] { return ProcessIdByModules(path, true); }, pid},
      {"modules by short path", [&] { return ProcessIdByModules(shortPath, true); }, pid},
      {"modules by file name", [&] { return ProcessIdByModules(" " + name + " ", false); }, pid},
      {"modules: file name is not a path", [&] { return ProcessIdByModules(name, true); }, 0},
      {"modules: other folder", [&] { return ProcessIdByModules(elsewhere, false); }, 0},
      {"snapshot by file name", [&] { return ProcessIdBySnapshot(name, false); }, pid},
      // On the NT family a snapshot holds bare file names.
      {"snapshot by file name as the full name", [&] { return ProcessIdBySnapshot(name, true); }, pid},
      {"snapshot: no paths on NT", [&] { return ProcessIdBySnapshot(path, true); }, 0},
      {"name list by file name", [&] { return ProcessIdFromNameList(name, false); }, pid},
      {"name list by path", [&] { return ProcessIdFromNameList(path, true); }, pid},
  };
  for (const auto& c : cases) EXPECT_EQ(c.find(), c.expected) << c.method;
}

// Empty and all-blank names must find nothing either.
TEST(ProcessMethods, AMissingProgramIsFoundByNoWay) {
  for (const char* name : {"vk_no_such_program.exe", "C:\\nowhere\\vk_no_such_program.exe", "", "  "}) {
    EXPECT_EQ(ProcessIdByTaskList(name), 0u) << name;
    EXPECT_EQ(ProcessIdByModules(name, false), 0u) << name;
    EXPECT_EQ(ProcessIdBySnapshot(name, false), 0u) << name;
    EXPECT_EQ(ProcessIdFromNameList(name, false), 0u) << name;
  }
}

// The /nowindow copy runs without windows. The list is '|'-delimited "name=pid" entries, opened
// and closed by '|'.
TEST(ProcessMethods, NameListHoldsTheProgramsThatOwnWindows) {
  TempFolder folder("process names");
  std::string windowed = OwnerCopy(folder, "Windowed");
  std::string windowless = OwnerCopy(folder, "Windowless");
  Child withWindow(windowed, "/hidden");
  Child withoutWindow(windowless, "/nowindow");
  ASSERT_TRUE(withWindow.Running() && withoutWindow.Running());
  std::string list = ProcessNameList(false);
  EXPECT_NE(list.find("|" + FileNameOf(windowed) + "=" + std::to_string(withWindow.Pid()) + "|"),
            std::string::npos);
  // The windows method sees only programs with a top-level window.
  EXPECT_EQ(list.find(FileNameOf(windowless)), std::string::npos);
  EXPECT_EQ(list.front(), '|');
  EXPECT_EQ(list.back(), '|');
}

class ProcessViewer : public ::testing::Test {
protected:
  TempFolder folder_{"process viewer"};
};

// The tool window has an empty title (asserted), so only the captioned "Main" may count as main.
TEST_F(ProcessViewer, FindsTheCaptionedWindowAndNotItsToolWindow) {
  std::string path = OwnerCopy(folder_, "Tooled");
  const std::string windowClass = OwnClass("VkTooled");
  Child owner(path, "/class=" + windowClass + " /title=Main /tool");
  HWND main = FindWindowA(windowClass.c_str(), "Main");
  ASSERT_NE(main, nullptr);
  ASSERT_NE(FindWindowExA(nullptr, nullptr, windowClass.c_str(), ""), nullptr);
  EXPECT_EQ(FindProcessMainWindow(path, true), main);
}

// /twin makes two windows of the same class and title. Main is the first that EnumWindows reports.
TEST_F(ProcessViewer, OfTwoAlikeWindowsTheFirstInWindowOrderIsMain) {
  std::string path = OwnerCopy(folder_, "Twins");
  Child owner(path, "/class=VkTwins /title=Twin /twin");
  auto windows = WindowsOf(owner.Pid(), "VkTwins");
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(FindProcessMainWindow(path, true), windows.front());
}

// With no window, posting and closing fail, and the program is left running.
TEST_F(ProcessViewer, AProgramWithoutWindowsHasNoMainWindow) {
  std::string path = OwnerCopy(folder_, "NoWindow");
  Child owner(path, "/nowindow");
  ASSERT_TRUE(owner.Running());
  EXPECT_EQ(FindProcessMainWindow(path, true), nullptr);
  EXPECT_FALSE(PostProcessMessage(path, true, WM_NULL, 0, 0));
  EXPECT_FALSE(CloseProcessWindow(path, true, 0));
  EXPECT_TRUE(owner.Running());
}

// The window should be found under a different folder, or under the bare file name, only on
// Windows 8 or later. Before that, the module search compares whole paths and finds nothing.
TEST_F(ProcessViewer, FoldersCountOnlyBeforeWindows8) {
  std::string path = OwnerCopy(folder_, "Foldered");
  const std::string windowClass = OwnClass("VkFoldered");
  Child owner(path, "/class=" + windowClass + " /title=F");
  HWND window = FindWindowA(windowClass.c_str(), "F");
  ASSERT_NE(window, nullptr);
  std::string elsewhere = "C:\\windows\\" + FileNameOf(path);
  EXPECT_EQ(FindProcessMainWindow(elsewhere, true), ExpectWindows8OrLater() ? window : nullptr);
  // By file name alone: only the task list, which compares nothing else, finds it.
  EXPECT_EQ(FindProcessMainWindow(FileNameOf(path), true), ExpectWindows8OrLater() ? window : nullptr);
}

// The 5000 ms wait lets IsProcessRunning be false right after the close returns.
TEST_F(ProcessViewer, CloseEndsTheProgramAndWaitsForIt) {
  std::string path = OwnerCopy(folder_, "Closed");
  Child owner(path, "/title=Close");
  ASSERT_TRUE(IsProcessRunning(path));
  EXPECT_TRUE(CloseProcessWindow(path, true, 5000));
  EXPECT_FALSE(IsProcessRunning(path));
  EXPECT_EQ(owner.ExitCode(5000), 1015255u);  // WM_CLOSE arrived with 15 and 255
}

// /ignoreclose makes the owner survive WM_CLOSE, so only the posted quit can end its loop.
TEST_F(ProcessViewer, QuitEndsTheProgramsMessageLoop) {
  std::string path = OwnerCopy(folder_, "Quit");
  Child owner(path, "/title=Quit /ignoreclose");
  EXPECT_TRUE(QuitProcessWindow(path, true));
  EXPECT_EQ(owner.ExitCode(5000), 15255u);  // WM_QUIT with 15 and 255
}

// The close returns true after its 300 ms wait even though the owner ignored it; then termination
// ends it with exit code 0.
TEST_F(ProcessViewer, TerminateEndsAProgramThatIgnoresClose) {
  std::string path = OwnerCopy(folder_, "Stubborn");
  Child owner(path, "/title=Stubborn /ignoreclose");
  EXPECT_TRUE(CloseProcessWindow(path, true, 300));
  EXPECT_TRUE(owner.Running());
  // Surrounding blanks and quotes around the path are accepted.
  EXPECT_TRUE(IsProcessRunning("  \"" + path + "\"  "));
  EXPECT_TRUE(TerminateProcessByName(path, true));
  EXPECT_EQ(owner.ExitCode(5000), 0u);
  DWORD start = GetTickCount();
  // The process is already gone, so the wait must return well under its 5000 ms limit.
  WaitUntilProcessGone(path, 5000);
  EXPECT_LT(GetTickCount() - start, 2000u);
  // Nothing is left to end, so a second termination reports false.
  EXPECT_FALSE(TerminateProcessByName(path, true));
}

// A zero timeout still waits about a second. The bounds of 950 to 4000 ms leave room for
// scheduling.
TEST_F(ProcessViewer, WaitUntilGoneWithNoTimeWaitsAboutOneSecond) {
  std::string path = OwnerCopy(folder_, "Lasting");
  Child owner(path, "/title=Lasting");
  DWORD start = GetTickCount();
  WaitUntilProcessGone(path, 0);
  DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 950u);
  EXPECT_LT(waited, 4000u);
  EXPECT_TRUE(owner.Running());
}

// /vanish=700 makes the window go by itself while the owner keeps running.
TEST_F(ProcessViewer, WaitWhileWindowExistsReturnsOnceItIsGone) {
  std::string path = OwnerCopy(folder_, "Vanishing");
  const std::string windowClass = OwnClass("VkVanishing");
  Child owner(path, "/class=" + windowClass + " /title=Going /vanish=700");
  ASSERT_NE(FindWindowA(windowClass.c_str(), "Going"), nullptr);
  DWORD start = GetTickCount();
  // Matching needs class and title, so a wrong title returns at once.
  WaitWhileWindowExists(windowClass, "Other title");  // no such window: at once
  EXPECT_LT(GetTickCount() - start, 500u);
  // An empty title waits for any window of the class, so it waits until the vanish.
  WaitWhileWindowExists(windowClass, "");
  EXPECT_GE(GetTickCount() - start, 500u);
  EXPECT_EQ(FindWindowA(windowClass.c_str(), nullptr), nullptr);
  EXPECT_TRUE(owner.Running());
}

// Every call on a program that does not exist gives its default and does not block; the wait
// returns in under a second.
TEST_F(ProcessViewer, AMissingProgramGivesDefaults) {
  const std::string missing = "C:\\nowhere\\vk_no_such_program.exe";
  EXPECT_EQ(FindProcessMainWindow(missing, true), nullptr);
  EXPECT_FALSE(PostProcessMessage(missing, true, WM_NULL, 0, 0));
  EXPECT_FALSE(CloseProcessWindow(missing, true, 1000));
  EXPECT_FALSE(QuitProcessWindow(missing, true));
  EXPECT_FALSE(TerminateProcessByName(missing, true));
  EXPECT_FALSE(IsProcessRunning(missing));
  DWORD start = GetTickCount();
  WaitUntilProcessGone(missing, 5000);
  EXPECT_LT(GetTickCount() - start, 1000u);
}

// For 2.5 s, odd rounds start owners that exit after 20 to 80 ms (round 3: 20 + 3 % 7 * 10 = 50).
// Even rounds start owners whose tool window vanishes after 30 ms.
TEST_F(ProcessViewer, ProgramsAndWindowsThatComeAndGoDoNoHarm) {
  // Short-lived programs and vanishing windows while every search runs over
  // and over: the searches may or may not see them, but must not fail.
  std::string path = OwnerCopy(folder_, "Fleeting");
  std::vector<std::unique_ptr<Child>> children;
  std::vector<HWND> stale;
  DWORD start = GetTickCount();
  for (int round = 0; GetTickCount() - start < 2500; ++round) {
    children.push_back(std::make_unique<Child>(
        path, round % 2 ? "/title=F /life=" + std::to_string(20 + round % 7 * 10) : "/title=F /tool /vanish=30"));
    // Handles are kept so that those of destroyed windows can be queried afterwards.
    for (HWND window : WindowsOf(children.back()->Pid())) stale.push_back(window);
    FindProcessMainWindow(path, true);
    IsProcessRunning(path);
    ProcessNameList(false);
    EnumProcessWindows(true, "*", -1);
  }
  // Clearing terminates any children still running, making their windows stale.
  children.clear();
  for (HWND window : stale) {
    if (!IsWindow(window)) {
      // A destroyed window must give an empty name, not a crash.
      EXPECT_EQ(ExeNameOfWindow(window), "");
    }
  }
  WaitUntilProcessGone(path, 3000);
  EXPECT_FALSE(IsProcessRunning(path));
  EXPECT_EQ(FindProcessMainWindow(path, true), nullptr);
}

}  // namespace
}  // namespace vk
