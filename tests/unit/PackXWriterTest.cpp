// What the writer writes, the reader reads back; and the writer's own parts.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "PackTestSupport.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "system/UtilsText.h"

namespace vk {
namespace {

using namespace std::string_literals;
using test::TempDir;

// Each byte is the low byte of a Mersenne Twister draw, so one seed always yields the same bytes
// and a failing case reruns exactly; such bytes hardly compress, which the compression cases rely
// on.
std::string RandomBytes(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The tokens cover the empty token, embedded NUL, high bytes, a long run and random bytes. All
// twenty rounds share one seeded generator, so ScrambleToken gets new padding and key each time,
// yet the test repeats run after run.
TEST(PackXWriter, TokensReadBackExactly) {
  const std::string tokens[] = {
      "", "a", "secret-1", "{6F1D2C3B-4A59-4E68-9A7B-8C9DAEBFC0D1}", "\0\x01\x02|*="s, "\xFF\xFE\x80"s,
      std::string(300, 'x'), RandomBytes(1000, 7),
  };
  std::mt19937 random(12345);
  for (const std::string& token : tokens) {
    std::set<std::string> texts;
    for (int round = 0; round < 20; ++round) {
      std::string text = ScrambleToken(token, random);
      texts.insert(text);
      EXPECT_EQ(text.find_first_not_of("bcdefghijkstuvwx"), std::string::npos);  // hex digits + 50
      EXPECT_EQ(DescrambleToken(text), token);
      std::string plain;
      EXPECT_TRUE(TryDescrambleToken(text, plain));
    }
    EXPECT_GT(texts.size(), 1u) << "padding and key are random";
  }
}

// Fixed texts pin the format itself. A change made to scrambling and descrambling alike would
// still pass the round trip, but not these cases.
TEST(PackXWriter, TokensWorkedOutByHand) {
  struct Case {
    const char* text;
    const char* plain;
  } cases[] = {
      // 10 00 01 41 62 10: key 0, lead 0, tail 1, "A", checksum 0x62.
      {"cbbbbcfchdcb", "A"},
      // 10 5A 5B 1B 2A 4A: key 0x10 ^ 0x4A = 0x5A.
      {"cbgsgtctdsfs", "A"},
      // A leading "0x" (shifted by 50) is skipped.
      {"b\xAA" "cbgsgtctdsfs", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescrambleToken(c.text), c.plain) << c.text;
}

// The checking form must refuse each text, while DescrambleToken falls back to a decimal number
// instead of a token.
TEST(PackXWriter, MalformedTokensGiveRandomNumberTexts) {
  std::mt19937 random(99);
  std::string good = ScrambleToken("token", random);
  std::string badSum = good;
  // Swapping the first character between 'b' and 'c' keeps the text in the alphabet and at full
  // length, so only the content check can reject it.
  badSum[0] = badSum[0] == 'b' ? 'c' : 'b';
  // Eight characters are four bytes, too few for a token.
  const std::string malformed[] = {"", "abc", "bbbbbbbb", badSum, "zz" + good.substr(2), good.substr(0, good.size() - 1)};
  for (const std::string& text : malformed) {
    std::string plain;
    EXPECT_FALSE(TryDescrambleToken(text, plain)) << text;
    std::set<std::string> results;
    for (int i = 0; i < 5; ++i) {
      std::string result = DescrambleToken(text);
      // std::stoi must also parse the result, so an empty string fails as well; the largest value
      // allowed is 99998.
      EXPECT_EQ(result.find_first_not_of("0123456789"), std::string::npos) << result;
      EXPECT_LE(std::stoi(result), 99998);
      results.insert(result);
    }
    EXPECT_GT(results.size(), 1u) << "two failures almost never compare equal";
  }
}

// ReadInfoToken splits at bars. The first field is ignored and the second is read as a scrambled
// token. The next two are skipped, and everything after the fourth bar is returned untouched as
// the remainder, bars and markup included.
TEST(PackXWriter, ReadInfoTokenSplitsTokenAndPage) {
  std::mt19937 random(5);
  const std::string token = ScrambleToken("chain-7", random);
  const std::string text = "TOKEN|" + token + "|2|x|<B>New</B> version|ready";
  struct Case {
    const char* what;
    std::string text;
    bool tokenOk;
    std::string remainder;
  } cases[] = {
      {"plain", text, true, "<B>New</B> version|ready"},
      {"scrambled text", ScrambleText(text, true, false), true, "<B>New</B> version|ready"},
      {"nothing after the third field", "|" + token + "|||", true, ""},
      {"fields missing", "|" + token, true, ""},
      {"no bar at all", token, false, ""},
  };
  for (const Case& c : cases) {
    // The scrambled case shows that ReadInfoToken also undoes ScrambleText before it splits.
    InfoToken read = ReadInfoToken(c.text);
    EXPECT_EQ(read.token == "chain-7", c.tokenOk) << c.what;
    EXPECT_EQ(read.remainder, c.remainder) << c.what;
  }
}

// The block opens with byte 2. Each section is byte 1, its name, byte 1, then each key=value
// followed by byte 1, and a closing byte 2. With no sections only the opening byte 2 remains.
TEST(PackXWriter, ListsAndTheirRefusals) {
  std::string block, error;
  ASSERT_TRUE(BuildLanguageBlock({{"English", {{"Charset", "0"}, {"s10", "Downloading File..."}}}, {"German", {}}},
                                 block, error));
  EXPECT_EQ(block, "\x02\x01" "English\x01" "Charset=0\x01" "s10=Downloading File...\x01\x02\x01" "German\x01\x02");
  ASSERT_TRUE(BuildLanguageBlock({}, block, error));
  EXPECT_EQ(block, "\x02");

  // Each refused input is an empty name or key, or puts byte 1, byte 2, '=' in a key, or a NUL
  // where the framing would break. Every one must fail and leave an error message.
  const std::vector<LanguageSection> refused[] = {
      {{"", {}}},
      {{"Eng\x01lish", {}}},
      {{"English", {{"s0", "two\x02parts"}}}},
      {{"English", {{"s=0", "x"}}}},
      {{"English", {{"", "x"}}}},
      {{"English", {{"s0", "nul\0inside"s}}}},
  };
  for (const auto& sections : refused) {
    error.clear();
    EXPECT_FALSE(BuildLanguageBlock(sections, block, error));
    EXPECT_FALSE(error.empty());
  }

  std::string list;
  // After an opening bar, each item is closed by a bar and empty items stay as empty fields; an
  // item holding a bar is refused.
  ASSERT_TRUE(BuildBarList({"http://", ".info", "", "1"}, list, error));
  EXPECT_EQ(list, "|http://|.info||1|");
  EXPECT_FALSE(BuildBarList({"a|b"}, list, error));
}

// The cases cover every mode. Auto keeps the compressed form only for the repetitive text, Store
// never compresses, Zlib compresses even random bytes, and an empty file under Auto is stored.
TEST(PackXWriter, EntriesStoredOrCompressed) {
  const std::string text(5000, 'a');
  const std::string noise = RandomBytes(5000, 3);
  struct Case {
    std::string data;
    Compression compression;
    bool compressed;
  } cases[] = {
      {text, Compression::Auto, true},    {noise, Compression::Auto, false}, {text, Compression::Store, false},
      {noise, Compression::Zlib, true},   {"", Compression::Auto, false},
  };
  for (const Case& c : cases) {
    std::string payload = FileEntryPayload("dir\\f.bin", 123, c.data), entry;
    // Starting the flag at the opposite of the expected value proves that EncodeFileEntry sets it
    // rather than leaving it.
    bool compressed = !c.compressed;
    ASSERT_TRUE(EncodeFileEntry(payload, c.compression, 9, entry, compressed));
    EXPECT_EQ(compressed, c.compressed);
    int32_t n = 0;
    // The first four bytes hold a signed length in host byte order: positive for a compressed
    // body, negative for a stored one, and its magnitude is the body size. For the empty file the
    // stored payload is the 16-byte header, so the length is -16.
    std::memcpy(&n, entry.data(), 4);
    EXPECT_EQ(n > 0, c.compressed);  // the sign says which
    std::string body = entry.substr(4);
    EXPECT_EQ(static_cast<size_t>(n < 0 ? -n : n), body.size());
    EXPECT_EQ(c.compressed ? test::Inflate(body) : body, "|dir\\f.bin|123|"s + '\0' + c.data);
  }
}

// Slots 0 and 1 use 512-byte clusters, and each later slot doubles that, up to 65536 in slot 8.
// Sizes are rounded up to whole clusters and summed, an empty file takes none, and a total past 32
// bits saturates at UINT32_MAX. For {512, 513}, slot 0 gives 512 + 1024 = 1536 and slot 8 gives 2
// × 65536 = 131072.
TEST(PackXWriter, SpaceRequiredRoundsToClusters) {
  struct Case {
    std::vector<uint64_t> sizes;
    uint32_t expected[9];
  } cases[] = {
      {{}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {{1}, {512, 512, 1024, 2048, 4096, 8192, 16384, 32768, 65536}},
      {{512, 513}, {1536, 1536, 2048, 4096, 8192, 16384, 32768, 65536, 131072}},
      {{0xFFFFFFFFull, 1}, {UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX, UINT32_MAX,
                             UINT32_MAX, UINT32_MAX}},
  };
  for (const Case& c : cases) {
    uint32_t space[9];
    ComputeSpaceRequired(c.sizes, space);
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(space[i], c.expected[i]) << "slot " << i;
  }
}

// The whole package: every field the writer takes, read back by the reader.
TEST(PackXWriter, PackageRoundTrip) {
  TempDir dir;
  std::mt19937 random(2024);
  PackageLayout layout;
  std::string error;
  ASSERT_TRUE(BuildLanguageBlock({{"English", {{"s0", "Setup"}, {"s2", ""}}}, {"German", {{"s0", "Installation"}}}},
                                 layout.languageBlock, error));
  UpdateListItems update{"http://updates.example/", "Product.info", "Agent.exe", "update-token", true};
  ASSERT_TRUE(BuildUpdateList(update, random, layout.updateList, error));
  DownloadListItems download{"http://dl.example/", "setup.exe", true, "download-token", "104857600"};
  layout.hasDownloadList = true;
  ASSERT_TRUE(BuildDownloadList(download, random, layout.downloadList, error));
  layout.options = kOptConfirmExtract | kOptSpanCd | kOptShowWindowWhileExtracting | kOptAgentLog;
  layout.webInstaller = layout.confirmDownload = layout.createAgent = layout.isAgent = true;

  const std::vector<test::TestFile> files = {
      {"Engine.exe* /LANG=7", std::string(3000, 'e'), Compression::Zlib, 0x5A8C6B21},
      {"data\\noise.bin", RandomBytes(2000, 1), Compression::Auto, 0x4F210000},
      {"empty.txt", "", Compression::Store, 0x21},
  };
  const std::string image = test::StubImage();
  ASSERT_EQ(test::WritePackage(dir.Path("setup.exe"), image, layout, files), "");

  TGFileInfo info(dir.Path("setup.exe"));
  ASSERT_TRUE(info.HasMagic());
  EXPECT_FALSE(info.Damaged());
  const TPackTrailer& t = info.Trailer;
  EXPECT_EQ(+t.Reserved0, 1);
  EXPECT_EQ(+t.Version, 4);
  EXPECT_EQ(+t.FileCount, 3u);
  // DataOffset must equal the stub image, plus 16 bytes, the three blocks and the manifest for
  // three files, so any change to what precedes the file data shows up here.
  EXPECT_EQ(+t.DataOffset, image.size() + 16 + layout.languageBlock.size() + layout.updateList.size() +
                              layout.downloadList.size() + ManifestSize(3, 0));
  EXPECT_EQ(+t.TrailerSize, kTrailerSize);
  EXPECT_EQ(+t.Checksum, PackageChecksum(dir.Path("setup.exe"), kTrailerSize));
  // At this size the checksum is really computed, so it must differ from the unchecked marker and
  // match PackageChecksum.
  EXPECT_NE(+t.Checksum, kUncheckedChecksum);
  EXPECT_TRUE(info.ConfirmExtract() && info.SpanCd() && info.ShowWindowWhileExtracting() && info.AgentLog());
  EXPECT_FALSE(info.MoreDisks());
  EXPECT_TRUE(info.WebInstaller() && info.ConfirmDownload() && info.CreateAgent() && info.IsAgent());

  EXPECT_EQ(info.LanguageBlock, layout.languageBlock);
  EXPECT_EQ(info.UpdateLocation(), update.location);
  EXPECT_EQ(info.InfoFileName(), "Product.info");
  EXPECT_EQ(info.AgentExeName(), "Agent.exe");
  EXPECT_EQ(info.UpdateToken(true), "update-token");
  EXPECT_TRUE(info.HideSetup());
  EXPECT_EQ(info.DownloadLocation(), download.location);
  EXPECT_EQ(info.DownloadFileName(), "setup.exe");
  EXPECT_TRUE(info.AlwaysDownload());
  EXPECT_EQ(info.DownloadToken(true), "download-token");
  EXPECT_EQ(info.DownloadSize(), "104857600");

  // Files of 3000, 2000 and 0 bytes, plus the agent copy the extractor writes.
  uint64_t agentCopy = t.DataOffset + kTrailerSize;
  uint32_t expected[9];
  // Space covers the three files plus a fourth item the size of DataOffset plus the trailer. It is
  // computed with the same function, so all nine slots must agree.
  ComputeSpaceRequired({3000, 2000, 0, agentCopy}, expected);
  for (int i = 0; i <= 8; ++i) EXPECT_EQ(+t.SpaceRequired[i], expected[i]) << "slot " << i;

  auto entries = test::ReadFileEntries(dir.Path("setup.exe"));
  ASSERT_EQ(entries.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(entries[i].header, "|" + files[i].name + "|" + std::to_string(files[i].dosTime) + "|");
    EXPECT_EQ(entries[i].data, files[i].data);
  }
  EXPECT_TRUE(entries[0].compressed);
  EXPECT_FALSE(entries[1].compressed);  // noise does not shrink
  EXPECT_FALSE(entries[2].compressed);
}

// A signed layout stores the package end in the image. The file is that end rounded up to a
// multiple of 8, followed by trailingBytes unchanged.
TEST(PackXWriter, SignedLayoutPointsAtThePackageEnd) {
  TempDir dir;
  PackageLayout layout;
  layout.signedLayout = true;
  layout.trailingBytes = "certificate table";
  std::string image = test::StubImage(0x401);  // an odd size: the end needs padding
  image.replace(0xF8, 8, "garbage!");
  ASSERT_EQ(test::WritePackage(dir.Path("signed.exe"), image, layout, {{"Engine.exe*", "engine"}}), "");

  std::string bytes = test::ReadBytes(dir.Path("signed.exe"));
  uint64_t end = PackageEndFromImage(bytes);
  ASSERT_GT(end, 0u);
  // For example, an end of 0x1003 rounds to 0x1008, and the 17 bytes of "certificate table"
  // follow, making the file 0x1019 bytes.
  EXPECT_EQ(bytes.size(), (end + 7) / 8 * 8 + layout.trailingBytes.size());
  EXPECT_EQ(bytes.substr(bytes.size() - layout.trailingBytes.size()), layout.trailingBytes);
  TGFileInfo info(dir.Path("signed.exe"));
  ASSERT_TRUE(info.HasMagic());
  EXPECT_EQ(+info.Trailer.Checksum, PackageChecksum(dir.Path("signed.exe"), kTrailerSize));
  EXPECT_EQ(test::ReadFileEntries(dir.Path("signed.exe"))[0].data, "engine");

  // Unsigned, the pointer is cleared whatever the image held there.
  layout.signedLayout = false;
  ASSERT_EQ(test::WritePackage(dir.Path("plain.exe"), image, layout, {}), "");
  EXPECT_EQ(PackageEndFromImage(test::ReadBytes(dir.Path("plain.exe"))), 0u);
  EXPECT_TRUE(TGFileInfo(dir.Path("plain.exe")).HasMagic());

  // A signed layout needs the PE signature where the reader looks for it.
  layout.signedLayout = true;
  EXPECT_NE(test::WritePackage(dir.Path("bad.exe"), test::StubImage(0x400, false), layout, {}), "");
}

// Packages of up to 51200 bytes carry a real checksum; one byte more and the trailer holds
// kUncheckedChecksum. PackageChecksum must agree in both cases, so it applies the same limit.
TEST(PackXWriter, ChecksumOnlyForSmallFiles) {
  TempDir dir;
  PackageLayout layout;
  layout.languageBlock = "\x02\x01" "English\x01\x02";
  layout.updateList = "|http://|.info|.exe||0|";
  // Grow the one stored file until the output is 51200 bytes, then one more.
  ASSERT_EQ(test::WritePackage(dir.Path("probe.exe"), test::StubImage(), layout, {{"f", "", Compression::Store}}), "");
  // A stored file adds exactly its size to the output, so c.size - base bytes of data make the
  // package exactly c.size; if base were 4096, 47104 bytes would reach 51200.
  const size_t base = test::ReadBytes(dir.Path("probe.exe")).size();
  struct Case {
    size_t size;
    bool checked;
  } cases[] = {{51200, true}, {51201, false}};
  for (const Case& c : cases) {
    std::string data = RandomBytes(c.size - base, 11);
    ASSERT_EQ(test::WritePackage(dir.Path("f.exe"), test::StubImage(), layout, {{"f", data, Compression::Store}}), "");
    ASSERT_EQ(test::ReadBytes(dir.Path("f.exe")).size(), c.size);
    TGFileInfo info(dir.Path("f.exe"));
    EXPECT_EQ(info.Trailer.Checksum != kUncheckedChecksum, c.checked) << c.size;
    EXPECT_EQ(+info.Trailer.Checksum, PackageChecksum(dir.Path("f.exe"), kTrailerSize)) << c.size;
  }
  layout.checksum = false;
  ASSERT_EQ(test::WritePackage(dir.Path("off.exe"), test::StubImage(), layout, {}), "");
  EXPECT_EQ(+TGFileInfo(dir.Path("off.exe")).Trailer.Checksum, kUncheckedChecksum);
}

// Two entries under one name count as one 600-byte file. Slot 2 has 1024-byte clusters, so that
// needs 1024 bytes, where two separate 300-byte files would need 2048.
TEST(PackXWriter, PiecesOfOneFileCountOnceForSpace) {
  TempDir dir;
  PackageLayout layout;
  layout.updateList = "|http://|.info|.exe||0|";
  ASSERT_EQ(test::WritePackage(dir.Path("f.exe"), test::StubImage(), layout,
                               {{"big.dat", std::string(300, 'a')}, {"big.dat", std::string(300, 'b')}}),
            "");
  TGFileInfo info(dir.Path("f.exe"));
  EXPECT_EQ(+info.Trailer.FileCount, 2u);                // entries
  EXPECT_EQ(+info.Trailer.SpaceRequired[2], 1024u);      // one file of 600 bytes
}

}  // namespace
}  // namespace vk
