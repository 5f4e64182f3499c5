/*
 * Drives the package extractor end to end. Each test builds a setup in its own temporary folder,
 * either through PackageWriter or from raw entries laid down by PackDiskWriter, then calls Extract
 * with a RecordingHost. It then checks the written files, the run entry, the progress calls, the
 * error boxes and the disk prompts. Damage surfaces as a thrown EZLibError, while refused or
 * clashing writes reach the host through WriteFailed and ShowError. Spanned sets are a first disk
 * marked kOptMoreDisks followed by numbered files beside it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>

#include "package/PackFormatEntry.h"
#include "package/PackX.h"
#include "package/PackXWriter.h"
#include "package/UnPack.h"
#include "package/ZLibOpen.h"
#include "system/DosTime.h"

namespace vk {
namespace {

namespace fs = std::filesystem;

// A small executable image: "MZ", "PE" at 0x100, padding.
std::string StubImage() {
  // 0x400 is 1024 bytes. BuildRaw records this size as the trailer's DataOffset, so the entries
  // start right after the image.
  std::string image(0x400, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  image[0x100] = 'P';
  image[0x101] = 'E';
  return image;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Records what the extraction asks of its surroundings; answers the disk
// prompts from a script.
class RecordingHost : public ExtractHost {
public:
  std::vector<std::string> progress;  // "0:max" resets, "1" steps
  std::vector<std::string> prompts;
  std::vector<std::string> errors;
  std::vector<std::string> failedWrites;
  // The i-th prompt, counted from zero, gets answers[i]; once the list runs out, every prompt is
  // cancelled.
  std::vector<bool> answers;          // OK / Cancel, in order; Cancel when they run out
  std::function<void(int)> onPrompt;  // called with the prompt's number

  bool AskOkCancel(const std::string&, const std::string& text, int, const std::string&) override {
    prompts.push_back(text);
    // onPrompt runs before the answer is returned, so a test can make a missing disk appear while
    // its prompt is up.
    if (onPrompt) onPrompt(static_cast<int>(prompts.size()));
    size_t i = prompts.size() - 1;
    return i < answers.size() && answers[i];
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  void WriteFailed(const std::string& target) override { failedWrites.push_back(target); }
  void Progress(int kind, int, uint32_t maximum, const char*, int, int) override {
    // Kind 0 sets the range and is recorded with its maximum, so "0:4" means a range of four;
    // other kinds are recorded by their number.
    progress.push_back(kind == 0 ? "0:" + std::to_string(maximum) : std::to_string(kind));
  }
};

struct FileSpec {
  std::string name;
  std::string data;
  Compression compression = Compression::Zlib;
};

class UnPackTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A random suffix keeps runs apart inside the shared temporary folder.
    root_ = fs::temp_directory_path() / ("vk-unpack-" + std::to_string(std::random_device{}()));
    fs::create_directories(root_);
    // Tests that expect exactly one error box per extraction rely on this reset coming before
    // their first extraction.
    ResetSaveFailures();
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& name) const { return (root_ / name).string(); }
  std::string Out() const { return (root_ / "out").string(); }

  // A single-file setup holding files, in order.
  std::string Build(const std::vector<FileSpec>& files, PackageLayout layout = {}, const std::string& name = "setup.exe") {
    PackageWriter writer(Path(name), StubImage(), layout);
    EXPECT_TRUE(writer.Begin()) << writer.Error();
    for (const auto& f : files)
      EXPECT_TRUE(writer.AddFile(f.name, kDate, f.data, f.compression, 6)) << writer.Error();
    EXPECT_TRUE(writer.Finish()) << writer.Error();
    return Path(name);
  }

  // A raw file entry with any payload (damaged headers, odd lengths).
  static std::string RawEntry(const std::string& payload, bool compress) {
    std::string entry;
    bool compressed = false;
    // EncodeFileEntry reports through compressed whether it compressed; that flag isn't used here.
    EncodeFileEntry(payload, compress ? Compression::Zlib : Compression::Store, 6, entry, compressed);
    return entry;
  }

  // A setup whose file entries are given as raw bytes.
  // fileCount: the trailer's count when it is to differ from the entries'.
  std::string BuildRaw(const std::vector<std::string>& entries, uint8_t options = 0, const std::string& name = "setup.exe",
                       uint32_t fileCount = UINT32_MAX) {
    PackDiskWriter disk;
    EXPECT_TRUE(disk.Create(Path(name), StubImage()));
    // Two string entries come before the files: an empty one and a short update list. The
    // trailer's file count covers only the file entries after them.
    EXPECT_TRUE(disk.WriteEntry(EncodeStringEntry("")));
    EXPECT_TRUE(disk.WriteEntry(EncodeStringEntry("|http://|.info|.exe||0|")));
    for (const auto& e : entries) EXPECT_TRUE(disk.WriteEntry(e));
    // UINT32_MAX means "count the entries". Any other value lets a test claim a count the entries
    // don't match, such as 70000 below.
    if (fileCount == UINT32_MAX) fileCount = static_cast<uint32_t>(entries.size());
    TPackTrailer t = Trailer(static_cast<uint32_t>(StubImage().size()), fileCount, options);
    EXPECT_TRUE(disk.Finish(t, true, false, ""));
    return Path(name);
  }

  // A continuation disk holding file entries only.
  void BuildDisk(const std::string& name, const std::vector<std::string>& entries, uint8_t options) {
    PackDiskWriter disk;
    EXPECT_TRUE(disk.Create(Path(name), ""));
    for (const auto& e : entries) EXPECT_TRUE(disk.WriteEntry(e));
    // A continuation disk has no image, so its DataOffset and its file count are zero.
    TPackTrailer t = Trailer(0, 0, options);
    EXPECT_TRUE(disk.Finish(t, true, false, ""));
  }

  static TPackTrailer Trailer(uint32_t dataOffset, uint32_t fileCount, uint8_t options) {
    TPackTrailer t{};
    t.Reserved0 = 1;
    t.Version = 2;
    t.DataOffset = dataOffset;
    t.FileCount = fileCount;
    t.Magic = kPackMagic;
    t.Options = options;
    return t;
  }

  ExtractResult Run(const std::string& source, RecordingHost& host, const std::string& agent = "") {
    ExtractParams params;
    params.SourceFile = source;
    params.TargetDir = Out();
    params.AgentName = agent;
    return Extract(params, host);
  }

  // Fields are packed at the DOS bit positions: year since 1980 from bit 25, month from 21, day
  // from 16, hour from 11, minute from 5, seconds zero. Extracted files must carry this stamp.
  static constexpr uint32_t kDate = (46u << 25) | (6u << 21) | (15u << 16) | (10u << 11) | (30u << 5);
  fs::path root_;
};

TEST_F(UnPackTest, ExtractsFilesWithDatesRunEntryAndProgress) {
  // 3 MiB plus 17 bytes, about a quarter of them random, so the compressed stream is large and
  // doesn't end on a round size.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  std::mt19937 random(7);
  for (char& c : big) c = static_cast<char>(random() % 4 == 0 ? random() : 'a');
  std::string setup = Build({{"Engine.exe* /x=1", "engine", Compression::Zlib},
                             {"data\\readme.txt", "read me", Compression::Store},
                             {"big.bin", big, Compression::Zlib},
                             {"empty.txt", "", Compression::Store}});
  RecordingHost host;
  ExtractResult result = Run(setup, host);

  EXPECT_TRUE(result.ChecksumOk);
  EXPECT_EQ(result.RunEntry, "Engine.exe* /x=1");
  EXPECT_EQ(ReadAll(fs::path(Out()) / "Engine.exe"), "engine");
  EXPECT_EQ(ReadAll(fs::path(Out()) / "data" / "readme.txt"), "read me");
  EXPECT_EQ(ReadAll(fs::path(Out()) / "big.bin"), big);
  EXPECT_TRUE(fs::exists(fs::path(Out()) / "empty.txt"));
  EXPECT_EQ(FileDosTime((fs::path(Out()) / "big.bin").string()), kDate);
  // The range is reset to 0, then set to the four files, and each file adds one step.
  EXPECT_EQ(host.progress, (std::vector<std::string>{"0:0", "0:4", "1", "1", "1", "1"}));
  EXPECT_TRUE(host.errors.empty());
}

TEST_F(UnPackTest, TheProgressRangeKeepsEveryBitOfTheFileCount) {
  // A package of more than 65535 files: the range must not wrap to a few.
  std::string setup = BuildRaw({RawEntry(FileEntryPayload("a.txt", kDate, "a"), true)}, 0, "setup.exe", 70000);
  RecordingHost host;
  Run(setup, host);
  ASSERT_GE(host.progress.size(), 2u);
  EXPECT_EQ(host.progress[1], "0:70000");
}

TEST_F(UnPackTest, SameNameEntriesAppendInOrderAndStepOnce) {
  std::string setup = Build({{"part.bin", "one-", Compression::Zlib},
                             {"part.bin", "two-", Compression::Store},
                             {"part.bin", "three", Compression::Zlib}});
  RecordingHost host;
  Run(setup, host);
  EXPECT_EQ(ReadAll(fs::path(Out()) / "part.bin"), "one-two-three");
  // Consecutive entries of one name make one file: their data is joined in order and only the
  // first adds a step.
  EXPECT_EQ(std::count(host.progress.begin(), host.progress.end(), "1"), 1);
}

// An entry the reader cannot take is never skipped: the package is damaged.
TEST_F(UnPackTest, EntriesWithoutAHeaderAreDamage) {
  struct Case {
    std::string entry;
    const char* message;
  } cases[] = {
      {RawEntry("", false), "an entry without a header"},  // zero length
      {RawEntry(std::string("\0data", 5), true), "an entry without a header"},
      {RawEntry("no terminator", false), "an entry header without its end"},
      {RawEntry(std::string("a.txt\0data", 10), true), "not a |name|date| list"},
      {RawEntry("|" + std::string(kMaxEntryHeaderSize, 'n') + "|0|" + std::string(1, '\0') + "x", true),
       "an entry header longer than the limit"},
  };
  for (const auto& c : cases) {
    // A good entry comes first, so the damage is met after extraction has begun. Each case writes
    // its own setup, named from its index.
    std::string setup = BuildRaw({RawEntry(FileEntryPayload("ok.txt", 0, "ok"), true), c.entry}, 0,
                                 "setup-" + std::to_string(&c - cases) + ".exe");
    RecordingHost host;
    try {
      Run(setup, host);
      ADD_FAILURE() << c.message << ": no error";
    } catch (const EZLibError& e) {
      // The message is searched anywhere in what(), since more text may surround it.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(UnPackTest, UnsafeNamesAreRefusedAndOnlyTheFirstFailureIsShown) {
  // Seven names are refused: a climb to the parent, the same with a run marker, a "..." part, a
  // climb out through a subfolder, a drive path, a rooted path and a colon stream name. Only
  // good.txt is written.
  std::string setup = BuildRaw({RawEntry(FileEntryPayload("..\\evil.txt", 0, "x"), true),
                                RawEntry(FileEntryPayload("..\\evil.exe* /x", 0, "x"), true),
                                RawEntry(FileEntryPayload("a\\...\\evil.txt", 0, "x"), false),
                                RawEntry(FileEntryPayload("sub\\..\\..\\evil.txt", 0, "x"), false),
                                RawEntry(FileEntryPayload("C:\\evil.txt", 0, "x"), true),
                                RawEntry(FileEntryPayload("\\evil.txt", 0, "x"), true),
                                RawEntry(FileEntryPayload("file.txt:stream", 0, "x"), true),
                                RawEntry(FileEntryPayload("good.txt", 0, "fine"), true)});
  RecordingHost host;
  ExtractResult result = Run(setup, host);
  EXPECT_EQ(ReadAll(fs::path(Out()) / "good.txt"), "fine");
  EXPECT_EQ(result.RunEntry, "");  // a refused entry is never the program to start
  EXPECT_EQ(host.failedWrites.size(), 7u);  // every refused entry, though only one box
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("Unable to save Extracted File!"), std::string::npos);
  // The single box describes the first refusal, whose data "x" is one byte, hence "1 Bytes".
  EXPECT_NE(host.errors[0].find("Data Size: <T>1 Bytes"), std::string::npos);
  // Nothing may land beside out and the setup in the test folder.
  for (const auto& item : fs::directory_iterator(root_))
    EXPECT_TRUE(item.path().filename() == "out" || item.path().filename() == "setup.exe") << item.path();
}

// The run entry: the checked relative path and its parameters apart, with
// the "name*params" text built from them; none when its name is refused or
// its file was not written.
TEST_F(UnPackTest, RunEntryIsTheCheckedPathAndItsParameters) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    const char* planted;  // a file already in the target, or nullptr
    const char* runEntry;
    const char* runPath;
    const char* runParams;
  } cases[] = {
      {"plain", {FileEntryPayload("Engine.exe* /x=1", 0, "e")}, nullptr, "Engine.exe* /x=1", "Engine.exe", " /x=1"},
      {"in a folder", {FileEntryPayload("bin\\Engine.exe*", 0, "e")}, nullptr, "bin\\Engine.exe*", "bin\\Engine.exe", ""},
      {"the last marker wins", {FileEntryPayload("a.exe*", 0, "a"), FileEntryPayload("b.exe*/b", 0, "b")}, nullptr,
       "b.exe*/b", "b.exe", "/b"},
      {"marker outside the name item", {"|a.txt|0|*|" + std::string(1, '\0') + "a"}, nullptr, "", "", ""},
      {"control byte before the climb", {FileEntryPayload("\x01..\\evil.exe*/X=1", 0, "e")}, nullptr, "", "", ""},
      {"trailing dot", {FileEntryPayload("Engine.exe.*", 0, "e")}, nullptr, "", "", ""},
      {"a refused marker after a good one",
       {FileEntryPayload("Engine.exe*", 0, "e"), FileEntryPayload("..\\evil.exe*", 0, "e")}, nullptr, "", "", ""},
      {"its file was there already", {FileEntryPayload("Engine.exe*", 0, "e")}, "Engine.exe", "", "", ""},
      {"a later part of its file failed",
       {FileEntryPayload("Engine.exe*", 0, "e"), FileEntryPayload("a.txt", 0, "a"), FileEntryPayload("Engine.exe", 0, "2")},
       "a.txt", "Engine.exe*", "Engine.exe", ""},
  };
  // Each case starts from an empty target and plants a file when asked, so one case's output can't
  // decide the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    if (c.planted) WriteAll(fs::path(Out()) / c.planted, "PLANTED");
    std::vector<std::string> entries;
    for (const std::string& payload : c.entries) entries.push_back(RawEntry(payload, true));
    std::string setup = BuildRaw(entries, 0, "setup-" + std::to_string(&c - cases) + ".exe");
    RecordingHost host;
    ExtractResult result = Run(setup, host);
    // RunParams keeps the text after '*' as it is, leading space included. The last marker
    // decides, so a refused marker after a good one leaves no run entry. A planted file of the run
    // name stays untouched and yields none. In the final case the planted a.txt fails, yet the run
    // entry whose file was written stays.
    EXPECT_EQ(result.RunEntry, c.runEntry);
    EXPECT_EQ(result.RunPath, c.runPath);
    EXPECT_EQ(result.RunParams, c.runParams);
    if (c.planted) {
      EXPECT_EQ(ReadAll(fs::path(Out()) / c.planted), "PLANTED");
    }
    // evil.exe must never appear in the folder above out, in any case.
    EXPECT_FALSE(fs::exists(root_ / "evil.exe"));
  }
}

