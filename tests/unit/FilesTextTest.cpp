/*
 * Exercises reading and writing whole files as byte strings inside a fresh temporary folder per
 * test. Reads can take a slice by offset and length and trim blanks and control bytes; writes can
 * replace or append, set a DOS date and report progress through a hook that may cancel. The chunk
 * sizes expected from WriteChunkSize match the hook calls observed in the write tests. Every
 * failure to open a file, including for empty data, must show up as false or as an empty read.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "system/BinFile.h"
#include "system/DosTime.h"
#include "system/FilesText.h"
#include "UnitTestSupport.h"

namespace vk {
namespace {

class FilesText : public ::testing::Test {
protected:
  // Names a file inside this test's own temporary folder, which is gone after the test.
  std::string Path(const char* name) const { return folder_.Path(name); }

  test::TempDir folder_;
};

TEST_F(FilesText, ReadsSlices) {
  const std::string path = Path("ten.txt");
  ASSERT_TRUE(WriteFileText(path, "0123456789"));
  struct Case {
    int64_t maxLen, offset;
    const char* expected;
  };
  // A maxLen of 0 reads to the end; an offset at or past the end, or a negative one, gives an
  // empty string; and a slice near the end is cut short, so length 5 at offset 8 gives only 89.
  const Case cases[] = {
      {0, 0, "0123456789"}, {1000, 0, "0123456789"}, {3, 2, "234"}, {5, 8, "89"},
      {0, 9, "9"},          {0, 10, ""},             {0, 11, ""},   {0, -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReadFileText(path, c.maxLen, false, c.offset), c.expected) << c.maxLen << " " << c.offset;
  EXPECT_EQ(ReadFileText(Path("missing.txt")), "");
}

TEST_F(FilesText, TrimsBlanksAndControls) {
  const std::string path = Path("padded.txt");
  ASSERT_TRUE(WriteFileText(path, "\t  a b\x01 \r\n\x1f"));
  // Tabs, blanks and control bytes such as 0x01, CR, LF and 0x1F are trimmed from both ends.
  EXPECT_EQ(ReadFileText(path, 0, true), "a b");
  // Trimming comes after slicing: the first three bytes are a tab and two blanks, so nothing is
  // left.
  EXPECT_EQ(ReadFileText(path, 3, true), "");
}

TEST(FilesTextChunks, ChunkSizes) {
  constexpr int64_t MiB = 1048576;
  // The cases fit one rule: a tenth of the size, at most 1 MiB; with the flag, at least 1024 but
  // never above the size; without it, a size up to 1 MiB gives 0. For example 1 MiB + 1 gives
  // 1048577 / 10 = 104857.
  const std::pair<std::pair<int64_t, bool>, int64_t> cases[] = {
      {{5 * MiB, false}, MiB / 2},  // ten chunks of 512 KiB
      {{20 * MiB, false}, MiB},     // twenty chunks of 1 MiB
      {{2000, true}, 1024},         // 1024 and 976
      {{500, true}, 500},
      {{10250, true}, 1025},
      {{MiB, false}, 0},  // one write
      {{MiB + 1, false}, 104857},
      {{0, true}, 0},
  };
  for (const auto& [in, expected] : cases)
    EXPECT_EQ(WriteChunkSize(in.first, in.second), expected) << in.first << " " << in.second;
}

TEST_F(FilesText, HookSeesEveryChunk) {
  const std::string path = Path("hooked.bin"), data(2000, 'x');
  std::vector<std::pair<int64_t, int64_t>> calls;
  EXPECT_TRUE(WriteFileText(path, data, 0, false,
                            [&calls](int64_t total, int64_t done, bool&) { calls.emplace_back(total, done); }));
  // The hook is called once before any data with done 0 and again after each chunk; 2000 bytes go
  // as 1024 then 976.
  const std::vector<std::pair<int64_t, int64_t>> expected = {{2000, 0}, {2000, 1024}, {2000, 2000}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(ReadFileText(path), data);
}

TEST_F(FilesText, CancelStopsAfterTheChunkAndLeavesTheDate) {
  const std::string path = Path("cancelled.bin");
  const uint32_t date = PackDosDateTime({2020, 5, 17, 10, 20, 30});
  EXPECT_FALSE(WriteFileText(path, std::string(5000, 'y'), date, false,
                             [](int64_t, int64_t done, bool& cancel) { cancel = done > 0; }));
  EXPECT_EQ(FileSizeOf(path), 1024);
  EXPECT_NE(FileDosTime(path), date);
}

TEST_F(FilesText, WritesReplaceOrAppendAndSetTheDate) {
  const std::string path = Path("text.txt");
  const uint32_t date = PackDosDateTime({2020, 5, 17, 10, 20, 30});
  ASSERT_TRUE(WriteFileText(path, "a longer first text"));
  // A non-zero date is applied, and the shorter second text replaces the longer first one rather
  // than overwriting its start.
  ASSERT_TRUE(WriteFileText(path, "ab", date));
  EXPECT_EQ(ReadFileText(path), "ab");
  EXPECT_EQ(FileDosTime(path), date);
  ASSERT_TRUE(WriteFileText(path, "cd", 0, true));
  EXPECT_EQ(ReadFileText(path), "abcd");
  ASSERT_TRUE(WriteFileText(Path("new.txt"), "made", date, true));  // append creates
  EXPECT_EQ(ReadFileText(Path("new.txt")), "made");
  EXPECT_EQ(FileDosTime(Path("new.txt")), date);
  // A large write goes in chunks and arrives whole.
  std::string big(5 * 1048576 + 7, '\0');
  // Bytes vary with position and with each 4096-byte block, so a chunk written twice, dropped or
  // out of order would not compare equal.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  ASSERT_TRUE(WriteFileText(Path("big.bin"), big));
  EXPECT_EQ(ReadFileText(Path("big.bin")), big);
}

TEST_F(FilesText, EmptyDataMakesAnEmptyFile) {
  EXPECT_TRUE(WriteFileText(Path("empty.txt"), ""));
  EXPECT_EQ(FileSizeOf(Path("empty.txt")), 0);
  // A hook does not change the outcome for empty data: the file is still created with size 0.
  EXPECT_TRUE(WriteFileText(Path("empty2.txt"), "", 0, false, [](int64_t, int64_t, bool&) {}));
  EXPECT_EQ(FileSizeOf(Path("empty2.txt")), 0);
}

TEST_F(FilesText, AppendsLines) {
  const std::string path = Path("log.txt");
  const uint32_t date = PackDosDateTime({2019, 1, 2, 3, 4, 6});
  EXPECT_TRUE(AppendFileText(path, "a"));
  EXPECT_TRUE(AppendFileText(path, "b", false, date));
  // The second append put CR LF before b; the first, into a missing file, put nothing before a.
  EXPECT_EQ(ReadFileText(path), "a\r\nb");
  EXPECT_EQ(FileDosTime(path), date);
}

TEST_F(FilesText, FilesThatCannotBeOpenedFail) {
  // A folder that does not exist, and a folder where a file is expected: even
  // writing nothing is not a success then.
  const std::string inMissing = (folder_.Root() / "no" / "such.txt").string();
  // Root() is a folder, standing where a file is expected.
  for (const std::string& path : {inMissing, folder_.Root().string()}) {
    EXPECT_FALSE(WriteFileText(path, "x")) << path;
    EXPECT_FALSE(WriteFileText(path, "")) << path;
    EXPECT_FALSE(WriteFileText(path, "x", 0, true)) << path;
    EXPECT_FALSE(AppendFileText(path, "x")) << path;
    EXPECT_EQ(ReadFileText(path), "") << path;
  }
}

}  // namespace
}  // namespace vk
