#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "system/FilesCore.h"

namespace vk {
namespace {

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

TEST(FreshFolder, ClearsTheNameAndCreatesNewElseTakesTheNextName) {
  EXPECT_EQ(OtherFolderName("C:\\Temp\\SETUP_29637", 0), "C:\\Temp\\SETUP_29637");
  EXPECT_EQ(OtherFolderName("C:\\Temp\\SETUP_29637", 2), "C:\\Temp\\SETUP_29637_2");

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

  FakeFolders exactly;  // one name only
  exactly.standing = exactly.stuck = {"T\\S"};
  EXPECT_EQ(MakeFreshFolder("T\\S", exactly, 1), "");
}

}  // namespace
}  // namespace vk
