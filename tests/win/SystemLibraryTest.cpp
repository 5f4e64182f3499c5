// System libraries come from the system folder only, never from the folder
// the program runs in (for the launcher, usually the user's downloads). Each
// case copies the probe program into a folder of its own, beside copies of a
// library that records its own loading under the names of system libraries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "SysProbe.h"
#include "WinTestSupport.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::ProbeReport;
using test::RunProbe;
using test::SamePath;
using test::SystemFolder;

// A library that records each process that loads it in the file named by
// PLANTED_MARKER.
std::string PlantedLibrary() { return test::SiblingExe("vk_planted.dll"); }

// Libraries of the start-up preload, and two that Wine, like Windows, takes
// from the program's folder when a copy is there.
const char* const kPlantedNames[] = {"USP10.dll", "MSLS31.dll", "RICHED32.DLL", "dwmapi.dll", "userenv.dll"};

bool InSystemFolder(const std::string& path) {
  std::string folder = SystemFolder() + "\\";
  return path.size() > folder.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, path.c_str(),
                                                       static_cast<int>(folder.size()), folder.c_str(),
                                                       static_cast<int>(folder.size())) == CSTR_EQUAL;
}

class PlantedLibraries : public ::testing::Test {
protected:
  PlantedLibraries() : marker_("PLANTED_MARKER", folder_ / "planted.txt") {
    fs::copy_file(test::ProbeProgram(), probe_);
    for (const char* name : kPlantedNames) fs::copy_file(PlantedLibrary(), folder_ / name);
  }
  std::string Planted() const { return test::ReadWholeFile(folder_ / "planted.txt"); }

  test::TempFolder folder_{"planted"};
  std::string probe_ = folder_ / "setup.exe";
  test::ScopedEnv marker_;
};

// Shows that the fixture sees the fault: the default search takes the copy
// beside the program.
TEST_F(PlantedLibraries, DefaultSearchWouldTakeThePlantedCopy) {
  ProbeReport r = RunProbe(probe_, "load plain dwmapi.dll");
  EXPECT_TRUE(SamePath(r["module"], folder_ / "dwmapi.dll")) << r["module"];
  EXPECT_NE(Planted().find("dwmapi.dll"), std::string::npos);
}

TEST_F(PlantedLibraries, EveryWayOfLoadingTakesTheSystemCopy) {
  for (const char* how : {"system", "flag", "path"}) {
    for (const char* name : {"dwmapi.dll", "userenv.dll", "MSLS31.dll"}) {
      ProbeReport r = RunProbe(probe_, std::string("load ") + how + " " + name);
      EXPECT_TRUE(InSystemFolder(r["module"])) << how << " " << name << ": " << r["module"];
    }
  }
  EXPECT_EQ(Planted(), "");
}

// The launcher restricts the whole process's search first thing at start-up:
// after that even a plain load by name, as system libraries make on our
// behalf, takes the system's copy.
TEST_F(PlantedLibraries, RestrictedSearchTakesTheSystemCopyForEveryLoad) {
  for (const char* name : {"dwmapi.dll", "userenv.dll"}) {
    ProbeReport r = RunProbe(probe_, std::string("load restricted ") + name);
    EXPECT_EQ(r["restricted"], "default search");
    EXPECT_TRUE(InSystemFolder(r["module"])) << name << ": " << r["module"];
  }
  EXPECT_EQ(Planted(), "");
}

TEST_F(PlantedLibraries, StartUpPreloadTakesTheSystemCopies) {
  ProbeReport r = RunProbe(probe_, "loaded");
  for (const char* name : {"shell32.dll", "USP10.dll", "MSLS31.dll", "RICHED32.DLL"}) {
    EXPECT_TRUE(InSystemFolder(r[name])) << name << ": " << r[name];
  }
  // A later load by name, even through the default search, gets the
  // preloaded system copy.
  r = RunProbe(probe_, "load plain MSLS31.dll");
  EXPECT_TRUE(InSystemFolder(r["module"])) << r["module"];
  EXPECT_EQ(Planted(), "");
}

TEST_F(PlantedLibraries, LoadFunctionFindsTheRealFunction) {
  ProbeReport r = RunProbe(probe_, "function dwmapi.dll DwmIsCompositionEnabled");
  EXPECT_TRUE(InSystemFolder(r["module"])) << r["module"];
  EXPECT_EQ(Planted(), "");
}

TEST(SystemLibrary, LoadFunctionLooksUpByName) {
  FARPROC tick = GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetTickCount");
  EXPECT_EQ(LoadFunction("kernel32.dll", "GetTickCount"), tick);
  EXPECT_NE(LoadFunction("RICHED32.DLL", "DllGetVersion"), nullptr);
  EXPECT_EQ(LoadFunction("kernel32.dll", "NoSuchFunction"), nullptr);
  EXPECT_EQ(LoadFunction("kernel32.dll", ""), nullptr);
  EXPECT_EQ(LoadFunction("no-such-library.dll", "GetTickCount"), nullptr);
}

TEST(SystemLibrary, RefusesNamesThatAreNotBareFileNames) {
  std::string system = SystemFolder();
  const std::string names[] = {
      "",
      system + "\\kernel32.dll",  // a path, even the right one, is not a name
      "..\\kernel32.dll",
      "sub/kernel32.dll",
      "C:kernel32.dll",
      "kernel32.dll:stream",
      std::string("kernel32.dll\0x", 14),
      std::string(300, 'k') + ".dll",  // longer than the system's buffers
  };
  for (const std::string& name : names) {
    EXPECT_EQ(LoadSystemLibrary(name), nullptr) << name;
    EXPECT_EQ(LoadFunction(name, "GetTickCount"), nullptr) << name;
    EXPECT_EQ(SystemLibraryPath(name), "") << name;
  }
}

TEST(SystemLibrary, PathIsInTheSystemFolder) {
  EXPECT_EQ(SystemLibraryPath("kernel32.dll"), SystemFolder() + "\\kernel32.dll");
}

}  // namespace
}  // namespace vk
