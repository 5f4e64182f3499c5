/*
 * Tests of how a run-time folder is found from a descriptor list. ResolveRunTimeDir asks a
 * RunTimeLookups object in a fixed order and stops at the first answer, ReadInView chooses which
 * registry views to read, and RegistryDirFrom turns a registry path into a folder. The fake
 * records every call, so the tests check the order and the stopping point as well as the result.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "package/RunTimeDirCore.h"
#include "system/VSUB.h"

namespace vk {
namespace {

// Answers by what is asked, and a record of the look-ups in their order.
class FakeLookups : public RunTimeLookups {
public:
  // Keys are the recorded call texts. A call with no entry answers an empty string, which the
  // resolver takes as nothing found.
  std::map<std::string, std::string> answers;
  std::vector<std::string> calls;

  std::string AppPathDir(const std::string& exeName, int view) override {
    return Ask("app " + exeName + " " + std::to_string(view));
  }
  std::string RegistryDir(const std::string& path, int view) override {
    return Ask("reg " + path + " " + std::to_string(view));
  }
  std::string FindFileOnDrives(const std::string& fileName, int driveType) override {
    return Ask("file " + fileName + " " + std::to_string(driveType));
  }
  std::string FindFolderOnDrives(const std::string& folderName, int driveType) override {
    return Ask("folder " + folderName + " " + std::to_string(driveType));
  }
  // The "hook" marks in the expected calls show that this runs before each file search but not
  // before folder searches.
  void BeforeSearch() override { calls.push_back("hook"); }

private:
  std::string Ask(const std::string& call) {
    calls.push_back(call);
    return answers[call];
  }
};

// Sets each given index on a list that starts as a lone "|", which leaves the empty string free to
// mean an unset descriptor.
std::string Descriptor(std::initializer_list<std::pair<int, const char*>> items) {
  std::string list = "|";
  for (const auto& [index, text] : items) list = SUB::SetItem(list, index, text);
  return list;
}

TEST(RunTimeDirCore, LooksInOrderUntilAFolderIsFound) {
  // Every source is switched on. Items 1, 3, 5, 9 and 13 give the exe, registry path, file, folder
  // and fixed path. Items 20 and 21 give the views of the first two look-ups, which is why their
  // expected calls end in 2 and 3.
  const std::string all = Descriptor({{0, "1"},
                                      {1, "app.exe"},
                                      {2, "1"},
                                      {3, "HKLM\\Soft\\App\\Path"},
                                      {4, "1"},
                                      {5, "app.dll"},
                                      {6, "1"},
                                      {7, "1"},
                                      {8, "1"},
                                      {9, "AppFolder"},
                                      {10, "1"},
                                      {11, "1"},
                                      {12, "1"},
                                      {13, "C:\\Fixed"},
                                      {18, "1"},
                                      {20, "2"},
                                      {21, "3"}});
  struct Case {
    const char* name;
    std::map<std::string, std::string> answers;
    std::string dir;
    // Each row answers one look-up and expects every call up to it. A found application path loses
    // its trailing backslash, a found file gives its folder, and a file in a drive root keeps the
    // root's backslash. File and folder searches try drive type 3 and then 4, and the fixed path
    // wins only when everything else is empty.
    std::vector<std::string> calls;
  } cases[] = {
      {"application path", {{"app app.exe 2", "C:\\App\\"}}, "C:\\App", {"app app.exe 2"}},
      {"registry",
       {{"reg HKLM\\Soft\\App\\Path 3", "C:\\Reg"}},
       "C:\\Reg",
       {"app app.exe 2", "reg HKLM\\Soft\\App\\Path 3"}},
      {"file on a network drive",
       {{"file app.dll 4", "\\\\srv\\share\\lib\\app.dll"}},
       "\\\\srv\\share\\lib",
       {"app app.exe 2", "reg HKLM\\Soft\\App\\Path 3", "hook", "file app.dll 3", "hook", "file app.dll 4"}},
      {"file in a drive's root",
       {{"file app.dll 3", "E:\\app.dll"}},
       "E:\\",
       {"app app.exe 2", "reg HKLM\\Soft\\App\\Path 3", "hook", "file app.dll 3"}},
      {"folder on a fixed drive",
       {{"folder AppFolder 3", "D:\\x\\AppFolder"}},
       "D:\\x\\AppFolder",
       {"app app.exe 2", "reg HKLM\\Soft\\App\\Path 3", "hook", "file app.dll 3", "hook", "file app.dll 4",
        "folder AppFolder 3"}},
      {"fixed path",
       {},
       "C:\\Fixed",
       {"app app.exe 2", "reg HKLM\\Soft\\App\\Path 3", "hook", "file app.dll 3", "hook", "file app.dll 4",
        "folder AppFolder 3", "folder AppFolder 4"}},
  };
  for (const Case& c : cases) {
    FakeLookups lookups;
    lookups.answers = c.answers;
    const RunTimeResolution r = ResolveRunTimeDir(all, lookups);
    EXPECT_EQ(r.dir, c.dir) << c.name;
    EXPECT_EQ(lookups.calls, c.calls) << c.name;
    EXPECT_FALSE(r.tellUser || r.markMissing) << c.name;
  }
}

TEST(RunTimeDirCore, NotFoundNamesWhatWasLookedForFirst) {
  struct Case {
    std::string descriptor;
    const char* name;
    // With nothing found, name is whichever of the registry path, file or folder is switched on
    // first; the application path's exe is passed over. Item 16 set to "1" sets tellUser and item
    // 17 sets markMissing. The empty descriptor must call no look-up at all.
    bool tell, mark;
  } cases[] = {
      {"", "", false, false},  // an unset descriptor: nothing asked, nothing told
      {Descriptor({{4, "1"}, {5, "a.dll"}, {6, "1"}, {8, "1"}, {9, "Dir"}, {16, "1"}}), "a.dll", true, false},
      {Descriptor({{0, "1"}, {1, "a.exe"}, {2, "1"}, {3, "HKCU\\K"}, {8, "1"}, {9, "Dir"}, {17, "1"}}), "HKCU\\K",
       false, true},
      {Descriptor({{8, "1"}, {9, "Dir"}, {16, "1"}, {17, "1"}}), "Dir", true, true},
      {Descriptor({{0, "yes"}, {1, "a.exe"}, {16, "1"}}), "", true, false},  // only "1" turns a flag on
  };
  for (const Case& c : cases) {
    FakeLookups lookups;
    const RunTimeResolution r = ResolveRunTimeDir(c.descriptor, lookups);
    EXPECT_EQ(r.dir, "") << c.descriptor;
    EXPECT_EQ(r.name, c.name) << c.descriptor;
    EXPECT_EQ(r.tellUser, c.tell) << c.descriptor;
    EXPECT_EQ(r.markMissing, c.mark) << c.descriptor;
    if (c.descriptor.empty()) {
      EXPECT_TRUE(lookups.calls.empty());
    }
  }
}

TEST(RunTimeDirCore, RegistryViews) {
  struct Case {
    int view;
    bool defaultIs64;
    std::string value32, value64;
    std::vector<bool> reads;
    // reads lists the views read, in order, with true meaning 64-bit. View 0 reads only the
    // default view, 1 only 32-bit and 2 only 64-bit. View 3 reads 32-bit and moves to 64-bit only
    // when that is empty, and 7 does the same in the row shown.
    const char* expected;
  } cases[] = {
      {0, false, "a", "b", {false}, "a"},   {0, true, "a", "b", {true}, "b"},   {1, true, "a", "b", {false}, "a"},
      {2, false, "a", "b", {true}, "b"},    {3, false, "a", "b", {false}, "a"}, {3, false, "", "b", {false, true}, "b"},
      {7, true, "", "", {false, true}, ""},
  };
  for (const Case& c : cases) {
    std::vector<bool> reads;
    const std::string value = ReadInView(c.view, c.defaultIs64, [&](bool use64) {
      reads.push_back(use64);
      return use64 ? c.value64 : c.value32;
    });
    EXPECT_EQ(value, c.expected) << c.view;
    EXPECT_EQ(reads, c.reads) << c.view;
  }
}

TEST(RunTimeDirCore, RegistryDirTakesTheNamedValueAndAFilesFolder) {
  const std::map<std::string, std::string> registry = {
      {"HKLM\\K|", "C:\\Default"},       {"HKLM\\K\\Empty|", ""},           {"HKLM\\K|Empty", "C:\\Named"},
      {"HKLM\\F|", "C:\\Prog\\app.exe"}, {"HKLM\\G|", "C:\\Gone\\app.exe"},
  };
  // Registry entries are keyed as key, "|", value name, where an empty name stands for the key's
  // default value.
  auto read = [&](std::string_view key, std::string_view name) {
    auto it = registry.find(std::string(key) + "|" + std::string(name));
    return it == registry.end() ? std::string() : it->second;
  };
  auto folderExists = [](const std::string& path) { return path == "C:\\Default" || path == "C:\\Prog"; };
  auto fileExists = [](const std::string& path) { return path == "C:\\Prog\\app.exe"; };
  struct Case {
    const char* path;
    // An empty default makes the path's last part a value name under its parent key. A value
    // naming an existing file gives that file's folder, and one naming neither a file nor a folder
    // comes back as read. A missing key, or a path without a backslash, gives an empty string.
    const char* expected;
  } cases[] = {
      {"HKLM\\K", "C:\\Default"},
      {"HKLM\\K\\Empty", "C:\\Named"},   // empty default: the value named by the last part
      {"HKLM\\F", "C:\\Prog"},           // a file: its folder
      {"HKLM\\G", "C:\\Gone\\app.exe"},  // neither: as read
      {"HKLM\\None", ""},
      {"NoBackslash", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RegistryDirFrom(c.path, read, folderExists, fileExists), c.expected) << c.path;
}

}  // namespace
}  // namespace vk
