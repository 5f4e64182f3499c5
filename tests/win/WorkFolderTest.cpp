#include <gtest/gtest.h>
#include <windows.h>

#include <stdexcept>

#include "WinTestSupport.h"
#include "system/Files.h"
#include "system/WinOwners.h"

namespace vk {
namespace {

using test::Exists;
using test::MakeFile;
using test::TempFolder;

// A run that ends by returning, by an exception, or keeps its folder; the
// folder holds a read-only file and a subfolder as an engine leaves them.
TEST(WorkFolder, RemovedOnEveryWayOutUnlessKept) {
  enum class End { Return, Throw, Keep };
  for (End end : {End::Return, End::Throw, End::Keep}) {
    SCOPED_TRACE(static_cast<int>(end));
    TempFolder temp("work");
    const std::string path = temp / "SETUP_1";
    auto run = [&] {
      WorkFolder work(path + "\\");
      EXPECT_TRUE(work.Made());
      EXPECT_EQ(work.Path(), path);
      CreateDirectoryA((path + "\\sub").c_str(), nullptr);
      MakeFile(path + "\\sub\\Engine.exe", "x", FILE_ATTRIBUTE_READONLY);
      if (end == End::Keep) work.Keep();
      if (end == End::Throw) throw std::runtime_error("setup failed");
    };
    if (end == End::Throw)
      EXPECT_THROW(run(), std::runtime_error);
    else
      run();
    EXPECT_EQ(Exists(path + "\\sub\\Engine.exe"), end == End::Keep);
    EXPECT_EQ(Exists(path), end == End::Keep);
  }
}

// What stands at the path is not reused: it goes first, parents are made.
// A folder that cannot be emptied is not taken, and then not removed either.
TEST(WorkFolder, MadeAfreshOrNotAtAll) {
  TempFolder temp("work");
  const std::string path = temp / "parent\\SETUP_2";
  CreateDirectoryA((temp / "parent").c_str(), nullptr);
  CreateDirectoryA(path.c_str(), nullptr);
  MakeFile(path + "\\Engine.exe", "planted", FILE_ATTRIBUTE_READONLY);
  {
    WorkFolder work(path);
    EXPECT_TRUE(work.Made());
    EXPECT_FALSE(Exists(path + "\\Engine.exe"));
  }
  EXPECT_FALSE(Exists(path));

  const std::string deep = temp / "a\\b\\SETUP_3";
  { EXPECT_TRUE(WorkFolder(deep).Made()); }
  EXPECT_FALSE(Exists(deep));
  EXPECT_TRUE(Exists(temp / "a\\b"));  // only the work folder is the run's

  CreateDirectoryA(path.c_str(), nullptr);
  MakeFile(path + "\\busy.txt");
  {
    test::LockedFile lock(path + "\\busy.txt");
    ASSERT_TRUE(lock.Held());
    WorkFolder work(path);
    EXPECT_FALSE(work.Made());
  }
  EXPECT_TRUE(Exists(path + "\\busy.txt"));
  for (const char* whole : {"", "C:\\", "\\\\server\\share"}) EXPECT_FALSE(WorkFolder(whole).Made()) << whole;
}

// Two runs that compute the same name: the second never removes the first's
// live folder (the in-use mark stops it) and takes the next name; a mark that
// nobody holds any more is no obstacle.
TEST(WorkFolder, AFolderInUseIsLeftAloneAndTheNextNameTaken) {
  TempFolder temp("work");
  const std::string path = temp / "SETUP_4";
  {
    WorkFolder first(path, WorkFolderName::OrNextFree);
    ASSERT_TRUE(first.Made());
    MakeFile(path + "\\Engine.exe", "running");
    EXPECT_TRUE(FolderMarkedInUse(path));
    {
      WorkFolder second(path, WorkFolderName::OrNextFree);
      EXPECT_EQ(second.Path(), path + "_1");
      EXPECT_TRUE(Exists(path + "\\Engine.exe"));
      // Nor does a run that must have the exact name take the folder.
      EXPECT_FALSE(WorkFolder(path).Made());
      EXPECT_TRUE(Exists(path + "\\Engine.exe"));
    }
    EXPECT_FALSE(Exists(path + "_1"));
    EXPECT_TRUE(Exists(path + "\\Engine.exe"));
  }
  EXPECT_FALSE(Exists(path));

  // Left behind by a run that did not end (its mark file is there, not held).
  CreateDirectoryA(path.c_str(), nullptr);
  MakeFile(path + "\\" + kFolderInUseFile, "");
  MakeFile(path + "\\Engine.exe", "stale");
  EXPECT_FALSE(FolderMarkedInUse(path));
  WorkFolder again(path, WorkFolderName::OrNextFree);
  EXPECT_EQ(again.Path(), path);
  EXPECT_FALSE(Exists(path + "\\Engine.exe"));
}

// A link planted where the work folder goes (a test set-up link, see
// FilesTreeTest.cpp) is removed as a link or makes the folder fail; what it
// points to is never emptied, on making or on removal.
TEST(WorkFolder, APlantedLinkIsNeverFollowed) {
  const std::string link = "C:\\vk_links\\work_link", target = "C:\\vk_links\\work_target";
  const DWORD attributes = GetFileAttributesA(link.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    GTEST_SKIP() << "the link is made by the test set-up (ctest)";
  {
    WorkFolder work(link);
    EXPECT_EQ(work.Made(), GetFileAttributesA(link.c_str()) == FILE_ATTRIBUTE_DIRECTORY);
  }
  EXPECT_TRUE(Exists(target + "\\keep.txt"));
  EXPECT_TRUE(Exists(target + "\\sub\\keep.txt"));
}

}  // namespace
}  // namespace vk
