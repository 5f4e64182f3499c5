// vorkit-pack extract and the build options of disk sets: sets built by the
// packer come back as the same files; every failure is named and exits 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "PackBuild.h"
#include "PackExtract.h"
#include "PackList.h"
#include "PackTestSupport.h"
#include "system/BinFile.h"

#ifdef VK_PACK_EXE
#include <sys/wait.h>
#endif

namespace vk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

TEST(PackExtract, ByteSizes) {
  struct Case {
    const char* text;
    int64_t bytes;  // 0: refused
  } cases[] = {
      {"4096", 4096},          {"64K", 65536},   {"64kib", 65536},    {"650M", 650ll << 20},
      {"4G", 4ll << 30},       {"2MB", 2 << 20}, {"12b", 12},         {"", 0},
      {"0", 0},                {"M", 0},         {"1.5M", 0},         {"-5", 0},
      {"10T", 0},              {"99999999999999999999", 0},           {"9999999999999G", 0},
  };
  for (const Case& c : cases) {
    // Starts at -1 and is compared only on success, so nothing is asserted about it after a
    // refusal.
    int64_t bytes = -1;
    EXPECT_EQ(ParseByteSize(c.text, bytes), c.bytes != 0) << c.text;
    if (c.bytes != 0) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

TEST(PackExtract, ProgressLineAndPlainText) {
  // Arguments are bytes done, total, disk number and bar width: 1 of 2 MiB fills 5 of 10 cells;
  // disk 1 is not shown while disk 3 is, and a zero total shows a full bar at 100%.
  EXPECT_EQ(ProgressLine(0, 2 << 20, 1, 10), "[----------]   0%  0.0/2.0 MiB");
  EXPECT_EQ(ProgressLine(1 << 20, 2 << 20, 3, 10), "[#####-----]  50%  1.0/2.0 MiB  disk 3");
  EXPECT_EQ(ProgressLine(5, 0, 1, 4), "[####] 100%  0.0/0.0 MiB");
  // <P> becomes a newline and <T> a tab, <b> and </B> vanish whatever their case, and a <b with no
  // closing > is left as text.
  EXPECT_EQ(PlainText("C:\\x<P><P>Unable to save!<P>  Size: <T>5 <b>Bytes</B> a<b"),
            "C:\\x\n\nUnable to save!\n  Size: \t5 Bytes a<b");
}

// A folder of files as an author has them: text, noise, an empty file, a
// subfolder and the engine.
struct Source {
  TempDir dir;
  Source() {
    // A fixed seed makes the noise and text identical in every run; random noise barely compresses
    // while the repeated text compresses well.
    std::mt19937 random(5);
    std::string noise(200000, '\0'), text;
    for (char& c : noise) c = static_cast<char>(random());
    while (text.size() < 300000) text += "line " + std::to_string(random() % 1000) + "\n";
    fs::create_directories(dir.Root() / "files" / "sub");
    test::WriteBytes(dir.Path("files/Engine.exe"), "MZ engine");
    test::WriteBytes(dir.Path("files/sub/noise.bin"), noise);
    test::WriteBytes(dir.Path("files/text.txt"), text);
    test::WriteBytes(dir.Path("files/empty.txt"), "");
    test::WriteBytes(dir.Path("stub.exe"), test::StubImage());
  }

  // Runs extract; out and err as written.
  struct Result {
    int code;
    std::string out, err;
  };
  Result Extract(const std::string& package, const std::string& to) {
    ExtractRequest request;
    request.package = package;
    request.targetDir = to;
    request.progress = ExtractRequest::ProgressBar::Never;
    // Progress is off so err holds only messages; both streams go to files that are read back
    // after closing.
    std::FILE* out = std::fopen(dir.Path("out.txt").c_str(), "w+b");
    std::FILE* err = std::fopen(dir.Path("err.txt").c_str(), "w+b");
    int code = RunExtract(request, out, err);
    std::fclose(out);
    std::fclose(err);
    return {code, test::ReadBytes(dir.Path("out.txt")), test::ReadBytes(dir.Path("err.txt"))};
  }

  // Every source file, including the empty one and the one in sub/, must come back with the same
  // bytes and the same DOS time.
  void ExpectSameFiles(const std::string& folder) {
    for (const char* name : {"Engine.exe", "sub/noise.bin", "text.txt", "empty.txt"}) {
      EXPECT_TRUE(test::ReadBytes(dir.Path(std::string("files/") + name)) ==
                  test::ReadBytes((fs::path(folder) / name).string()))
          << name;
      EXPECT_EQ(FileDosTime(dir.Path(std::string("files/") + name)), FileDosTime((fs::path(folder) / name).string()))
          << name;
    }
  }
};

TEST(PackExtract, EveryLayoutComesBack) {
  struct Case {
    const char* what;
    int64_t diskSize;
    bool cd;
    int64_t entrySize;
    const char* start;  // the file given to extract
  } cases[] = {
      {"one file", 0, false, 0, "setup.exe"},
      {"disk set", 96 * 1024, false, 0, "setup.exe"},
      {"CD set from its launcher", 96 * 1024, true, 64 * 1024, "setup.exe"},
      {"CD set from its first disk", 96 * 1024, true, 0, "setup.exe.001"},
  };
  // Each layout gets its own Source so earlier outputs cannot interfere. A disk size of 0 builds
  // one file and any other builds a set, as checked below; the CD cases start extraction from the
  // launcher or from disk 001.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Source src;
    std::vector<BuiltEntry> built;
    std::vector<std::string> files;
    std::string error;
    BuildRequest request{src.dir.Path("stub.exe"), src.dir.Path("files"), src.dir.Path("setup.exe")};
    request.diskSize = c.diskSize;
    request.cdSet = c.cd;
    request.entrySize = c.entrySize;
    PackSettings settings;
    settings.level = 6;
    ASSERT_TRUE(BuildSetup(request, settings, built, files, error)) << error;
    EXPECT_EQ(files.size() > 1, c.diskSize > 0);

    Source::Result run = src.Extract(src.dir.Path(c.start), src.dir.Path("out"));
    EXPECT_EQ(run.code, 0) << run.err;
    // The listing names the entry to run; the text after the name is matched as printed.
    EXPECT_NE(run.out.find("run entry: Engine.exe*"), std::string::npos) << run.out;
    src.ExpectSameFiles(src.dir.Path("out"));
  }
}

TEST(PackExtract, FailuresAreNamedAndExitOne) {
  Source src;
  std::vector<BuiltEntry> built;
  std::string error;
  PackSettings fast;
  fast.level = 6;
  BuildRequest request{src.dir.Path("stub.exe"), src.dir.Path("files"), src.dir.Path("set.exe")};
  request.diskSize = 96 * 1024;
  ASSERT_TRUE(BuildSetup(request, fast, built, error)) << error;
  // Disk 3 is moved aside so the set is incomplete.
  fs::rename(src.dir.Path("set.exe.003"), src.dir.Path("kept.003"));
  request.outPath = src.dir.Path("cd.exe");
  request.cdSet = true;
  // The same files as a CD set; then its first disk is removed, leaving the launcher alone.
  ASSERT_TRUE(BuildSetup(request, fast, built, error)) << error;
  fs::remove(src.dir.Path("cd.exe.001"));

  // One file whose text entry is corrupt, one whose length runs past the
  // end, one with a name that would leave the folder.
  PackageLayout unchecked;  // so that the damage reaches the extractor
  unchecked.checksum = false;
  PackageWriter writer(src.dir.Path("bad.exe"), test::StubImage(), unchecked);
  ASSERT_TRUE(writer.Begin());
  ASSERT_TRUE(writer.AddFile("a.txt", 0, std::string(5000, 'a'), Compression::Zlib, 6));
  ASSERT_TRUE(writer.Finish());
  std::string bad = test::ReadBytes(src.dir.Path("bad.exe"));
  std::string corrupt = bad, pastEnd = bad;
  size_t entry = writer.Trailer().DataOffset + 8;  // after the two empty string entries
  // Two bytes a little way into the first file entry are flipped, inside its zlib data as the
  // expected message shows.
  corrupt[entry + 14] ^= 0x5A;
  corrupt[entry + 15] ^= 0x5A;
  // The entry's first four bytes become a length near 2^31, far beyond the file.
  pastEnd.replace(entry, 4, test::Le32(0x7FFFFFF0));
  test::WriteBytes(src.dir.Path("corrupt.exe"), corrupt);
  test::WriteBytes(src.dir.Path("pastend.exe"), pastEnd);
  PackageWriter unsafe(src.dir.Path("unsafe.exe"), test::StubImage(), PackageLayout{});
  ASSERT_TRUE(unsafe.Begin());
  // Two names climb out of the target folder; good.txt must still be extracted.
  ASSERT_TRUE(unsafe.AddFile("..\\evil.txt", 0, "x", Compression::Auto, 6));
  ASSERT_TRUE(unsafe.AddFile("sub\\..\\..\\evil.txt", 0, "y", Compression::Auto, 6));
  ASSERT_TRUE(unsafe.AddFile("good.txt", 0, "z", Compression::Auto, 6));
  ASSERT_TRUE(unsafe.Finish());
  PackageWriter summed(src.dir.Path("sum.exe"), test::StubImage(), PackageLayout{});
  ASSERT_TRUE(summed.Begin() && summed.AddFile("a.txt", 0, "a", Compression::Auto, 6) && summed.Finish());
  // Bytes at 0x200 are overwritten after the writer stored its checksum.
  test::Patch(src.dir.Path("sum.exe"), 0x200, "changed");
  fs::create_directories(src.dir.Root() / "full");
  // A folder that already holds a file cannot be the target.
  test::WriteBytes(src.dir.Path("full/x"), "x");

  struct Case {
    const char* what;
    std::string package, to;
    std::vector<std::string> messages;
  } cases[] = {
      {"missing disk", "set.exe", "o1", {"disk 3 of the set is missing: " + src.dir.Path("set.exe.003"), "incomplete"}},
      {"corrupt data", "corrupt.exe", "o2", {"corrupt compressed data (zlib: "}},
      {"length past the end", "pastend.exe", "o3", {"extraction stopped: damaged package"}},
      {"unsafe names", "unsafe.exe", "o4",
       {"Unable to save Extracted File!", "The file name is refused: ", "cannot write ",
        "2 file(s) could not be written"}},
      {"not empty", "set.exe", "full", {"is not an empty folder"}},
      {"missing package", "none.exe", "o5", {"cannot open"}},
      {"not a package", "stub.exe", "o6", {"is not a package"}},
      {"bad checksum", "sum.exe", "o7", {"fails its checksum"}},
      {"CD launcher alone", "cd.exe", "o8", {"its first disk " + src.dir.Path("cd.exe.001") + " is missing"}},
  };
  // Every case must exit 1 and write each of its message parts to err.
  for (const Case& c : cases) {
    Source::Result run = src.Extract(src.dir.Path(c.package), src.dir.Path(c.to));
    EXPECT_EQ(run.code, 1) << c.what;
    for (const std::string& message : c.messages)
      EXPECT_NE(run.err.find(message), std::string::npos) << c.what << ": " << run.err;
  }
  // Neither climbing name reached the folder above o4.
  EXPECT_FALSE(fs::exists(src.dir.Path("evil.txt")));
  EXPECT_EQ(test::ReadBytes(src.dir.Path("o4/good.txt")), "z");
}

// One reader: what the lister calls damaged, the extractor refuses too, and
// both exit 1 on it; a good package passes both.
TEST(PackExtract, ListAndExtractAgreeOnDamage) {
  Source src;
  // Prefixes a payload with the negation of its size as a 32-bit value, the form each hand-made
  // entry here takes.
  auto stored = [](const std::string& payload) { return test::Le32(static_cast<uint32_t>(-static_cast<int32_t>(payload.size()))) + payload; };
  const std::string good = stored(FileEntryPayload("a.txt", 0, "aaa")) + stored(FileEntryPayload("b.txt", 0, "bb"));
  // A package laid out by hand, then a trailer field changed.
  auto package = [&](const std::string& entries, size_t field = 0, uint32_t value = 0, size_t size = 0,
                     std::string language = "") {
    test::RawPackage raw;
    raw.fileEntries = entries;
    if (!language.empty()) raw.strings[0] = language;
    std::string bytes = raw.Bytes();
    if (size > 0) bytes.replace(bytes.size() - kTrailerSize + field, size, test::Le32(value).substr(0, size));
    return bytes;
  };
  const uint32_t image = static_cast<uint32_t>(test::StubImage().size());
  // Offset of the first file entry: the stub, then the two string entries, each a 4-byte length
  // and its text. Pointing DataOffset here makes the reader take the file entry's negative length
  // as a string length.
  const uint32_t firstFile = image + 4 + static_cast<uint32_t>(test::RawPackage().strings[0].size()) + 4 +
                             static_cast<uint32_t>(test::RawPackage().strings[1].size());
  // Where the trailer starts; a DataOffset equal to it is refused.
  const size_t trailerAt = package(good).size() - kTrailerSize;
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;  // "" for a good package
  } cases[] = {
      {"intact", package(good), ""},
      {"a header past the limit",
       package(good + stored("|" + std::string(40000, 'n') + "|0|" + std::string(1, '\0') + "data")),
       "an entry header longer than the limit"},
      {"a header without its end", package(good + stored("|c.txt|0|")), "an entry header without its end"},
      {"an entry without a header", package(stored("") + good), "an entry without a header"},
      {"Version 4", package(good, offsetof(TPackTrailer, Version), 4, 1), "unknown Version 4"},
      {"Version 255", package(good, offsetof(TPackTrailer, Version), 255, 1), "unknown Version 255"},
      {"DataOffset into the entries", package(good, offsetof(TPackTrailer, DataOffset), firstFile, 4),
       "a string entry with a negative length"},
      {"DataOffset at the trailer", package(good, offsetof(TPackTrailer, DataOffset), static_cast<uint32_t>(trailerAt), 4),
       "DataOffset points at or past the trailer"},
      {"stray bytes before the trailer", package(good + "xy"), "stray bytes before the trailer"},
      {"an oversized language block",
       package(good, 0, 0, 0, "\x02" + std::string(static_cast<size_t>(kMaxStringEntrySize), 'x') + "\x02"),
       "above the limit"},
      {"a checksum that differs", package(good, offsetof(TPackTrailer, Checksum), 99, 4), "checksum"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own file, p0.exe, p1.exe and so on, from its index in the table.
    std::string name = "p" + std::to_string(&c - cases) + ".exe";
    test::WriteBytes(src.dir.Path(name), c.bytes);

    PackageListing listing(src.dir.Path(name));
    std::string error;
    // A failed read reports its error and a successful read may still report a problem, so both
    // paths yield one text to search.
    std::string listed = ReadListing(listing, error) ? ListingProblem(listing) : error;
    Source::Result extracted = src.Extract(src.dir.Path(name), src.dir.Path("o" + name));
    if (*c.message == '\0') {
      EXPECT_EQ(listed, "");
      EXPECT_EQ(listing.entries.size(), 2u);
      EXPECT_EQ(extracted.code, 0) << extracted.err;
      continue;
    }
    // The same message must come from both the lister and the extractor.
    EXPECT_NE(listed.find(c.message), std::string::npos) << listed;
    EXPECT_EQ(extracted.code, 1);
    EXPECT_NE(extracted.err.find(c.message), std::string::npos) << extracted.err;
  }
}

#ifndef _WIN32
// A file the launcher would refuse to extract is refused when packing, by the
// same rule, with the reason (only other systems have such files to pack).
TEST(PackExtract, BuildRefusesNamesTheLauncherRefuses) {
  struct Case {
    const char* file;   // below files/
    const char* named;  // as the message names it
    const char* why;
  } cases[] = {
      {"sub/nul.txt", "sub\\nul.txt", "device name"},
      {"conin$", "conin$", "device name"},
      {"q?m", "q?m", "< > \" | ? *"},
      {"lt<x", "lt<x", "< > \" | ? *"},
      {"quo\"te", "quo\"te", "< > \" | ? *"},
      {"bar|x", "bar|x", "< > \" | ? *"},
      {"star*x", "star*x", "< > \" | ? *"},
      {"ctl\x01x", "ctl\x01x", "control byte"},
      {"t.", "t.", "ends in a dot or a blank"},
      {"blank ", "blank ", "ends in a dot or a blank"},
      {"dir./a.txt", "dir.\\a.txt", "ends in a dot or a blank"},
  };
  for (const Case& c : cases) {
    Source src;
    fs::create_directories((src.dir.Root() / "files" / c.file).parent_path());
    test::WriteBytes(src.dir.Path(std::string("files/") + c.file), "x");
    std::vector<BuiltEntry> built;
    std::string error;
    // Each bad name is packed alone beside the default files; the build must fail, naming the file
    // in its Windows form with backslashes and stating the rule it breaks.
    EXPECT_FALSE(BuildSetup({src.dir.Path("stub.exe"), src.dir.Path("files"), src.dir.Path("x.exe")}, PackSettings{},
                            built, error))
        << c.file;
    EXPECT_NE(error.find(std::string("the file name ") + c.named + " cannot be extracted on Windows"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
}
#endif

#ifdef VK_PACK_EXE
// The options as the program reads them.
TEST(PackExtract, TheProgramTakesItsOptions) {
  Source src;
  // Runs the packer through the shell with stdout and stderr sent to files; returns the exit code,
  // or -1 when the process did not exit normally, together with the stderr text.
  auto run = [&](const std::string& args) {
    std::string command = std::string("\"") + VK_PACK_EXE + "\" " + args + " >\"" + src.dir.Path("o.txt") + "\" 2>\"" +
                          src.dir.Path("e.txt") + "\"";
    int status = std::system(command.c_str());
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, test::ReadBytes(src.dir.Path("e.txt")));
  };
  std::string base = "build --stub \"" + src.dir.Path("stub.exe") + "\" --files \"" + src.dir.Path("files") + "\" ";
  // With --cd-size 80K and --entry-size 50K the set reaches at least disk 003.
  EXPECT_EQ(run(base + "--out \"" + src.dir.Path("cd.exe") + "\" --cd-size 80K --entry-size 50K").first, 0);
  EXPECT_TRUE(FileExists(src.dir.Path("cd.exe.003")));
  // --progress draws the bar on stderr, so its final 100% shows there.
  auto extracted = run("extract \"" + src.dir.Path("cd.exe") + "\" --to \"" + src.dir.Path("out") + "\" --progress");
  EXPECT_EQ(extracted.first, 0) << extracted.second;
  EXPECT_NE(extracted.second.find("100%"), std::string::npos) << extracted.second;
  src.ExpectSameFiles(src.dir.Path("out"));

  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {base + "--out x.exe --disk-size 1.5M", "--disk-size takes a size such as 650M"},
      {base + "--out x.exe --disk-size 1M --cd-size 1M", "not both"},
      {base + "--out x.exe --disk-size 100", "below the smallest"},
      {"extract \"" + src.dir.Path("cd.exe") + "\"", "needs one PACKAGE and --to DIR"},
  };
  // Each bad command line must exit non-zero with a message naming the problem: a fractional size,
  // both size options, a size below the minimum, and extract without --to.
  for (const Case& c : cases) {
    auto result = run(c.args);
    EXPECT_NE(result.first, 0) << c.args;
    EXPECT_NE(result.second.find(c.message), std::string::npos) << c.args << ": " << result.second;
  }
}
#endif

}  // namespace
}  // namespace vk
