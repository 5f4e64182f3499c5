// Every layout the packer writes (one file, disk sets, CD sets, files cut
// into entries) is extracted by the extractor to the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "PackTestSupport.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/UnPack.h"
#include "system/BinFile.h"

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Seeded Mersenne Twister bytes: the same seed always gives the same data, and the data barely
// compresses.
std::string Noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// Repeated words from a small table, so the text compresses well, unlike Noise; the seed makes it
// repeatable.
std::string Text(size_t size, unsigned seed) {
  static const char* const kWords[] = {"setup ", "engine ", "file ", "disk ", "package ", "launcher ", "\r\n"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) text += kWords[random() % 7];
  // The last word may run past size, so it is cut to the exact length.
  text.resize(size);
  return text;
}

// The files of every case: text and noise of several sizes, an empty file,
// a subfolder, the engine with its run marker.
const std::vector<test::TestFile>& Files() {
  // Built once and returned by reference, so WriteSet can name each source file by its index. Each
  // file has its own DOS time, so a time restored to the wrong file is caught.
  static const std::vector<test::TestFile> files = {
      {"Engine.exe* /S", Text(20000, 1), Compression::Auto, 0x5A8C6B21},
      {"data\\noise.bin", Noise(150000, 2), Compression::Auto, 0x5A8C6B22},
      {"data\\text.txt", Text(400000, 3), Compression::Auto, 0x5A8C6B23},
      {"empty.txt", "", Compression::Auto, 0x5A8C6B24},
      {"forced.bin", Noise(70000, 4), Compression::Zlib, 0x5A8C6B25},  // zlib makes it larger
      {"stored.txt", Text(60000, 5), Compression::Store, 0x5A8C6B26},
      {"small.txt", "small", Compression::Auto, 0x5A8C6B27},
  };
  return files;
}

// A diskSize of 0 writes one file, and cd adds a separate launcher on the first medium; entrySize,
// when above 0, cuts each file into entries of at most that many bytes.
struct Layout {
  const char* what;
  int64_t diskSize;
  bool cd;
  int64_t entrySize;
  bool signedLayout;
};

class PackSetTest : public ::testing::TestWithParam<Layout> {};

// Writes the files with the layout; the writer reads them from paths.
std::vector<std::string> WriteSet(const TempDir& dir, const Layout& c, const std::string& out) {
  PackageLayout layout;
  layout.updateList = "|http://|.info|agent.exe||0|";
  layout.diskSize = c.diskSize;
  layout.cdSet = c.cd;
  layout.entrySize = c.entrySize;
  layout.signedLayout = c.signedLayout;
  // Bytes after the package, which the trailer lookup and the extractor must step over.
  layout.trailingBytes = std::string(100, 'C');
  layout.createAgent = true;
  // The checks below expect this option on every disk trailer, not only the first.
  layout.options = kOptConfirmExtract;
  PackageWriter writer(out, test::StubImage(0x800), layout);
  EXPECT_TRUE(writer.Begin()) << writer.Error();
  fs::create_directories(dir.Root() / "src");
  for (const test::TestFile& f : Files()) {
    // The index comes from the address inside the static vector, which gives each file a unique
    // source name.
    std::string source = dir.Path("src/" + std::to_string(&f - Files().data()));
    test::WriteBytes(source, f.data);
    EXPECT_TRUE(writer.AddFileFromPath(f.name, f.dosTime, source, f.compression, 6)) << writer.Error();
  }
  EXPECT_TRUE(writer.Finish()) << writer.Error();
  return writer.Files();
}

