/*
 * Tests how numbered run-time folder slots are resolved. Each slot gets a descriptor built by
 * SUB::SetItem, and RunTimeDir resolves it from an application path, a registry value, a file or
 * folder search, or a fixed path. Observed swaps the error front end and both run-time hooks for
 * counters kept in function-local statics, so tests can check how often each hook fired and what
 * markup reached the error box. Registry keys, temporary folders and environment variables come
 * from scoped helpers and are set before any slot is resolved.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "WinTestSupport.h"
#include "package/Common.h"
#include "package/ErrorFront.h"
#include "package/RunTimeDir.h"
#include "system/VSUB.h"
#include "system/Win64.h"

namespace vk {
namespace {

using test::ScopedEnv;
using test::TempFolder;
using test::TestKey;
using test::TestSubkey;

// A function-local static, so the capture-less hook lambdas can reach it; it outlives each test,
// which is why Observed clears it.
std::vector<std::string>& Shown() {
  static std::vector<std::string> shown;
  return shown;
}
// Index 0 counts the first hook passed to SetRunTimeDirHooks and index 1 the second; nothing
// checks the range, so only 0 and 1 are valid.
int& Hooked(int which) {
  static int counts[2] = {};
  return counts[which];
}

// Counts what reaches the error box and the hooks while it lives.
class Observed {
public:
  Observed() {
    Shown().clear();
    Hooked(0) = Hooked(1) = 0;
    SetErrorFrontEnd([](const std::string& markup) { Shown().push_back(markup); });
    SetRunTimeDirHooks([] { ++Hooked(0); }, [] { ++Hooked(1); });
  }
  ~Observed() {
    // Clears both, so neither the box nor the hooks write into these counters after the guard
    // ends.
    SetErrorFrontEnd(nullptr);
    SetRunTimeDirHooks(nullptr, nullptr);
  }
  Observed(const Observed&) = delete;
  Observed& operator=(const Observed&) = delete;
};

// Starts from "|" and sets each indexed item in turn; for example, {{0, "1"}, {1, exeName}} sets
// item 0 and then item 1.
std::string Descriptor(std::initializer_list<std::pair<int, std::string>> items) {
  std::string list = "|";
  for (const auto& [index, text] : items) list = SUB::SetItem(list, index, text);
  return list;
}

TEST(RunTimeDir, EachKindOfDescriptorAgainstThisPrefix) {
  TempFolder folder("runtime");
  test::MakeFile(folder / "app.exe");
  const std::string exeName = "vk_runtime_" + std::to_string(GetCurrentProcessId()) + ".exe";
  TestKey appPath(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + exeName);
  appPath.Set(nullptr, REG_SZ, "\"" + (folder / "app.exe") + "\"" + '\0');  // quoted, as installers write it
  TestKey product(HKEY_CURRENT_USER, TestSubkey());
  // Only the terminating NUL, so the key's default value is an empty string.
  product.Set(nullptr, REG_SZ, std::string(1, '\0'));
  product.Set("Program", REG_SZ, (folder / "app.exe") + '\0');
  product.Set("Expandable", REG_EXPAND_SZ, std::string("%RTDIR_TEST_FOLDER%") + '\0');
  ScopedEnv env("RTDIR_TEST_FOLDER", folder.Path());
  // A file in the root of C: is found before the search goes down any folder.
  const std::string rootFile = "vk_runtime_" + std::to_string(GetCurrentProcessId()) + ".marker";
  test::MakeFile("C:\\" + rootFile);
  ASSERT_TRUE(appPath.ok() && product.ok());

  struct Case {
    const char* kind;
    std::string descriptor;
    std::string expected;
  } cases[] = {
      {"application path", Descriptor({{0, "1"}, {1, exeName}}), folder.Path()},
      {"registry value named by the last part", Descriptor({{2, "1"}, {3, "HKCU\\" + TestSubkey() + "\\Program"}}),
       folder.Path()},
      {"expandable registry value", Descriptor({{2, "1"}, {3, "HKCU\\" + TestSubkey() + "\\Expandable"}}),
       folder.Path()},
      {"file on a fixed drive", Descriptor({{4, "1"}, {5, rootFile}, {6, "1"}, {18, "1"}}), "C:\\"},
      {"folder by its full path", Descriptor({{8, "1"}, {9, folder.Path()}, {10, "1"}}), folder.Path()},
      {"fixed path", Descriptor({{0, "1"}, {1, "vk_nowhere.exe"}, {12, "1"}, {13, "D:\\Fixed"}}), "D:\\Fixed"},
  };
  Observed observed;
  // Slots 1 to 6 line up with cases 0 to 5; the failure message calls RunTimeDir again, which
  // reads the already resolved slot.
  for (int i = 0; i < 6; ++i) {
    SetRunTimeDirDescriptor(i + 1, cases[i].descriptor);
    EXPECT_TRUE(test::SamePath(RunTimeDir(i + 1), cases[i].expected)) << cases[i].kind << ": " << RunTimeDir(i + 1);
  }
  EXPECT_EQ(Hooked(0), 1);  // before the one search that asked for it
  EXPECT_EQ(Hooked(1), 6);  // after every resolution
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(test::SamePath(ExpandMacros("<RunTimeDir_1>\\app.exe", "\\", true, true, true), folder / "app.exe"));
  DeleteFileA(("C:\\" + rootFile).c_str());
}

TEST(RunTimeDir, RegistryViewThirtyTwoThenSixtyFour) {
  if (!Is64BitWindows()) GTEST_SKIP() << "one registry view on 32-bit Windows";
  TestKey only64(HKEY_LOCAL_MACHINE, TestSubkey(), KEY_WOW64_64KEY);
  TempFolder folder("view");
  only64.Set("Dir", REG_SZ, folder.Path() + '\0');
  const std::string path = "HKLM\\" + TestSubkey() + "\\Dir";
  // The value is written only in the 64-bit view, so views 0 and 1 find nothing, and views 2 and 3
  // return the folder.
  EXPECT_EQ(RegistryDir(path, 0), "");
  EXPECT_EQ(RegistryDir(path, 1), "");
  EXPECT_EQ(RegistryDir(path, 2), folder.Path());
  EXPECT_EQ(RegistryDir(path, 3), folder.Path());
}

TEST(RunTimeDir, NotFoundIsToldOnceAndRemembered) {
  Observed observed;
  SetRunTimeDirDescriptor(7, Descriptor({{0, "1"}, {1, "vk_nowhere.exe"}, {16, "1"}, {17, "1"}}));
  // An empty descriptor resolves to an empty string without showing a box.
  SetRunTimeDirDescriptor(8, "");
  EXPECT_EQ(RunTimeDir(7), "");
  EXPECT_EQ(RunTimeDir(7), "");
  // Both macros expand to nothing, leaving only the separators, and slot 7 shows no second box.
  EXPECT_EQ(ExpandMacros("|<RunTimeDir_7>|<RunTimeDir_8>|", "\\", true, true, true), "|||");
  EXPECT_EQ(Shown(), std::vector<std::string>{"RunTimeDir (vk_nowhere.exe)<P><P>Not Found!"});
  EXPECT_TRUE(RunTimeDirMissing());
  EXPECT_EQ(Hooked(1), 2);  // slots 7 and 8 resolved once each
  // Slot numbers 0 and 9 also yield an empty string.
  EXPECT_EQ(RunTimeDir(0), "");
  EXPECT_EQ(RunTimeDir(9), "");
}

// Searches pump window messages, so a handler may ask for the same slot
// while it is being resolved: it gets no second resolution.
TEST(RunTimeDir, ACallDuringItsOwnResolutionFindsTheSlotTaken) {
  // Static, because the hook lambda captures nothing.
  static std::vector<std::string> inner;
  inner.clear();
  // The first hook runs during slot 6's own search and calls RunTimeDir(6); it gets an empty
  // string while the outer call still reaches the fixed path.
  SetRunTimeDirHooks([] { inner.push_back(RunTimeDir(6)); }, nullptr);
  SetRunTimeDirDescriptor(6, Descriptor({{8, "1"}, {9, "C:\\vk_nowhere_folder"}, {10, "1"}, {19, "1"}, {12, "1"},
                                         {13, "D:\\Fixed"}}));
  EXPECT_EQ(RunTimeDir(6), "D:\\Fixed");
  EXPECT_EQ(inner, std::vector<std::string>{""});
  // No Observed guard is used here, so the hooks are reset by hand.
  SetRunTimeDirHooks(nullptr, nullptr);
}

}  // namespace
}  // namespace vk
