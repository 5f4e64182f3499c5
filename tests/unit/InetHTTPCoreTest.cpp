/*
 * Tests the helpers around an HTTP download that need no network: the name shown and the URL
 * opened, the chunk size and progress bar range, the name of a partial file, error texts, and the
 * final verdict on what was received. Each test is a table or list of inputs with exact outputs,
 * including lengths beyond 32 bits and the kUnknownLength marker.
 */
#include <gtest/gtest.h>

#include <string>

#include "update/InetHTTPCore.h"

namespace vk {
namespace {

TEST(InetHTTPCore, NamesAndSchemes) {
  EXPECT_EQ(DownloadDisplayName("http://host/dir/Setup.exe"), "Setup.exe");
  EXPECT_EQ(DownloadDisplayName("host\\dir/file"), "file");
  EXPECT_EQ(DownloadDisplayName("Setup.exe"), "Setup.exe");

  struct Case {
    const char* url;
    const char* opened;
  };
  const Case cases[] = {
      {"host/Setup.exe", "http://host/Setup.exe"},
      {"http://host/a", "http://host/a"},
      {"HTTP://host/a", "HTTP://host/a"},
      {"https://host/a", "https://host/a"},
      {"ftp://host/a", "ftp://host/a"},
      {"host/a?next=http://x", "http://host/a?next=http://x"},  // a scheme later in the text is none
      {"://host", "http://://host"},
      {"1x://host", "http://1x://host"},
  };
  for (const auto& c : cases) EXPECT_EQ(DownloadUrl(c.url), c.opened) << c.url;
}

TEST(InetHTTPCore, ChunksAndRanges) {
  struct Case {
    int64_t length, chunk;
    int32_t maximum;
    int64_t perStep;
  };
  // Chunk size is a tenth of the length, at least 1 and at most 8192. The maximum is the chunk
  // count plus one while that stays within 200 steps; beyond that, chunks are grouped per step.
  // For 201 chunks, two a step gives 101 steps and a maximum of 102; for 5 GiB, 655360 chunks at
  // 3277 a step give 200 steps.
  const Case cases[] = {
      {100, 10, 11, 1},
      {1 << 20, 8192, 129, 1},
      {5, 1, 6, 1},
      {1, 1, 2, 1},
      {81920, 8192, 11, 1},
      {81921, 8192, 12, 1},
      {200 * 8192, 8192, 201, 1},
      {200 * 8192 + 1, 8192, 102, 2},   // 201 chunks: two a step
      {100 << 20, 8192, 201, 64},        // 100 MB
      {5LL << 30, 8192, 201, 3277},      // 5 GB: no wrap
      {kUnknownLength, 8192, 100, 64},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DownloadChunkSize(c.length), c.chunk) << c.length;
    DownloadRange range = DownloadProgressRange(0, c.length, c.chunk);
    EXPECT_EQ(range.position, 1);
    EXPECT_EQ(range.maximum, c.maximum) << c.length;
    EXPECT_EQ(range.chunksPerStep, c.perStep) << c.length;
  }
  // Resuming at 4 GiB: 524288 chunks done at 3277 a step is step 159, shown as position 160.
  EXPECT_EQ(DownloadProgressRange(4LL << 30, 5LL << 30, 8192).position, 160);
  // Even for huge values the maximum stays capped at kMaxBarSteps + 1 instead of overflowing.
  EXPECT_EQ(DownloadProgressRange(INT64_MAX / 2, INT64_MAX / 2, 1).maximum, kMaxBarSteps + 1);

  // Kilobytes are shown above 100 KiB and megabytes above 10 MiB; an unknown length shows
  // kilobytes.
  EXPECT_FALSE(DownloadShowsKB(102400));
  EXPECT_TRUE(DownloadShowsKB(102401));
  EXPECT_FALSE(DownloadShowsMB(10485760));
  EXPECT_TRUE(DownloadShowsMB(10485761));
  EXPECT_TRUE(DownloadShowsKB(kUnknownLength));
}

TEST(InetHTTPCore, PartialNameSumsModulo32Bits) {
  EXPECT_EQ(PartialFileName("C:\\T\\s.exe", 100, 5), "C:\\T\\s.exe.105");
  // kUnknownLength counts as 4294967295 in the sum, so adding 2 wraps to 1.
  EXPECT_EQ(PartialFileName("s", kUnknownLength, 0), "s.4294967295");
  EXPECT_EQ(PartialFileName("s", kUnknownLength, 2), "s.1");
  EXPECT_EQ(PartialFileName("s", (5LL << 30) + 7, 1), "s.1073741832");  // 5 GB + 8 modulo 2^32
}

TEST(InetHTTPCore, Errors) {
  EXPECT_EQ(HttpStatusErrorText("http://h/f", 404, "Not Found"), "http://h/f --- HTTP 404 Not Found");
  // A blank reason phrase is dropped together with the space before it.
  EXPECT_EQ(HttpStatusErrorText("http://h/f", 500, " "), "http://h/f --- HTTP 500");
  // The system message wins over the response header; without it the header's first line is used
  // with its CR LF removed; with neither, no parentheses are written.
  EXPECT_EQ(ReadErrorText("f", "The operation timed out", "HTTP/1.1 200"),
            "f --- Error downloading file (The operation timed out)");
  EXPECT_EQ(ReadErrorText("f", "", "HTTP/1.1 200 OK\r\n"), "f --- Error downloading file (HTTP/1.1 200 OK)");
  EXPECT_EQ(ReadErrorText("f", "", ""), "f --- Error downloading file");
  EXPECT_FALSE(IsSuccessStatus(199));
  EXPECT_TRUE(IsSuccessStatus(200));
  EXPECT_TRUE(IsSuccessStatus(206));
  EXPECT_FALSE(IsSuccessStatus(302));
}

TEST(InetHTTPCore, JudgesTheEnd) {
  struct Case {
    DownloadEnd end;
    const char* error;
    bool keep;
  };
  // An abort wins even when every byte arrived, an earlier error passes through unchanged, and
  // byte counts beyond 32 bits are printed whole.
  const Case cases[] = {
      {{100, 100, false, ""}, "", true},
      {{kUnknownLength, 0, false, ""}, "", true},  // no length announced: whatever came is the file
      {{kUnknownLength, 12345, false, ""}, "", true},
      {{100, 60, false, ""}, "f --- Download incomplete (60 of 100 bytes)", false},
      {{5LL << 30, 4LL << 30, false, ""}, "f --- Download incomplete (4294967296 of 5368709120 bytes)", false},
      {{100, 60, true, ""}, "Download Aborted", false},
      {{100, 100, true, ""}, "Download Aborted", false},
      {{100, 60, false, "f --- Error downloading file"}, "f --- Error downloading file", false},
  };
  for (const auto& c : cases) {
    DownloadVerdict verdict = JudgeDownload("f", c.end);
    EXPECT_EQ(verdict.error, c.error) << c.end.length << " " << c.end.received;
    EXPECT_EQ(verdict.keep, c.keep) << c.end.length << " " << c.end.received;
  }
}

}  // namespace
}  // namespace vk
