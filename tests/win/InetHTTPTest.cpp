// Downloads against the loopback test server: every way a download can end,
// what it leaves on disk and in the log, its progress events and the abort.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HttpTestServer.h"
#include "WinTestSupport.h"
#include "update/InetHTTP.h"
#include "update/VProgBar.h"

namespace vk {
namespace {

using test::PatternBytes;

// What the progress bar was told, and an abort after a number of chunks.
struct Recorded {
  std::vector<std::pair<int, uint32_t>> ranges;  // position, maximum
  std::vector<std::string> texts;
  int abortAfter = 0;
};
Recorded g_recorded;

void RecordProgress(int mode, int, uint32_t maximum, const char* text, int, int position) {
  if (mode == 0 && maximum != 0) g_recorded.ranges.emplace_back(position, maximum);
  if (mode == 1) {
    g_recorded.texts.push_back(text ? text : "");
    if (static_cast<int>(g_recorded.texts.size()) == g_recorded.abortAfter) SetDownloadAbort(true);
  }
}

class InetHTTPTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(server_.Running()) << "no test HTTP server: run the Windows tests through ctest";
    g_recorded = {};
    SetDownloadAbort(false);
  }
  void TearDown() override { SetHttpTimeout(kHttpTimeoutMs); }

  // Downloads into the destination "Setup.exe", which holds "old" before.
  std::string Download(const std::string& url, TProgBar* progress = nullptr) {
    test::WriteWholeFile(destination_, "old");
    std::string error, data;
    bool ok = HTTP_DownloadFile_Incremental(nullptr, url, destination_, error, progress, data);
    EXPECT_EQ(ok, error.empty());
    EXPECT_EQ(data, "");
    return error;
  }
  std::vector<std::string> FilesBesideDestination() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder_ / "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
  }

  test::HttpTestServer server_;
  test::TempFolder folder_{"inet"};
  std::string destination_ = folder_ / "Setup.exe";
};

TEST_F(InetHTTPTest, EveryEnding) {
  struct Case {
    std::string path;
    std::string error;      // the whole text; "" for success
    std::string result;     // the destination afterwards
    std::string leftOver;   // a partial file left beside it, "" for none
  };
  const std::string url = server_.Url("");
  const Case cases[] = {
      {"/file/100000", "", PatternBytes(100000), ""},
      {"/nolength/30000", "", PatternBytes(30000), ""},
      {"/redirect/file/5000", "", PatternBytes(5000), ""},
      {"/empty", url + "/empty --- File Not Found !", "old", ""},
      {"/404", url + "/404 --- HTTP 404 Not Found", "old", ""},
      {"/500", url + "/500 --- HTTP 500 Internal Server Error", "old", ""},
      // 100000 + the Last-Modified time (1 Dec 2026 10:20:30) as a DOS date-time.
      {"/drop/100000", "100000 --- Download incomplete (50000 of 100000 bytes)", "old", "Setup.exe.1568856367"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // A partial file of an earlier download goes; others of the folder stay.
    test::WriteWholeFile(destination_ + ".77", "stale");
    test::WriteWholeFile(folder_ / "Setup.txt", "other");
    test::LogCapture log;
    const std::string error = Download(url + c.path);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(test::ReadWholeFile(destination_), c.result);
    std::vector<std::string> expected{"Setup.exe", "Setup.txt"};
    if (!c.leftOver.empty()) expected.push_back(c.leftOver);
    // A download that never started leaves the old partial file alone.
    if (c.result == "old" && c.leftOver.empty()) expected.push_back("Setup.exe.77");
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> found = FilesBesideDestination();
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, expected);
    const std::string logged = test::LogCapture::Text();
    if (c.error.empty())
      EXPECT_EQ(logged.find("HTTP_DownloadFile_Incremental"), std::string::npos) << logged;
    else
      EXPECT_NE(logged.find(" HTTP_DownloadFile_Incremental: " + c.error + "\r\n"), std::string::npos) << logged;
    DeleteFileA(destination_.c_str());
    for (const auto& name : found) DeleteFileA((folder_ / name).c_str());
  }
}

TEST_F(InetHTTPTest, NoServerAndNoAnswer) {
  const std::string nobody = "http://127.0.0.1:" + std::to_string(test::ClosedPort()) + "/Setup.exe";
  EXPECT_EQ(Download(nobody), "Unable to open Internet Connection: " + nobody);
  EXPECT_EQ(test::ReadWholeFile(destination_), "old");

  // A server that says nothing and closes. (Wine's client does not apply the
  // session's receive time-out, so the server's own limit ends the wait.)
  SetHttpTimeout(1500);
  const std::string silent = server_.Url("/hang");
  EXPECT_EQ(Download(silent), "Unable to open Internet Connection: " + silent);
  EXPECT_EQ(test::ReadWholeFile(destination_), "old");
}