TEST_P(PackSetTest, ExtractsToTheSameFiles) {
  const Layout& c = GetParam();
  TempDir dir;
  const std::string setup = dir.Path("setup.exe");
  std::vector<std::string> files = WriteSet(dir, c, setup);
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(files.front(), setup);

  // Disk files: named after the first disk, none larger than a disk, all but
  // the last with MoreDisks, continuation disks pointing at their first entry.
  const std::vector<std::string> disks(files.begin() + (c.cd ? 1 : 0), files.end());
  if (c.diskSize > 0) {
    EXPECT_GT(disks.size(), 1u) << "the set should span disks";
    // On a CD the launcher shares the first medium, so both sizes must fit in one disk size.
    int64_t firstMedium = fs::file_size(disks[0]) + (c.cd ? fs::file_size(setup) : 0);
    EXPECT_LE(firstMedium, c.diskSize);
  }
  uint32_t entries = 0;
  for (size_t i = 0; i < disks.size(); ++i) {
    SCOPED_TRACE(disks[i]);
    if (i > 0) {
      // Continuation disks are named from the first disk with a 1-based number, so the second disk
      // is number 2.
      EXPECT_EQ(disks[i], DiskFileName(disks[0], static_cast<int>(i + 1)));
    }
    // A single-file package has no bound, so INT64_MAX keeps the same check valid.
    EXPECT_LE(static_cast<int64_t>(fs::file_size(disks[i])), c.diskSize > 0 ? c.diskSize : INT64_MAX);
    TPackTrailer t{};
    ASSERT_TRUE(LocateTrailer(disks[i], t));
    EXPECT_EQ(+t.Magic, kPackMagic);
    // Only the last disk lacks MoreDisks; SpanCd never appears on a disk file, only on the
    // launcher.
    EXPECT_EQ((t.Options & kOptMoreDisks) != 0, i + 1 < disks.size());
    EXPECT_EQ(t.Options & kOptSpanCd, 0);
    EXPECT_TRUE(t.Options & kOptConfirmExtract);
    if (i > 0) {
      // A continuation disk has no stub image, so its entries start at offset 0.
      EXPECT_EQ(+t.DataOffset, 0u);
      entries += t.FileCount;
    }
  }
  TGFileInfo first(disks[0]);
  // Disk 1's trailer counts the entries of the whole set, so its own entries are counted by
  // reading them and added to the continuation disks' counts.
  entries += static_cast<uint32_t>(test::ReadFileEntries(disks[0]).size());
  EXPECT_EQ(+first.Trailer.FileCount, entries) << "disk 1 counts the entries of the whole set";
  if (c.entrySize > 0 || c.diskSize > 0) {
    // Cutting by entrySize or at a disk boundary splits a file into several entries, so there are
    // more entries than files.
    EXPECT_GT(entries, Files().size()) << "some file should be cut";
  }

  // The launcher on a CD's medium: strings and SpanCd, no file entries.
  if (c.cd) {
    TGFileInfo medium(setup);
    EXPECT_TRUE(medium.SpanCd());
    EXPECT_FALSE(medium.MoreDisks());
    EXPECT_EQ(medium.UpdateList, first.UpdateList);
    EXPECT_EQ(+medium.Trailer.FileCount, +first.Trailer.FileCount);
    EXPECT_EQ(+medium.Trailer.SpaceRequired[4], +first.Trailer.SpaceRequired[4]);
    // The launcher carries the strings and the set-wide counts but no file entries of its own.
    EXPECT_TRUE(test::ReadFileEntries(setup).empty());
  }

  ExtractParams params;
  params.SourceFile = disks[0];
  params.TargetDir = dir.Path("out");
  params.AgentName = "agent.exe";
  // A default host cancels every prompt, so the extraction only completes if all disks are in
  // place.
  ExtractHost host;  // every prompt cancelled: all disks must be there
  ExtractResult result = Extract(params, host);
  EXPECT_TRUE(result.ChecksumOk);
  // The run entry keeps its marker and parameters, as the header stored them.
  EXPECT_EQ(result.RunEntry, "Engine.exe* /S");
  for (const test::TestFile& f : Files()) {
    // Cutting at the marker gives the file name; names without '*' get npos and stay whole.
    std::string name = f.name.substr(0, f.name.find('*'));
    std::replace(name.begin(), name.end(), '\\', '/');
    std::string path = (fs::path(params.TargetDir) / name).string();
    EXPECT_TRUE(test::ReadBytes(path) == f.data) << name;
    EXPECT_EQ(FileDosTime(path), f.dosTime) << name;
  }
  // The agent named in the update list is written to the output and gets the same update list as
  // the first disk.
  TGFileInfo agent(dir.Path("out/agent.exe"));
  EXPECT_TRUE(agent.IsAgent());
  EXPECT_EQ(agent.UpdateList, first.UpdateList);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackSetTest,
                         ::testing::Values(Layout{"one_file", 0, false, 0, false},
                                           Layout{"one_file_signed_cut_entries", 0, false, 30000, true},
                                           Layout{"disk_set", 64 * 1024, false, 0, false},
                                           Layout{"disk_set_cut_entries", 100 * 1024, false, 25000, true},
                                           Layout{"cd_set", 80 * 1024, true, 0, false},
                                           Layout{"cd_set_signed", 120 * 1024, true, 0, true}),
                         [](const auto& layout) { return std::string(layout.param.what); });

