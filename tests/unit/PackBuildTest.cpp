// vorkit-pack build as authors use it: their files are never destroyed, and
// what cannot work on Windows is refused or named before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "PackBuild.h"
#include "PackTestSupport.h"
#include "package/UnPack.h"
#include "system/BinFile.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// A launcher, a files folder and what an earlier build left.
struct Author {
  // Each Author owns a fresh temporary folder holding a launcher image, an engine and a 3000-byte
  // text file under files/.
  TempDir dir;
  Author() {
    fs::create_directories(dir.Root() / "files");
    test::WriteBytes(dir.Path("stub.exe"), test::StubImage());
    test::WriteBytes(dir.Path("files/Engine.exe"), "MZ engine");
    test::WriteBytes(dir.Path("files/readme.txt"), std::string(3000, 'r'));
  }
  std::string Path(const std::string& name) const { return dir.Path(name); }
  // Builds from the author's launcher and files folder into out; when no report is asked for, a
  // local one takes it.
  bool Build(const std::string& out, std::string& error, int64_t diskSize = 0, BuildReport* report = nullptr,
             const PackSettings& settings = PackSettings{}) {
    BuildRequest request{Path("stub.exe"), Path("files"), out};
    request.diskSize = diskSize;
    std::vector<BuiltEntry> built;
    BuildReport own;
    return BuildSetup(request, settings, built, report ? *report : own, error);
  }
  // Only the files an author put there: no work folder is left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Lists the top level only and sorts it, so the comparison does not depend on directory order.
    for (const auto& entry : fs::directory_iterator(dir.Root())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST(PackBuild, AFailedBuildLeavesEveryFileAsItWas) {
  Author a;
  test::WriteBytes(a.Path("Setup.exe"), "an earlier setup");
  std::string error;
  // The launcher alone is larger than a disk: the build fails once it has
  // started writing.
  test::WriteBytes(a.Path("stub.exe"), test::StubImage(2 * kMinDiskSize));
  EXPECT_FALSE(a.Build(a.Path("Setup.exe"), error, kMinDiskSize));
  EXPECT_NE(error.find("cannot hold the first disk"), std::string::npos) << error;
  // The earlier Setup.exe keeps its bytes and nothing new appears beside it, so a failed build
  // neither changes the old output nor leaves a file behind.
  EXPECT_EQ(test::ReadBytes(a.Path("Setup.exe")), "an earlier setup");
  EXPECT_EQ(a.Names(), (std::vector<std::string>{"Setup.exe", "files", "stub.exe"}));

  // A good build replaces it.
  ASSERT_TRUE(a.Build(a.Path("Setup.exe"), error)) << error;
  EXPECT_TRUE(TGFileInfo(a.Path("Setup.exe")).HasMagic());
  EXPECT_EQ(a.Names(), (std::vector<std::string>{"Setup.exe", "files", "stub.exe"}));
}

TEST(PackBuild, RefusesTargetsAndLaunchersThatAreNot) {
  Author a;
  // A folder, a text file that is no image and an empty file, each used below as a wrong output or
  // launcher.
  fs::create_directories(a.dir.Root() / "folder");
  test::WriteBytes(a.Path("text.exe"), "just text, long enough to be read as something else entirely");
  test::WriteBytes(a.Path("empty.exe"), "");
  std::string error;
  // A finished setup, offered later as a launcher, which must be refused because it already
  // carries a package.
  ASSERT_TRUE(a.Build(a.Path("built.exe"), error)) << error;
  const std::string stub = test::ReadBytes(a.Path("stub.exe"));
  struct Case {
    std::string stub, out;
    const char* error;
  } cases[] = {
      {a.Path("stub.exe"), a.Path("stub.exe"), "is the launcher given as --stub"},
      {a.Path("stub.exe"), a.Path("folder"), "is a folder"},
      {a.Path("stub.exe"), a.Path("missing/Setup.exe"), "does not exist"},
      {a.Path("text.exe"), a.Path("o.exe"), "is not a launcher: no Windows executable image"},
      {a.Path("empty.exe"), a.Path("o.exe"), "is not a launcher"},
      {a.Path("built.exe"), a.Path("o.exe"), "already holds a package"},
#ifndef _WIN32
      {a.Path("stub.exe"), "/dev/null", "is not a regular file"},
#endif
  };
  // Each bad request must fail with a message containing its own phrase.
  for (const Case& c : cases) {
    std::vector<BuiltEntry> built;
    BuildReport report;
    EXPECT_FALSE(BuildSetup({c.stub, a.Path("files"), c.out}, PackSettings{}, built, report, error)) << c.out;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.out << ": " << error;
  }
  // None of the refused builds changed the launcher, created o.exe or replaced the folder.
  EXPECT_EQ(test::ReadBytes(a.Path("stub.exe")), stub);
  EXPECT_FALSE(FileExists(a.Path("o.exe")));
  EXPECT_TRUE(fs::is_directory(a.dir.Root() / "folder"));
}

// A setup written into the folder it packs is left out of the walk.
TEST(PackBuild, LeavesTheSetupOutOfItsOwnFiles) {
  Author a;
  // 30000 bytes stored at 20 KiB a disk need at least two disks, all written into files/ itself.
  test::WriteBytes(a.Path("files/big.bin"), std::string(30000, 'b'));
  PackSettings stored;
  stored.compression = Compression::Store;
  std::string error;
  // The second round finds the first round's disks inside files/ and must leave each one out, one
  // per disk it writes, all for the same reason.
  for (int round = 0; round < 2; ++round) {
    BuildReport report;
    ASSERT_TRUE(a.Build(a.Path("files/Setup.exe"), error, 20 * 1024, &report, stored)) << error;
    ASSERT_GE(report.files.size(), 2u);
    // No entry header in the package names Setup.exe, in either round.
    for (const test::ReadEntry& e : test::ReadFileEntries(a.Path("files/Setup.exe")))
      EXPECT_EQ(e.header.find("Setup.exe"), std::string::npos) << e.header;
    if (round == 1) {
      EXPECT_EQ(report.leftOut.size(), report.files.size());
      for (const LeftOut& left : report.leftOut) EXPECT_EQ(left.reason, "the setup being written");
    }
  }
}

// Rebuilding a set with fewer disks removes the later disks of the earlier
// build, and nothing that is not one.
TEST(PackBuild, RemovesStaleDisksOfItsOwnSet) {
  Author a;
  // 60000 stored bytes at 20 KiB a disk give at least four disks.
  test::WriteBytes(a.Path("files/big.bin"), std::string(60000, 'b'));
  PackSettings stored;
  stored.compression = Compression::Store;
  std::string error;
  BuildReport first;
  ASSERT_TRUE(a.Build(a.Path("Setup.exe"), error, 20 * 1024, &first, stored)) << error;
  ASSERT_GE(first.files.size(), 4u);
  const size_t disks = first.files.size();
  // A file named after the set, past a gap and holding no disk data; it must survive the next
  // build.
  test::WriteBytes(a.Path("Setup.exe.0" + std::to_string(disks + 2)), "not a disk");  // after a gap

  fs::remove(a.Path("files/big.bin"));
  BuildReport second;
  // Without big.bin the set fits one file, so disks 2 up to the old count go: disks - 1 of them.
  ASSERT_TRUE(a.Build(a.Path("Setup.exe"), error, 20 * 1024, &second, stored)) << error;
  EXPECT_EQ(second.files.size(), 1u);
  EXPECT_EQ(second.removed.size(), disks - 1);
  for (size_t disk = 2; disk <= disks; ++disk) EXPECT_FALSE(FileExists(DiskFileName(a.Path("Setup.exe"), int(disk))));
  EXPECT_TRUE(FileExists(a.Path("Setup.exe.0" + std::to_string(disks + 2))));

  // A file of the set's name that is not a disk stops the removal.
  ASSERT_TRUE(a.Build(a.Path("Setup.exe"), error, 0, nullptr, stored)) << error;
  // Text placed under the name disk 2 would have, so the next build must report no removals and
  // keep these bytes.
  test::WriteBytes(a.Path("Setup.exe.002"), "notes");
  BuildReport third;
  ASSERT_TRUE(a.Build(a.Path("Setup.exe"), error, 0, &third, stored)) << error;
  EXPECT_TRUE(third.removed.empty());
  EXPECT_EQ(test::ReadBytes(a.Path("Setup.exe.002")), "notes");
}

TEST(PackBuild, WindowsNameKeys) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"A.txt", "a.txt", true},          {"back\\slash", "back/slash", true}, {"t", "t.", true},
      {"dir. /x", "DIR/x", true},        {"\u00C9t\u00E9", "\u00E9T\u00C9", true},
      {"\u0416", "\u0436", true},        {"\u0141", "\u0142", true},          {"a.txt", "b.txt", false},
      {"\u00E9", "e", false},            {".a", "a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(WindowsNameKey(c.a) == WindowsNameKey(c.b), c.same) << c.a << " " << c.b;
  EXPECT_EQ(WindowsNameKey("caf\xE9"), "");
}

#ifndef _WIN32
// Names that only other systems can hold, links and special files: what the
// walk packs, refuses and leaves out.
struct Tree {
  TempDir dir;
  // The folder the walk is given.
  std::string Root() const { return dir.Path("files"); }
  explicit Tree(const std::vector<std::string>& files) {
    fs::create_directories(dir.Root() / "files");
    for (const std::string& name : files) {
      fs::path path = dir.Root() / "files" / name;
      fs::create_directories(path.parent_path());
      // Each file holds its own name as its bytes, so a file read through a link shows which file
      // it came from.
      test::WriteBytes(path.string(), name);
    }
  }
};

TEST(PackBuild, RefusesTwoNamesThatAreOneFileOnWindows) {
  struct Case {
    std::vector<std::string> files;
    const char* error;  // "": packed
  } cases[] = {
      {{"A.txt", "a.txt"}, "A.txt and a.txt are one file on Windows"},
      {{"back\\slash", "back/slash"}, "back/slash and back\\slash are one file on Windows"},
      {{"t", "t."}, "t and t. are one file on Windows"},
      {{"Docs", "docs/x"}, "Docs and docs/x are one file on Windows"},
      {{"\u00C9t\u00E9.txt", "\u00E9t\u00E9.txt"}, "are one file on Windows"},
      {{"Docs/a", "docs/b", "a.txt"}, ""},  // one folder on Windows, two files
  };
  for (const Case& c : cases) {
    Tree tree(c.files);
    std::vector<CollectedFile> files;
    std::vector<LeftOut> leftOut;
    std::string error;
    // An empty expected error means the walk must succeed; find with an empty string is then 0, so
    // the second check passes whatever the error text is. Docs/a and docs/b share one folder on
    // Windows but are different files, so they are allowed.
    EXPECT_EQ(CollectFiles(tree.Root(), CollectOptions{}, files, leftOut, error), !*c.error) << c.files[0];
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(PackBuild, NamesInTheTargetCodePage) {
  Tree tree({"caf\u00E9.txt", "\u00DCber/na\u00EFve.txt"});
  std::vector<CollectedFile> files;
  std::vector<LeftOut> leftOut;
  std::string error;
  ASSERT_TRUE(CollectFiles(tree.Root(), CollectOptions{}, files, leftOut, error)) << error;
  ASSERT_EQ(files.size(), 2u);
  // Names are converted from UTF-8 to the code page, 1252 when none is set, and / becomes \.
  EXPECT_EQ(files[0].name, "caf\xE9.txt");
  EXPECT_EQ(files[1].name, "\xDC" "ber\\na\xEF" "ve.txt");

  Tree polish({"\u0141\u00F3d\u017A.txt"});
  files.clear();
  EXPECT_FALSE(CollectFiles(polish.Root(), CollectOptions{}, files, leftOut, error));
  // A letter the code page lacks fails the whole walk, naming the letter and the file.
  EXPECT_EQ(error, "code page 1252 cannot hold \"\u0141\" of the file name \u0141\u00F3d\u017A.txt (rename it, or set "
                   "CodePage= in the settings)");
  files.clear();
  CollectOptions centralEurope;
  // Code page 1250 holds every letter of this name.
  centralEurope.codePage = 1250;
  ASSERT_TRUE(CollectFiles(polish.Root(), centralEurope, files, leftOut, error)) << error;
  EXPECT_EQ(files[0].name, "\xA3\xF3" "d\x9F.txt");

  // The name's bytes are written as they are, not as UTF-8.
  Tree notUtf8({"caf\xE9.txt"});
  files.clear();
  EXPECT_FALSE(CollectFiles(notUtf8.Root(), CollectOptions{}, files, leftOut, error));
  EXPECT_NE(error.find("not UTF-8"), std::string::npos) << error;
}

TEST(PackBuild, LinksAndSpecialFiles) {
  Tree tree({"real.txt", "sub/inner.txt"});
  const fs::path root = tree.dir.Root() / "files";
  test::WriteBytes(tree.dir.Path("outside.txt"), "from outside");
  fs::create_directories(tree.dir.Root() / "outside-folder");
  test::WriteBytes(tree.dir.Path("outside-folder/o.txt"), "o");
  // Links to a file inside, to a file outside, to a folder outside, to nothing, and one from sub
  // back up to files/ itself, plus a named pipe.
  fs::create_symlink("real.txt", root / "alias.txt");
  fs::create_symlink(tree.dir.Root() / "outside.txt", root / "linked.txt");
  fs::create_symlink(tree.dir.Root() / "outside-folder", root / "folder-link");
  fs::create_symlink("nowhere.txt", root / "broken.txt");
  fs::create_symlink("..", root / "sub" / "up");
  ASSERT_EQ(mkfifo((root / "pipe").c_str(), 0600), 0);

  struct Expected {
    bool follow;
    std::vector<std::string> names;
    std::vector<std::string> leftOut;
  } expected[] = {
      {false,
       {"alias.txt", "linked.txt", "real.txt", "sub\\inner.txt"},
       {"broken.txt", "folder-link", "pipe", "sub/up"}},
      {true,
       {"alias.txt", "folder-link\\o.txt", "linked.txt", "real.txt", "sub\\inner.txt"},
       {"broken.txt", "pipe", "sub/up"}},
  };
  // Without following, file links are packed and folder links left out; with following, the
  // outside folder's file is packed too and only the link to a parent, which would loop, stays
  // out. The broken link and the pipe are left out both times.
  for (const Expected& e : expected) {
    std::vector<CollectedFile> files;
    std::vector<LeftOut> leftOut;
    std::string error;
    CollectOptions options;
    options.followLinks = e.follow;
    ASSERT_TRUE(CollectFiles(tree.Root(), options, files, leftOut, error)) << error;
    std::vector<std::string> names, left;
    for (const CollectedFile& f : files) names.push_back(f.name);
    // Left-out names are shown with /, while packed names are stored with \.
    for (const LeftOut& l : leftOut) left.push_back(l.shown);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(names, e.names);
    EXPECT_EQ(left, e.leftOut);
    for (const CollectedFile& f : files) {
      if (f.name == "alias.txt") {
        EXPECT_EQ(test::ReadBytes(f.path), "real.txt");
      }
    }
    std::map<std::string, std::string> reasons;
    for (const LeftOut& l : leftOut) reasons[l.shown] = l.reason;
    // rfind at position 0 is a starts-with test, so the reason may go on after this prefix.
    EXPECT_EQ(reasons["broken.txt"].rfind("a link that leads nowhere", 0), 0u) << reasons["broken.txt"];
    EXPECT_EQ(reasons["pipe"], "not a regular file");
    EXPECT_EQ(reasons["sub/up"], e.follow ? "a link to a folder that holds it (a loop)"
                                          : "a link to a folder (--follow-links packs what it holds)");
  }
}

// A file that grows while it is packed is an error, as one that shrinks is:
// /proc files report no size and then have bytes.
TEST(PackBuild, AFileThatGrowsIsAnError) {
  TempDir dir;
  // A writer over a fresh stub with the default layout; Begin must succeed before any file is
  // added.
  PackageWriter writer(dir.Path("s.exe"), test::StubImage(), PackageLayout{});
  ASSERT_TRUE(writer.Begin());
  EXPECT_FALSE(writer.AddFileFromPath("stat", 0, "/proc/self/stat", Compression::Store, 6));
  EXPECT_EQ(writer.Error(), "/proc/self/stat grew while it was packed (did it change?)");
}
#endif

}  // namespace
}  // namespace vk
