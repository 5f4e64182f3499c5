// The package reader against hand-laid bytes: where it finds the trailer, what
// it reads, and what it refuses.
#include <gtest/gtest.h>

#include <string>

#include "PackTestSupport.h"
#include "package/PackX.h"
#include "package/SLangId.h"

namespace vk {
namespace {

using namespace std::string_literals;
using test::Le32;
using test::RawPackage;
using test::TempDir;

// A file counts as PE only with "MZ" at offset 0 and "PE" at exactly 0x100. A file of 0x101 bytes
// holds just one byte of the signature, and a missing file also gives false.
TEST(PackX, PeTestLooksAtOffset0x100Only) {
  TempDir dir;
  std::string peElsewhere = test::StubImage(0x400, false);
  peElsewhere.replace(0x80, 2, "PE");
  std::string noMz = test::StubImage();
  noMz[0] = 'X';
  struct Case {
    const char* what;
    std::string bytes;
    bool pe;
  } cases[] = {
      {"MZ and PE at 0x100", test::StubImage(), true},
      {"PE at 0x80", peElsewhere, false},
      {"no MZ", noMz, false},
      {"ends inside the signature", test::StubImage().substr(0, 0x101), false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.Path("f"), c.bytes);
    EXPECT_EQ(IsPeImage(dir.Path("f")), c.pe) << c.what;
  }
  EXPECT_FALSE(IsPeImage(dir.Path("missing")));
}

// plain leaves the words at 0xF8/0xFC zero, so the trailer is read at the physical end.
// signedLayout stores the package end there and follows it with 6 zero bytes and a certificate.
TEST(PackX, FindsTheTrailerAtTheEndOrThroughTheEndPointer) {
  TempDir dir;
  const std::string certificate = "\x10\x00\x00\x00\x00\x02\x02\x00" "certificate-bytes"s;
  RawPackage plain;
  RawPackage signedLayout;
  signedLayout.endPointer = true;
  signedLayout.after = "\0\0\0\0\0\0"s + certificate;
  // This pointer (0x200) lies inside the image, so reading the trailer only works if the pointer
  // is ignored.
  RawPackage notPe;  // the pointer bytes of a non-PE file are not read
  notPe.image = test::StubImage(0x400, false);
  notPe.image.replace(0xFC, 4, Le32(0x200));
  RawPackage continuation;  // a later disk: entries from byte 0
  continuation.image.clear();
  RawPackage notPeWithTail = notPe;
  // Without PE the pointer is not used, so the trailer is looked for at the physical end, where
  // the certificate sits; no trailer is found.
  notPeWithTail.after = certificate;
  struct Case {
    const char* what;
    RawPackage package;
    bool found;
  } cases[] = {
      {"pointer 0, ends at the physical end", plain, true},
      {"pointer set, certificate after", signedLayout, true},
      {"not PE, pointer bytes ignored", notPe, true},
      {"continuation disk", continuation, true},
      {"not PE with bytes after the package", notPeWithTail, false},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.Path("f"), c.package.Bytes());
    TGFileInfo info(dir.Path("f"));
    ASSERT_EQ(info.HasMagic(), c.found) << c.what;
    if (!c.found) continue;
    EXPECT_EQ(info.LanguageBlock, c.package.strings[0]) << c.what;
    EXPECT_EQ(info.UpdateList, c.package.strings[1]) << c.what;
    // DataOffset is where the file entries begin: the image size, plus two 4-byte length words,
    // plus the two string lengths.
    EXPECT_EQ(+info.Trailer.DataOffset, c.package.image.size() + 8 + c.package.strings[0].size() +
                                           c.package.strings[1].size())
        << c.what;
    EXPECT_EQ(+info.Trailer.TrailerSize, kTrailerSize) << c.what;
  }
}

// The word at 0xF8 becomes the high 32 bits and the word at 0xFC the low 32 bits, so 1 and
// 0x004F9422 give 0x1004F9422. An image of 0xFF bytes cannot hold the words and gives 0.
TEST(PackX, PackageEndComesFromTheImageWords) {
  std::string image = test::StubImage();
  image.replace(0xF8, 4, Le32(1));
  image.replace(0xFC, 4, Le32(0x004F9422));
  EXPECT_EQ(PackageEndFromImage(image), 0x1004F9422ull);  // high word first
  EXPECT_EQ(PackageEndFromImage(image.substr(0, 0xFF)), 0u);
}

// A stored version 0 is read as 2. Only version 3 reads the third string; its items give the file
// name "setup.exe", always-download "1" and size "5242880".
TEST(PackX, VersionDecidesTheDownloadList) {
  TempDir dir;
  const std::string downloadList = "|http://host/|setup.exe|1|token|5242880|";
  struct Case {
    uint8_t storedVersion;
    uint8_t readVersion;
    bool hasDownloadList;
  } cases[] = {{0, 2, false}, {2, 2, false}, {3, 3, true}};
  for (const Case& c : cases) {
    RawPackage raw;
    raw.version = c.storedVersion;
    raw.strings.push_back(downloadList);
    test::WriteBytes(dir.Path("f"), raw.Bytes());
    TGFileInfo info(dir.Path("f"));
    ASSERT_TRUE(info.HasMagic());
    EXPECT_EQ(+info.Trailer.Version, c.readVersion);
    EXPECT_EQ(info.DownloadList, c.hasDownloadList ? downloadList : "");
    EXPECT_EQ(info.AlwaysDownload(), c.hasDownloadList);
    EXPECT_EQ(info.DownloadFileName(), c.hasDownloadList ? "setup.exe" : "");
    EXPECT_EQ(info.DownloadSize(), c.hasDownloadList ? "5242880" : "");
    // Version 2 leaves the third string where the file entries begin.
    size_t stringBytes = 8 + raw.strings[0].size() + raw.strings[1].size() + (c.hasDownloadList ? 4 + downloadList.size() : 0);
    // With version 2 the third string is left unread, so DataOffset points at its length word.
    EXPECT_EQ(+info.Trailer.DataOffset, raw.image.size() + stringBytes);
  }
}

// The stored trailer size is the last 4-byte word of the file.
TEST(PackX, StoredTrailerSizeOtherThan74) {
  TempDir dir;
  RawPackage raw;
  std::string bytes = raw.Bytes();
  std::string trailer = bytes.substr(bytes.size() - kTrailerSize);
  std::string body = bytes.substr(0, bytes.size() - kTrailerSize);

  // 80 bytes stored: 70 are read from E - 80, and 74 is recorded.
  std::string longer = body + trailer.substr(0, 70) + "extra!" + Le32(80);
  // Here the 80 bytes are 70 trailer bytes, the six bytes "extra!" and the size word.
  test::WriteBytes(dir.Path("long"), longer);
  TGFileInfo info(dir.Path("long"));
  EXPECT_TRUE(info.HasMagic());
  EXPECT_EQ(+info.Trailer.TrailerSize, kTrailerSize);
  EXPECT_EQ(info.UpdateList, raw.strings[1]);

  // 20 bytes stored: the first 16 are read, the later fields stay zero.
  TPackTrailer t = test::BasicTrailer(static_cast<uint32_t>(raw.image.size()));
  // A nonzero value here shows that a zero read back comes from these bytes lying beyond the 16
  // that were read.
  t.SpaceRequired[0] = 777;
  std::string shortTrailer = test::TrailerBytes(t).substr(0, 16) + Le32(20);
  test::WriteBytes(dir.Path("short"), body + shortTrailer);
  TPackTrailer read{};
  ASSERT_TRUE(LocateTrailer(dir.Path("short"), read));
  EXPECT_EQ(+read.Magic, kPackMagic);
  EXPECT_EQ(+read.SpaceRequired[0], 0u);
  // LocateTrailer returns the stored size unchanged (20), while TGFileInfo records 74 in the
  // longer case above.
  EXPECT_EQ(+read.TrailerSize, 20);
}

// Damaged and foreign files: the reader never reads outside the package and
// leaves the strings empty.
TEST(PackX, DamagedPackagesGiveEmptyStrings) {
  TempDir dir;
  RawPackage raw;
  const std::string good = raw.Bytes();
  const size_t trailerAt = good.size() - kTrailerSize;
  const size_t firstLength = raw.image.size();
  // withWord overwrites one little-endian word in a copy of good.
  auto withWord = [&](size_t at, uint32_t v) { return std::string(good).replace(at, 4, Le32(v)); };
  std::string pointerPastEnd = good;
  // The stub is PE, so this end pointer is honoured, and pointing one byte past the file hides the
  // trailer.
  pointerPastEnd.replace(0xFC, 4, Le32(static_cast<uint32_t>(good.size() + 1)));
  struct Case {
    const char* what;
    std::string bytes;
    bool magic;  // the trailer itself is still found
  } cases[] = {
      {"negative string length", withWord(firstLength, 0xFFFFFFF0), true},
      {"string runs into the trailer", withWord(firstLength, static_cast<uint32_t>(trailerAt - firstLength - 3)), true},
      {"huge string length", withWord(firstLength, 0x7FFFFFFF), true},
      {"DataOffset past the end", withWord(trailerAt + 4, 0xFFFFFF00), true},
      {"DataOffset inside the trailer", withWord(trailerAt + 4, static_cast<uint32_t>(trailerAt + 2)), true},
      {"TrailerSize 0", withWord(good.size() - 4, 0), false},
      {"TrailerSize negative", withWord(good.size() - 4, 0xFFFFFFB6), false},
      {"TrailerSize larger than the file", withWord(good.size() - 4, static_cast<uint32_t>(good.size() + 1)), false},
      {"end pointer past the end", pointerPastEnd, false},
      {"truncated in the strings", good.substr(0, firstLength + 10), false},
      {"tiny", "MZ\x4A", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.Path("f"), c.bytes);
    TGFileInfo info(dir.Path("f"));
    EXPECT_EQ(info.HasMagic(), c.magic) << c.what;
    // Damaged() matches HasMagic() in every case: a file is reported damaged only when its trailer
    // was found but its strings or offsets were not valid.
    EXPECT_EQ(info.Damaged(), c.magic) << c.what;
    EXPECT_EQ(info.LanguageBlock, "") << c.what;
    EXPECT_EQ(info.UpdateList, "") << c.what;
    EXPECT_EQ(info.DownloadList, "") << c.what;
  }
  // A missing file leaves the trailer zeroed, so Magic, Version and the agent flag all read as
  // empty.
  TGFileInfo missing(dir.Path("missing"));
  EXPECT_EQ(+missing.Trailer.Magic, 0u);
  EXPECT_EQ(+missing.Trailer.Version, 0);
  EXPECT_FALSE(missing.IsAgent());
}

// Small files whose sums can be worked out by hand.
TEST(PackX, ChecksumSumsWordsBeforeTheTrailer) {
  TempDir dir;
  // The words are distinct powers of two, so each expected sum shows exactly which words were
  // added.
  const std::string words = Le32(1) + Le32(2) + Le32(4) + Le32(8);
  std::string peWithPointer = test::StubImage(0x400) + std::string(4096, '\0');
  peWithPointer.replace(0x80, 4, Le32(0x1000));  // the DOS header is left out
  peWithPointer.replace(0x200, 4, Le32(16));
  peWithPointer.replace(0x204, 4, Le32(32));
  peWithPointer.replace(0x208, 4, Le32(64));
  // The file is 0x400 + 4096 bytes; summing starts at offset 512 and adds 16 and 32, while 64
  // would bring R down to 4.
  peWithPointer.replace(0xFC, 4, Le32(512 + 16 + 70));  // R = pointer - 70 - 512 = 16
  struct Case {
    const char* what;
    std::string bytes;
    int32_t trailerSize;
    uint32_t sum;
  } cases[] = {
      // R = 16 - 0: words 1 and 2 leave R at 12 and 8; word 4 leaves 4, no longer above 4.
      {"no trailer", words, 0, 1 + 2},
      {"4-byte trailer", words, 4, 1},
      {"R stays above 4: every word and a constant per block", words, -8, 1 + 2 + 4 + 8 + 1234},
      {"a trailing part word is not read", words + "\x7F\x7F", -20, 1 + 2 + 4 + 8 + 1234},
      {"one constant after a full block", std::string(5000, '\0'), 0, 1234},
      {"the empty read after a full block is a block", std::string(4096, '\0'), -100, 1234 + 1234},
      {"pointer set: from offset 512, up to the pointer", peWithPointer, 70, 16 + 32},
  };
  for (const Case& c : cases) {
    test::WriteBytes(dir.Path("f"), c.bytes);
    // R starts as the file size minus trailerSize, so a negative trailerSize lets words past the
    // end count: 16 - (-8) = 24 covers all four words.
    EXPECT_EQ(PackageChecksum(dir.Path("f"), c.trailerSize), c.sum) << c.what;
  }
}

// The file is 51200 bytes of 0x01. Raising the byte at offset 100 from 1 to 2 lifts the low byte
// of one little-endian word, so the sum rises by exactly 1. One byte more makes the file too large
// to be summed.
TEST(PackX, ChecksumSkipsFilesAbove51200Bytes) {
  TempDir dir;
  std::string bytes(51200, '\x01');
  test::WriteBytes(dir.Path("f"), bytes);
  uint32_t computed = PackageChecksum(dir.Path("f"), kTrailerSize);
  EXPECT_NE(computed, kUncheckedChecksum);
  bytes[100] = '\x02';
  test::WriteBytes(dir.Path("f"), bytes);
  EXPECT_EQ(PackageChecksum(dir.Path("f"), kTrailerSize), computed + 1);
  test::WriteBytes(dir.Path("f"), bytes + "x");
  EXPECT_EQ(PackageChecksum(dir.Path("f"), kTrailerSize), kUncheckedChecksum);
}

// Slot i holds 1000 * (i + 1), so each result names its slot. Clusters under 512, including 0 and
// -1, use slot 0; each doubling from 512 moves up one slot (4095 stays in slot 3), and 65536 or
// more uses slot 8.
TEST(PackX, SpaceRequiredByClusterSize) {
  TGFileInfo info("");
  for (int i = 0; i <= 8; ++i) info.Trailer.SpaceRequired[i] = 1000u * (i + 1);
  struct Case {
    int64_t cluster;
    int slot;
  } cases[] = {{0, 0},    {-1, 0},    {256, 0},   {511, 0},    {512, 1},     {1024, 2},
               {4095, 3}, {4096, 4},  {8192, 5},  {65535, 7},  {65536, 8},   {131072, 8}};
  for (const Case& c : cases)
    EXPECT_EQ(info.SpaceRequiredForClusterSize(c.cluster), 1000.0 * (c.slot + 1)) << c.cluster;

  TempDir dir;
  // GetSpaceRequired must give the same value as ClusterSize for the path fed into
  // SpaceRequiredForClusterSize.
  EXPECT_EQ(info.GetSpaceRequired(dir.Path("")), info.SpaceRequiredForClusterSize(ClusterSize(dir.Path(""))));
}

// InfoFileName drops any drive or folder part. InfoCopyName keeps the name up to its first '.' and
// adds ".original", so Product.v2.info gives Product.original and an empty name gives ".original".
TEST(PackX, UpdateListItems) {
  struct Case {
    std::string infoFile;
    std::string fileName;
    std::string copyName;
  } cases[] = {
      {".info", ".info", ".original"},
      {"Product.info", "Product.info", "Product.original"},
      {"Product.v2.info", "Product.v2.info", "Product.original"},
      {"C:\\Updates\\Product.info", "Product.info", "Product.original"},
      {"D:Product.info", "Product.info", "Product.original"},
      {"", "", ".original"},
  };
  for (const Case& c : cases) {
    TGFileInfo info("");
    info.UpdateList = "|http://h/|" + c.infoFile + "|Agent.exe|tok|1|";
    EXPECT_EQ(info.InfoFileName(), c.fileName) << c.infoFile;
    EXPECT_EQ(info.InfoCopyName(), c.copyName) << c.infoFile;
    EXPECT_EQ(info.UpdateLocation(), "http://h/");
    EXPECT_EQ(info.AgentExeName(), "Agent.exe");
    EXPECT_EQ(info.UpdateToken(false), "tok");
    EXPECT_TRUE(info.HideSetup());
  }
  TGFileInfo info("");
  info.UpdateList = "|http://|.info|.exe|tok| 1|";
  EXPECT_FALSE(info.HideSetup());  // an exact "1" only
}

// ---------------------------------------------------------------------------
// Language strings

class PackXLanguage : public ::testing::Test {
protected:
  // The chosen language section is process-wide, so it is reset and a fixed locale is set before
  // each test; otherwise the host's language or an earlier test would decide lookups.
  void SetUp() override {
    ResetLanguageSection();
    SetSystemLocale(0x0409);
  }
  // The section and locale are cleared again so tests that run later start without a cached
  // choice.
  void TearDown() override {
    ResetLanguageSection();
    SetSystemLocale(0);
  }
  // The reader is given an empty path and then its language block, so lookups run without any
  // package file.
  static TGFileInfo Reader(std::string block) {
    TGFileInfo info("");
    info.LanguageBlock = std::move(block);
    return info;
  }
};

// Keys are compared whole and without regard to case, and spaces before '=' are ignored. s10 is
// not s1, and an empty s2 returns "" rather than the default.
TEST_F(PackXLanguage, KeysMatchAnyCaseAndSpacesBeforeTheEquals) {
  TGFileInfo info = Reader("\x02\x01" "English\x01" "s2=\x01" "S3=upper\x01" "s4   =spaced\x01" "s10=ten\x01\x02");
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {
      {"s2", ""},           // present and empty: not the default
      {"s3", "upper"},      {"S4", "spaced"},
      {"s1", "default"},    // s10 is another key
      {"s5", "default"},
  };
  for (const Case& c : cases) EXPECT_EQ(info.GetString(c.key, "default"), c.expected) << c.key;
}

// A section is chosen by the system language, else English, else the only section if there is just
// one; otherwise the default is used. Names are trimmed and compared without regard to case, but
// must match fully.
TEST_F(PackXLanguage, SectionChoice) {
  struct Case {
    const char* what;
    unsigned locale;
    std::string block;
    const char* s0;
  } cases[] = {
      {"system language first", 0x0407, "\x02\x01" "English\x01s0=en\x01\x02\x01" "German\x01s0=de\x01\x02", "de"},
      {"names trimmed, any case", 0x0407, "\x02\x01" "English\x01s0=en\x01\x02\x01  german \x01s0=de\x01\x02", "de"},
      {"English when the system language is missing", 0x0407,
       "\x02\x01" "Martian\x01s0=mars\x01\x02\x01" "English\x01s0=en\x01\x02", "en"},
      {"a single section whatever its name", 0x0409, "\x02\x01" "Klingon\x01s0=kl\x01\x02", "kl"},
      {"two sections, neither wanted", 0x0409, "\x02\x01" "Klingon\x01s0=kl\x01\x02\x01" "Martian\x01s0=mars\x01\x02",
       "default"},
      {"Chinese is not CHINESE(SIMPLIFIED)", 0x0804,
       "\x02\x01" "CHINESE(SIMPLIFIED)\x01s0=zh-s\x01\x02\x01" "Chinese\x01s0=zh\x01\x02", "zh"},
      {"locale 0 reads as English", 0, "\x02\x01" "German\x01s0=de\x01\x02\x01" "English\x01s0=en\x01\x02", "en"},
      {"an unknown language falls back to English", 0x0420,
       "\x02\x01" "\x01s0=unnamed\x01\x02\x01" "English\x01s0=en\x01\x02", "en"},
  };
  for (const Case& c : cases) {
    // The reset is needed because the first lookup fixes the section for the process.
    ResetLanguageSection();
    SetSystemLocale(c.locale);
    EXPECT_EQ(Reader(c.block).GetString("s0", "default"), c.s0) << c.what;
  }
}

// The missing file's empty block fixes "*" (no section) on the first lookup, so even a good reader
// returns the default until the reset. After the reset, English is fixed and a different reader's
// contents are ignored.
TEST_F(PackXLanguage, TheFirstLookupFixesTheSectionForTheProcess) {
  TempDir dir;
  TGFileInfo foreign(dir.Path("missing"));
  EXPECT_EQ(foreign.GetString("s0", "default"), "default");
  TGFileInfo good = Reader("\x02\x01" "English\x01s0=en\x01\x02");
  EXPECT_EQ(good.GetString("s0", "default"), "default");  // "*" is kept

  ResetLanguageSection();
  EXPECT_EQ(good.GetString("s0", "default"), "en");
  EXPECT_EQ(Reader("\x02\x01" "English\x01s0=other\x01\x02").GetString("s0", "default"), "en");
}

// With no entries, charset 0, font size 8 and Tahoma are used; a FontSize that is not a number
// also falls back to 8. The reset between the two readers clears the cached section.
TEST_F(PackXLanguage, FontAndCharsetEntries) {
  TGFileInfo defaults = Reader("\x02\x01" "English\x01\x02");
  EXPECT_EQ(defaults.GetCharset(), 0);
  EXPECT_EQ(defaults.GetFontSize(), 8);
  EXPECT_EQ(defaults.GetFontName(), "Tahoma");
  ResetLanguageSection();
  TGFileInfo set = Reader("\x02\x01" "English\x01" "Charset=177\x01" "FontSize=big\x01" "FontName=Arial\x01\x02");
  EXPECT_EQ(set.GetCharset(), 177);
  EXPECT_EQ(set.GetFontSize(), 8);  // not a number
  EXPECT_EQ(set.GetFontName(), "Arial");
}

// The wanted name is trimmed and its case ignored. The section text comes back with the 0x01 bytes
// around it, and "*" is returned when no section matches or the block is empty.
TEST_F(PackXLanguage, FindLanguageSection) {
  TGFileInfo two = Reader("\x02\x01" "English\x01s0=en\x01\x02\x01" "German\x01s0=de\x01\x02");
  EXPECT_EQ(two.FindLanguageSection(" GERMAN "), "\x01" "German\x01s0=de\x01");
  EXPECT_EQ(two.FindLanguageSection("French"), "*");
  EXPECT_EQ(Reader("").FindLanguageSection("English"), "*");
}

}  // namespace
}  // namespace vk