TEST_F(InetHTTPTest, IntoMemoryAndWithoutScheme) {
  std::string error, data;
  EXPECT_TRUE(HTTP_DownloadFile_Incremental(nullptr, server_.HostUrl("/file/1000"), "", error, nullptr, data));
  EXPECT_EQ(error, "");
  EXPECT_EQ(data, PatternBytes(1000));
  EXPECT_TRUE(HTTP_DownloadFile_Incremental(nullptr, server_.Url("/nolength/2000"), "", error, nullptr, data));
  EXPECT_EQ(data, PatternBytes(2000));
  EXPECT_FALSE(HTTP_DownloadFile_Incremental(nullptr, server_.Url("/drop/1000"), "", error, nullptr, data));
  EXPECT_EQ(error, "1000 --- Download incomplete (500 of 1000 bytes)");
}

TEST_F(InetHTTPTest, ChunksAndProgressTexts) {
  {
    TProgBar bar(RecordProgress);
    EXPECT_EQ(Download(server_.Url("/file/100"), &bar), "");
  }
  ASSERT_EQ(g_recorded.ranges.size(), 1u);
  EXPECT_EQ(g_recorded.ranges[0], std::make_pair(1, 11u));
  ASSERT_EQ(g_recorded.texts.size(), 10u);  // chunks of 10 bytes
  // The rate may follow from the fifth chunk on.
  EXPECT_EQ(g_recorded.texts[0], "10/100 BytesArr");
  EXPECT_EQ(g_recorded.texts[9].substr(0, 16), "100/100 BytesArr");

  g_recorded = {};
  {
    TProgBar bar(RecordProgress);
    EXPECT_EQ(Download(server_.Url("/file/1048576"), &bar), "");
  }
  EXPECT_EQ(g_recorded.ranges[0], std::make_pair(1, 129u));
  ASSERT_EQ(g_recorded.texts.size(), 128u);  // chunks of 8192 bytes
  EXPECT_EQ(g_recorded.texts[0].substr(0, 14), "8.0/1,024.0 KB");
  EXPECT_EQ(g_recorded.texts[127].substr(0, 18), "1,024.0/1,024.0 KB");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_recorded.texts[i].find("KB/Sec"), std::string::npos) << i;
}

TEST_F(InetHTTPTest, RateFromTheFifthChunk) {
  // 1 KB every 20 ms: every chunk takes time, so the fifth has a span.
  TProgBar bar(RecordProgress);
  EXPECT_EQ(Download(server_.Url("/slow/8192"), &bar), "");
  ASSERT_GE(g_recorded.texts.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(g_recorded.texts[i].find("KB/Sec"), std::string::npos) << i;
  EXPECT_NE(g_recorded.texts[4].find("   -   "), std::string::npos) << g_recorded.texts[4];
  EXPECT_NE(g_recorded.texts[4].find(" KB/Sec"), std::string::npos) << g_recorded.texts[4];
}

TEST_F(InetHTTPTest, AbortEndsAfterTheChunk) {
  g_recorded.abortAfter = 3;
  TProgBar bar(RecordProgress);
  test::LogCapture log;
  EXPECT_EQ(Download(server_.Url("/slow/1000000"), &bar), "Download Aborted");
  EXPECT_EQ(g_recorded.texts.size(), 3u);
  EXPECT_EQ(test::ReadWholeFile(destination_), "old");
  EXPECT_TRUE(test::Exists(destination_ + ".1000000"));
  EXPECT_NE(test::LogCapture::Text().find(" HTTP_DownloadFile_Incremental: Download Aborted"), std::string::npos);
  SetDownloadAbort(false);
}

TEST_F(InetHTTPTest, SizeQuery) {
  test::LogCapture log;
  EXPECT_EQ(HTTP_GetFileSize(server_.Url("/file/12345")), 12345);
  EXPECT_NE(test::LogCapture::Text().find(" HTTP_GetFileSize=12345  " + server_.Url("/file/12345") + "\r\n"),
            std::string::npos);
  EXPECT_EQ(HTTP_GetFileSize(server_.Url("/nolength/10")), -1);
  // The size query takes the URL as it is.
  EXPECT_EQ(HTTP_GetFileSize(server_.HostUrl("/file/10")), -1);
}

TEST_F(InetHTTPTest, ConnectedOnLoopback) {
  std::string error = "x";
  EXPECT_TRUE(InternetConnected(error));
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace vk