// Deflate's worst cases (noise, level 0 stored blocks) and best (zeros) on
// the smallest disks: no disk grows past its size, every file comes back.
TEST(PackSet, ZlibEntriesFitTheirDisks) {
  struct Case {
    const char* what;
    std::string data;
    int level;
  } cases[] = {
      {"noise level 9", Noise(200000, 8), 9}, {"noise level 0", Noise(200000, 9), 0},
      {"text level 1", Text(300000, 10), 1},  {"zeros level 9", std::string(3000000, '\0'), 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PackageLayout layout;
    // The smallest disk size allowed, where a zlib entry that grows past its input has the least
    // room.
    layout.diskSize = kMinDiskSize;
    PackageWriter writer(dir.Path("setup.exe"), test::StubImage(), layout);
    ASSERT_TRUE(writer.Begin());
    ASSERT_TRUE(writer.AddFile("a.bin", 0, c.data, Compression::Zlib, c.level)) << writer.Error();
    // A second, shorter file starts on a disk already partly used by the first.
    ASSERT_TRUE(writer.AddFile("b.bin", 0, c.data.substr(0, 5000), Compression::Zlib, c.level)) << writer.Error();
    ASSERT_TRUE(writer.Finish()) << writer.Error();
    // Each disk must stay within kMinDiskSize, even when level 0 stores the noise uncompressed and
    // the output is larger than the input.
    for (const std::string& file : writer.Files()) EXPECT_LE(fs::file_size(file), uintmax_t{kMinDiskSize}) << file;

    ExtractParams params;
    params.SourceFile = dir.Path("setup.exe");
    params.TargetDir = dir.Path("out");
    ExtractHost host;
    EXPECT_TRUE(Extract(params, host).ChecksumOk);
    EXPECT_TRUE(test::ReadBytes(dir.Path("out/a.bin")) == c.data);
    EXPECT_TRUE(test::ReadBytes(dir.Path("out/b.bin")) == c.data.substr(0, 5000));
  }
}

TEST(PackSet, RefusesDiskSizesTooSmall) {
  TempDir dir;
  struct Case {
    int64_t diskSize;
    bool cd;
    const char* message;
  } cases[] = {
      {kMinDiskSize - 1, false, "below the smallest"},
      {kMinDiskSize, false, "cannot hold the first disk"},  // the image alone is 0x8000 bytes
      {0x8000 + 4096, true, "cannot hold the first disk"},  // the medium's launcher shares the first CD
  };
  for (const Case& c : cases) {
    PackageLayout layout;
    layout.diskSize = c.diskSize;
    layout.cdSet = c.cd;
    PackageWriter writer(dir.Path("setup.exe"), test::StubImage(0x8000), layout);
    EXPECT_FALSE(writer.Begin());
    EXPECT_NE(writer.Error().find(c.message), std::string::npos) << writer.Error();
  }
  // A name so long that its entry header alone fills a disk.
  PackageLayout layout;
  layout.diskSize = kMinDiskSize;
  PackageWriter writer(dir.Path("setup.exe"), test::StubImage(), layout);
  ASSERT_TRUE(writer.Begin()) << writer.Error();
  // A 20000-byte name makes an entry header that cannot fit a disk of kMinDiskSize, so AddFile
  // fails before writing any data.
  EXPECT_FALSE(writer.AddFile(std::string(20000, 'n'), 0, "data", Compression::Store, 6));
  EXPECT_NE(writer.Error().find("too small"), std::string::npos) << writer.Error();
}

// A file the source cannot deliver in full is an error, not a short entry.
TEST(PackSet, ASourceThatEndsEarlyFails) {
  // Returns 'x' bytes until 300000 are given, then 0 for every later read, without reporting an
  // error.
  class Short : public ByteSource {
  public:
    int64_t Read(void* buffer, int64_t count) override {
      int64_t n = std::min<int64_t>(count, left_);
      std::memset(buffer, 'x', static_cast<size_t>(n));
      left_ -= n;
      return n;
    }

  private:
    int64_t left_ = 300000;
  };
  TempDir dir;
  PackageWriter writer(dir.Path("setup.exe"), test::StubImage(), PackageLayout{});
  ASSERT_TRUE(writer.Begin());
  Short source;
  // The writer is promised 400000 bytes but gets 300000, so it must fail instead of writing a
  // shorter entry.
  EXPECT_FALSE(writer.AddFileFrom("f.bin", 0, source, 400000, Compression::Auto, 6));
  EXPECT_NE(writer.Error().find("cannot read the data of f.bin"), std::string::npos) << writer.Error();
}

}  // namespace
}  // namespace vk
