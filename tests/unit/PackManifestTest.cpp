// The manifest: every byte of a setup checked before its engine could run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "PackList.h"
#include "PackTestSupport.h"
#include "UnitTestSupport.h"
#include "package/PackFormatEntry.h"
#include "package/PackManifest.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/UnPack.h"
#include "system/Sha256.h"

namespace fs = std::filesystem;
using namespace vk;

namespace {

// Both implementations (libcrypto natively, CNG under Wine) give the standard
// digests, however the bytes arrive, and start over after Final.
TEST(Sha256, StandardDigestsInPieces) {
  TSha256 hash;
  ASSERT_TRUE(hash.Ok());
  EXPECT_EQ(DigestHex(hash.Final()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  hash.Update("a", 1);
  hash.Update("bc", 2);
  EXPECT_EQ(DigestHex(hash.Final()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  std::string million(1000000, 'a');
  hash.Update(million.data(), million.size());
  EXPECT_EQ(DigestHex(hash.Final()), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_TRUE(hash.Ok());
}

std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A set of three or more disks: a stored entry, a zlib entry of random bytes
// (deflate keeps them in stored blocks, so one changed byte keeps the size),
// the engine, and a large stored file that runs on over the further disks.
std::vector<std::string> BuildSet(const std::string& path, const std::string& zData, const std::string& big,
                                  bool manifest = true) {
  PackageLayout layout;
  layout.diskSize = 32 * 1024;
  layout.manifest = manifest;
  layout.checksum = false;  // small disks are summed: the damage is to reach the manifest
  layout.updateList = "|http://|.info|.exe||0|";
  std::vector<test::TestFile> files = {
      {"s.bin", std::string(6000, 's'), Compression::Store},
      {"z.bin", zData, Compression::Zlib},
      {"Engine.exe*", std::string(3000, 'e'), Compression::Zlib},
      {"big.bin", big, Compression::Store},
  };
  PackageWriter writer(path, test::StubImage(), layout);
  EXPECT_TRUE(writer.Begin());
  for (const test::TestFile& f : files)
    EXPECT_TRUE(writer.AddFile(f.name, f.dosTime, f.data, f.compression, 9)) << writer.Error();
  EXPECT_TRUE(writer.Finish()) << writer.Error();
  return writer.Files();
}

// Where the n-th file entry of a first disk lies: offset and size with its
// length word.
std::pair<size_t, size_t> EntryAt(const std::string& path, int n) {
  std::string bytes = test::ReadBytes(path);
  size_t pos = TGFileInfo(path).Trailer.DataOffset;
  for (;; --n) {
    unsigned char word[4];
    std::memcpy(word, bytes.data() + pos, 4);
    size_t size = 4 + static_cast<size_t>(DecodeEntryLength(word).size);
    if (n == 0) return {pos, size};
    pos += size;
  }
}

void FlipByte(const std::string& path, size_t offset) {
  std::string bytes = test::ReadBytes(path);
  bytes[offset] ^= 0x20;
  test::WriteBytes(path, bytes);
}

class ScriptedHost : public ExtractHost {
public:
  std::vector<std::string> prompts, notOfSet;
  std::function<bool()> onPrompt = [] { return false; };
  bool AskOkCancel(const std::string&, const std::string& text, int, const std::string&) override {
    prompts.push_back(text);
    return onPrompt();
  }
  void NotOfThisSet(int, const std::string& path) override { notOfSet.push_back(path); }
};

struct Outcome {
  std::string error;  // the damaged package's reason, "" when none
  ExtractResult result;
};
Outcome ExtractSet(const std::string& first, const std::string& target, ScriptedHost& host) {
  ExtractParams params;
  params.SourceFile = first;
  params.TargetDir = target;
  Outcome outcome;
  try {
    outcome.result = Extract(params, host);
  } catch (const EZLibError& e) {
    outcome.error = ReadErrorText(e);
  }
  return outcome;
}

TEST(PackManifest, EveryChangeIsRefusedWithItsMessage) {
  test::TempDir dir;
  const std::string zData = RandomBytes(6000, 7), big = RandomBytes(60000, 8);
  fs::create_directories(dir.Path("good"));
  const std::vector<std::string> good = BuildSet(dir.Path("good/setup.exe"), zData, big);
  ASSERT_GE(good.size(), 3u);
  // The same set built again (a stale disk), another set, and a second build
  // whose z.bin differs in one byte.
  for (const char* folder : {"old", "other", "b"}) fs::create_directories(dir.Path(folder));
  const std::vector<std::string> old = BuildSet(dir.Path("old/setup.exe"), zData, big);
  const std::vector<std::string> other = BuildSet(dir.Path("other/setup.exe"), zData, RandomBytes(60000, 9));
  std::string changedZ = zData;
  changedZ[3000] ^= 1;
  const std::vector<std::string> b = BuildSet(dir.Path("b/setup.exe"), changedZ, big);

  auto copyOver = [](const std::string& from) {
    // By its bytes: the MinGW copy_file does not overwrite.
    return [from](const std::string& to) { test::WriteBytes(to, test::ReadBytes(from)); };
  };
  struct Case {
    const char* what;
    std::function<void(const std::string& disk1, const std::string& disk2)> change;
    std::string message;
    bool asksAgain = false;  // a disk of another set: prompted for, not damage
  } cases[] = {
      {"a flipped byte in a stored entry",
       [](const std::string& d1, const std::string&) { FlipByte(d1, EntryAt(d1, 0).first + 100); },
       "the entry of s.bin does not match the manifest"},
      {"another valid zlib stream in a compressed entry",
       [&](const std::string& d1, const std::string&) {
         auto [offset, size] = EntryAt(d1, 1);
         ASSERT_EQ(EntryAt(b[0], 1), std::make_pair(offset, size));
         test::Patch(d1, offset, test::ReadBytes(b[0]).substr(offset, size));
       },
       "the entry of z.bin does not match the manifest"},
      {"a changed update list",
       // A byte of "http" in the update list.
       [](const std::string& d1, const std::string&) { FlipByte(d1, test::StubImage().size() + 12); },
       "the string entries do not match the manifest"},
      {"a flipped byte in a later disk",
       [](const std::string&, const std::string& d2) { FlipByte(d2, 500); }, "does not match the manifest"},
      {"a disk copied from the next", [&](const std::string&, const std::string& d2) { copyOver(good[2])(d2); },
       "disk 2 (", false},
      {"a disk of another set", [&](const std::string&, const std::string& d2) { copyOver(other[1])(d2); },
       std::string(kNotOfThisSetup), true},
      {"a stale disk", [&](const std::string&, const std::string& d2) { copyOver(old[1])(d2); },
       std::string(kNotOfThisSetup), true},
      {"a crafted disk naming another run entry",
       [&](const std::string&, const std::string& d2) {
         TPackTrailer genuine{};
         ASSERT_TRUE(LocateTrailer(d2, genuine));
         std::string entry;
         bool compressed = false;
         ASSERT_TRUE(EncodeFileEntry(FileEntryPayload("Evil.exe*", 0, "MZ"), Compression::Store, 9, entry, compressed));
         PackDiskWriter crafted;
         ASSERT_TRUE(crafted.Create(d2, "") && crafted.WriteEntry(entry));
         TPackTrailer trailer = genuine;
         ASSERT_TRUE(crafted.Finish(trailer, true, false, ""));
       },
       "disk 2 ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string folder = dir.Path("case" + std::to_string(&c - cases));
    fs::create_directories(folder);
    std::vector<std::string> disks;
    for (const std::string& file : good) {
      disks.push_back(folder + "/" + fs::path(file).filename().string());
      fs::copy_file(file, disks.back());
    }
    c.change(disks[0], disks[1]);

    ScriptedHost host;
    Outcome outcome = ExtractSet(disks[0], folder + "/out", host);
    EXPECT_EQ(outcome.result.RunEntry, "");  // no engine to start
    if (c.asksAgain) {
      EXPECT_EQ(outcome.error, "");
      ASSERT_EQ(host.prompts.size(), 1u);
      EXPECT_NE(host.prompts[0].find(disks[1] + " " + c.message), std::string::npos) << host.prompts[0];
      EXPECT_EQ(host.notOfSet, std::vector<std::string>{disks[1]});
    } else {
      EXPECT_NE(outcome.error.find(c.message), std::string::npos) << outcome.error;
      EXPECT_TRUE(host.prompts.empty());
    }
    // verify and list find the same.
    PackageListing listing(disks[0]);
    std::string error;
    ASSERT_TRUE(ReadListing(listing, error)) << error;
    EXPECT_NE(ManifestText(listing).find(c.message), std::string::npos) << ManifestText(listing);
    EXPECT_NE(ListingProblem(listing), "");
  }
}

// Asked for again, the right disk lets the extraction go on to the end.
TEST(PackManifest, TheRightDiskAfterAForeignOneIsTaken) {
  test::TempDir dir;
  const std::string zData = RandomBytes(6000, 7), big = RandomBytes(60000, 8);
  fs::create_directories(dir.Path("old"));
  const std::vector<std::string> set = BuildSet(dir.Path("setup.exe"), zData, big);
  const std::vector<std::string> old = BuildSet(dir.Path("old/setup.exe"), zData, big);
  const std::string genuine = test::ReadBytes(set[1]);
  test::WriteBytes(set[1], test::ReadBytes(old[1]));

  ScriptedHost host;
  host.onPrompt = [&] {
    test::WriteBytes(set[1], genuine);
    return true;
  };
  Outcome outcome = ExtractSet(set[0], dir.Path("out"), host);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(host.prompts.size(), 1u);
  EXPECT_EQ(outcome.result.RunEntry, "Engine.exe*");
  EXPECT_EQ(test::ReadBytes(dir.Path("out/big.bin")), big);
}

// A setup built without a manifest extracts as it always did; a signed one
// (end pointer, certificate after the package) holds.
TEST(PackManifest, UncheckedAndSignedSetups) {
  test::TempDir dir;
  fs::create_directories(dir.Path("plain"));
  const std::vector<std::string> plain = BuildSet(dir.Path("plain/setup.exe"), "zz", RandomBytes(60000, 8), false);
  EXPECT_EQ(+TGFileInfo(plain[0]).Trailer.Version, 2);
  ScriptedHost host;
  Outcome outcome = ExtractSet(plain[0], dir.Path("plain-out"), host);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.result.RunEntry, "Engine.exe*");
  PackageListing unchecked(plain[0]);
  std::string error;
  ASSERT_TRUE(ReadListing(unchecked, error)) << error;
  EXPECT_FALSE(unchecked.manifest);
  EXPECT_EQ(ListingProblem(unchecked), "");

  PackageLayout layout;
  layout.signedLayout = true;
  layout.trailingBytes = RandomBytes(1024, 3);
  ASSERT_EQ(test::WritePackage(dir.Path("signed.exe"), test::StubImage(), layout,
                               {{"Engine.exe*", RandomBytes(70000, 4), Compression::Auto}}),
            "");
  PackageListing listing(dir.Path("signed.exe"));
  ASSERT_TRUE(ReadListing(listing, error)) << error;
  EXPECT_TRUE(listing.manifest);
  EXPECT_EQ(ListingProblem(listing), "");
  EXPECT_EQ(ManifestText(listing).rfind("holds", 0), 0u) << ManifestText(listing);
  outcome = ExtractSet(dir.Path("signed.exe"), dir.Path("signed-out"), host);
  EXPECT_EQ(outcome.error, "");
  EXPECT_EQ(outcome.result.RunEntry, "Engine.exe*");
}

}  // namespace