#ifndef _WIN32
// What someone else put into the target folder before the extraction is never
// written to or through: files are created new, folders are real ones, and
// a clash is a failed write.
TEST_F(UnPackTest, NeverWritesThroughWhatWasThere) {
  fs::create_directories(root_ / "elsewhere");
  // victim.txt lives outside out; the links planted inside out point at it or at its folder.
  WriteAll(root_ / "elsewhere" / "victim.txt", "VICTIM");
  struct Case {
    const char* what;
    std::function<void()> plant;
    std::string entry;
    fs::path untouched;  // keeps its content
    const char* content;
    fs::path absent;     // never created
  } cases[] = {
      {"a file of the entry's name", [&] { WriteAll(fs::path(Out()) / "a.txt", "PLANTED"); }, "a.txt",
       fs::path(Out()) / "a.txt", "PLANTED", {}},
      {"a link to a file elsewhere",
       [&] { fs::create_symlink(root_ / "elsewhere" / "victim.txt", fs::path(Out()) / "a.txt"); }, "a.txt",
       root_ / "elsewhere" / "victim.txt", "VICTIM", {}},
      {"a dangling link", [&] { fs::create_symlink(root_ / "elsewhere" / "new.txt", fs::path(Out()) / "a.txt"); },
       "a.txt", {}, nullptr, root_ / "elsewhere" / "new.txt"},
      {"a link to a folder elsewhere",
       [&] { fs::create_directory_symlink(root_ / "elsewhere", fs::path(Out()) / "sub"); }, "sub\\victim.txt",
       root_ / "elsewhere" / "victim.txt", "VICTIM", {}},
      {"a link to a folder elsewhere, new name",
       [&] { fs::create_directory_symlink(root_ / "elsewhere", fs::path(Out()) / "sub"); }, "sub\\deep\\x.txt", {},
       nullptr, root_ / "elsewhere" / "deep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Out());
    fs::create_directories(Out());
    c.plant();
    // Two entries share the name, so both the first write and the appended part must be refused;
    // the second is stored, not compressed.
    std::string setup = BuildRaw({RawEntry(FileEntryPayload(c.entry, 0, "DATA"), true),
                                  RawEntry(FileEntryPayload(c.entry, 0, "MORE"), false),
                                  RawEntry(FileEntryPayload("good.txt", 0, "fine"), true)},
                                 0, "setup-" + std::to_string(&c - cases) + ".exe");
    // Reset per case, since each case expects exactly one error box.
    ResetSaveFailures();
    RecordingHost host;
    Run(setup, host);
    EXPECT_EQ(ReadAll(fs::path(Out()) / "good.txt"), "fine");
    EXPECT_EQ(host.failedWrites.size(), 2u);  // both entries of the name
    EXPECT_EQ(host.errors.size(), 1u);
    if (c.content) {
      EXPECT_EQ(ReadAll(c.untouched), c.content);
    }
    if (!c.absent.empty()) {
      // symlink_status looks at the path itself, so even a link left in that place would count as
      // present.
      EXPECT_FALSE(fs::exists(fs::symlink_status(c.absent)));
    }
  }

  // The agent copy is created new as well.
  fs::remove_all(Out());
  fs::create_directories(Out());
  // The agent copy's name is planted as a link to the victim; the copy must be refused and
  // reported, not written through the link.
  fs::create_symlink(root_ / "elsewhere" / "victim.txt", fs::path(Out()) / "agent.exe");
  RecordingHost host;
  Run(BuildRaw({RawEntry(FileEntryPayload("a.txt", 0, "a"), true)}, 0, "agent-setup.exe"), host, "agent.exe");
  EXPECT_EQ(ReadAll(root_ / "elsewhere" / "victim.txt"), "VICTIM");
  EXPECT_EQ(host.failedWrites, std::vector<std::string>{(fs::path(Out()) / "agent.exe").string()});
}
#endif

TEST(UnPackNames, DiskFileNames) {
  // A trailing number is replaced by the new one, padded to three digits; a name without one gets
  // it appended. A ".001" inside the name isn't trailing, and 1000 takes four digits.
  EXPECT_EQ(DiskFileName("D:\\setup.exe.001", 2), "D:\\setup.exe.002");
  EXPECT_EQ(DiskFileName("D:\\setup.exe", 2), "D:\\setup.exe.002");
  EXPECT_EQ(DiskFileName("setup.exe", 12), "setup.exe.012");
  EXPECT_EQ(DiskFileName("setup.exe", 999), "setup.exe.999");
  EXPECT_EQ(DiskFileName("setup.exe", 1000), "setup.exe.1000");
  EXPECT_EQ(DiskFileName("setup.001.exe", 2), "setup.001.exe.002");
}

// Damaged packages stop with an error instead of reading on.
TEST_F(UnPackTest, DamagedPackagesRaise) {
  std::string good = RawEntry(FileEntryPayload("a.txt", 0, std::string(5000, 'a')), true);
  std::string corrupt = good;
  // Two bytes in the middle of the compressed data are flipped, which zlib reports as "data
  // error".
  corrupt[corrupt.size() / 2] ^= 0x55;
  corrupt[corrupt.size() / 2 + 1] ^= 0x55;
  std::string shortStream = good;  // zlib stream cut short, length word adjusted
  shortStream.resize(shortStream.size() - 10);
  int32_t shortLength = static_cast<int32_t>(shortStream.size() - 4);
  // The first four bytes hold the entry's length after them. After cutting ten bytes the word is
  // rewritten to the new size minus four, so the zlib stream ends early with "buffer error".
  std::memcpy(shortStream.data(), &shortLength, 4);
  std::string pastEnd = RawEntry(FileEntryPayload("b.txt", 0, "b"), false);
  int32_t huge = -0x7000000;
  // A negative length word; the reader must stop with "runs past the package end" instead of
  // reading on.
  std::memcpy(pastEnd.data(), &huge, 4);

  struct Case {
    const char* what;
    std::string entry;
    const char* message;
  } cases[] = {
      {"corrupt zlib data", corrupt, "data error"},
      {"zlib stream shorter than its entry", shortStream, "buffer error"},
      {"length past the end", pastEnd, "damaged package: an entry runs past the package end"},
  };
  for (const auto& c : cases) {
    std::string setup = BuildRaw({c.entry}, 0, std::string("setup-") + std::to_string(&c - cases) + ".exe");
    RecordingHost host;
    try {
      Run(setup, host);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EZLibError& e) {
      // rfind at position 0 returning 0 means what() begins with the message.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.what << ": " << e.what();
    }
  }
}

TEST_F(UnPackTest, TruncatedLastEntryIsDamaged) {
  PackageLayout unchecked;
  // With the checksum off, the cut can be found only through the entry length reaching into the
  // trailer.
  unchecked.checksum = false;
  std::string setup = Build({{"a.txt", std::string(4000, 'a'), Compression::Store}}, unchecked);
  std::string bytes = ReadAll(setup);
  // Keep the trailer but drop the middle of the entry: its length now runs
  // into the trailer.
  std::string cut = bytes.substr(0, bytes.size() - kTrailerSize - 1000) + bytes.substr(bytes.size() - kTrailerSize);
  WriteAll(setup, cut);
  RecordingHost host;
  EXPECT_THROW(Run(setup, host), EZLibError);
}

TEST_F(UnPackTest, SpannedSetAsksForMissingDisksAndFollowsTheAnswer) {
  BuildRaw({RawEntry(FileEntryPayload("Engine.exe*", 0, "first-"), true)}, kOptMoreDisks, "setup.exe");
  // Disk 2 is kept as ".ready" and copied into place per case, so each case starts from the state
  // it names.
  BuildDisk("setup.exe.002.ready", {RawEntry(FileEntryPayload("Engine.exe*", 0, "second"), false)}, 0);

  struct Case {
    const char* what;
    bool diskPresent;
    bool forcePrompt;
    std::vector<bool> answers;
    bool insertOnPrompt;  // the disk appears when the first prompt is shown
    size_t prompts;
    std::string runEntry;
    std::string engine;
  } cases[] = {
      {"present, no prompt", true, false, {}, false, 0, "Engine.exe*", "first-second"},
      {"present, forced prompt", true, true, {true}, false, 1, "Engine.exe*", "first-second"},
      {"missing, inserted after the prompt", false, false, {true}, true, 1, "Engine.exe*", "first-second"},
      {"missing, OK without the disk asks again", false, false, {true, false}, false, 2, "", "first-"},
      {"missing, cancelled", false, false, {false}, false, 1, "", "first-"},
  };
  // A forced prompt appears even with the disk present. Pressing OK while the disk is still
  // missing asks again. With answers {true, false} the second prompt is cancelled, so only the
  // first part is written and no run entry is kept.
  for (const auto& c : cases) {
    fs::remove_all(Out());
    fs::remove(Path("setup.exe.002"));
    if (c.diskPresent) fs::copy_file(Path("setup.exe.002.ready"), Path("setup.exe.002"));
    RecordingHost host;
    host.answers = c.answers;
    if (c.insertOnPrompt) host.onPrompt = [&](int) { fs::copy_file(Path("setup.exe.002.ready"), Path("setup.exe.002")); };
    ExtractParams params;
    params.SourceFile = Path("setup.exe");
    params.TargetDir = Out();
    params.ForcePrompt = c.forcePrompt;
    // <disk_num> is replaced by the wanted disk's number, 2 here.
    params.PromptText = "Insert disk <disk_num>";
    ExtractResult result = Extract(params, host);
    // The range is 1, from the first disk's file count. The progress list is the same in every
    // case, the cancelled ones included.
    EXPECT_EQ(host.prompts.size(), c.prompts) << c.what;
    if (!host.prompts.empty()) {
      EXPECT_EQ(host.prompts[0], "Insert disk 2") << c.what;
    }
    EXPECT_EQ(result.RunEntry, c.runEntry) << c.what;
    EXPECT_EQ(ReadAll(fs::path(Out()) / "Engine.exe"), c.engine) << c.what;
    // The step for the change of disk follows the step for the new file.
    EXPECT_EQ(host.progress, (std::vector<std::string>{"0:0", "0:1", "1", "1"})) << c.what;
  }
}

TEST_F(UnPackTest, BadDisksStopOrAreSkipped) {
  BuildRaw({RawEntry(FileEntryPayload("a.txt", 0, "a"), true)}, kOptMoreDisks, "setup.exe");
  BuildDisk("setup.exe.002", {RawEntry(FileEntryPayload("b.txt", 0, "b"), true)}, kOptMoreDisks);
  BuildDisk("setup.exe.003", {RawEntry(FileEntryPayload("c.txt", 0, "c"), true)}, 0);

  {  // a bad checksum on disk 2: no further entry or disk is read
    std::string disk2 = ReadAll(Path("setup.exe.002"));
    // Flipping a bit in disk 2's first entry breaks its checksum. a.txt from disk 1 is already
    // written, and disk 3 is never reached.
    disk2[2] ^= 1;
    WriteAll(Path("setup.exe.002"), disk2);
    RecordingHost host;
    ExtractResult result = Run(Path("setup.exe"), host);
    EXPECT_FALSE(result.ChecksumOk);
    EXPECT_TRUE(fs::exists(fs::path(Out()) / "a.txt"));
    EXPECT_FALSE(fs::exists(fs::path(Out()) / "b.txt"));
    EXPECT_FALSE(fs::exists(fs::path(Out()) / "c.txt"));
  }
  {  // a wrong magic on disk 2 (checksum unchecked): nothing from it, disk 3 still read
    fs::remove_all(Out());
    BuildDisk("setup.exe.002", {RawEntry(FileEntryPayload("b.txt", 0, "b"), true)}, kOptMoreDisks);
    std::string disk2 = ReadAll(Path("setup.exe.002"));
    size_t t = disk2.size() - kTrailerSize;
    uint32_t unchecked = kUncheckedChecksum, wrongMagic = 0x12345678;
    std::memcpy(&disk2[t + offsetof(TPackTrailer, Magic)], &wrongMagic, 4);
    // Setting the checksum to kUncheckedChecksum leaves only the magic wrong. Disk 2 is skipped,
    // the next disk is still read, and ChecksumOk stays true.
    std::memcpy(&disk2[t + offsetof(TPackTrailer, Checksum)], &unchecked, 4);
    WriteAll(Path("setup.exe.002"), disk2);
    RecordingHost host;
    ExtractResult result = Run(Path("setup.exe"), host);
    EXPECT_TRUE(result.ChecksumOk);
    EXPECT_TRUE(fs::exists(fs::path(Out()) / "a.txt"));
    EXPECT_FALSE(fs::exists(fs::path(Out()) / "b.txt"));
    EXPECT_TRUE(fs::exists(fs::path(Out()) / "c.txt"));
  }
  {  // a missing first disk: nothing, and no further disk is asked for
    RecordingHost host;
    // nothing.exe doesn't exist, so extraction ends at once with ChecksumOk false.
    ExtractResult result = Run(Path("nothing.exe"), host);
    EXPECT_FALSE(result.ChecksumOk);
    EXPECT_TRUE(host.prompts.empty());
  }
}

TEST_F(UnPackTest, WritesAnAgentCopyWithoutTheFiles) {
  PackageLayout layout;
  // The update list names agent.exe, which Run passes as the agent name.
  layout.updateList = "|http://example.test/|app.info|agent.exe|x|0|";
  layout.signedLayout = true;
  layout.trailingBytes = std::string(300, 'S');
  std::string setup = Build({{"Engine.exe*", std::string(20000, 'e'), Compression::Zlib}}, layout);
  RecordingHost host;
  Run(setup, host, "agent.exe");

  std::string agent = (fs::path(Out()) / "agent.exe").string();
  TGFileInfo copy(agent);
  TGFileInfo original(setup);
  // The copy keeps the image, string entries and trailer without the file entries: its size is
  // DataOffset plus the trailer. It also keeps the setup's update list and DOS time.
  EXPECT_TRUE(copy.HasMagic());
  EXPECT_TRUE(copy.IsAgent());
  EXPECT_EQ(copy.UpdateList, original.UpdateList);
  EXPECT_EQ(copy.Trailer.DataOffset, original.Trailer.DataOffset);
  EXPECT_EQ(PackageEndFromImage(ReadAll(agent)) & 0xFFFFFFFFu, 0u);
  EXPECT_EQ(fs::file_size(agent), original.Trailer.DataOffset + kTrailerSize);
  EXPECT_EQ(FileDosTime(agent), FileDosTime(setup));
}

}  // namespace
}  // namespace vk
