#include <gtest/gtest.h>

#include <string>

#include "update/CommUtils.h"
#include "UnitTestSupport.h"

namespace vk {
namespace {

TEST(CommUtils, RecognisesErrorPages) {
  const std::string padding(990, ' ');
  struct Case {
    std::string text;
    bool errorPage;
  };
  const Case cases[] = {
      {"<html><head><title>404 Not Found</title></head>", true},
      {"<TITLE>Error 404</TITLE>", true},
      {"<title>Not here</title> 404", false},       // 404 after the title
      {"404 <title>Not here</title>", false},       // 404 before the title
      {"<HTML>\n<HEAD>\n<TITLE>Welcome</TITLE>", true},  // any page with that head
      {"<head><html><title>x</title>", false},      // head before html
      {"<html><head><title>x", false},              // title never closed
      {"[Setup]\r\nVersion=404\r\nTitle=x\r\n", false},
      {"", false},
      {padding + "<title>404</title>", false},      // past the first 1000 characters
      {std::string(1000 - 25, ' ') + "<title>404</title>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(Is404Page("", c.text), c.errorPage) << c.text.substr(0, 60);
}

TEST(CommUtils, ReadsTheFileWhenItExists) {
  test::TempDir folder;
  const std::string page = folder.Path("page.htm");
  test::WriteBytes(page, "<html><head><title>404 - IIS</title></head>");
  EXPECT_TRUE(Is404Page(page, "plain text"));
  EXPECT_FALSE(Is404Page(folder.Path("missing"), "plain text"));
  EXPECT_TRUE(Is404Page(folder.Path("missing"), "<title>404</title>"));

  const std::string message = Make404Message(page, "", "http://h/setup.exe", true, "Bad Secret Token!");
  EXPECT_EQ(message,
            "<B>404 File Not Found...</B><P><P>URL:  http://h/setup.exe.<P><P>Please make sure the file is "
            "available and access is allowed to this file.<P><P>If you are using an IIS webserver you must define "
            "appropriate MIME-Types.");
  EXPECT_EQ(Make404Message(page, "", "u", false, "d").find("IIS"), std::string::npos);
  EXPECT_EQ(Make404Message("", "<title>404</title>", "u", true, "d").find("IIS"), std::string::npos);
  EXPECT_EQ(Make404Message(folder.Path("missing"), "MZ...", "u", true, "Bad Secret Token!"), "Bad Secret Token!");
}

// A clock the test moves by hand.
struct FakeClock {
  int64_t now = 0;
  TBytesRate::Clock Get() {
    return [this] { return now; };
  }
};

TEST(CommUtils, ProgressTextUnits) {
  struct Case {
    bool kb, mb;
    int64_t total, done;
    const char* text;
  };
  const Case cases[] = {
      {false, false, 1000, 500, "500/1000 BytesArr"},
      {true, true, 12582912, 1572864, "1.5/12.0 MB"},
      {true, false, 1234567, 1234567, "1,205.6/1,205.6 KB"},
      {true, true, 5LL << 30, 5LL << 30, "5,120.0/5,120.0 MB"},  // 5 GB wraps nothing
      {false, false, 6000000000LL, 5000000000LL, "5000000000/6000000000 BytesArr"},
      {true, false, -1, 2048, "2.0/? KB"},
  };
  for (const auto& c : cases) {
    FakeClock clock;
    TBytesRate rate(c.kb, c.mb, clock.Get());
    EXPECT_EQ(rate.ProgressText(c.total, c.done, 100), c.text);
  }
}

TEST(CommUtils, RateFromTheFifthChunkAtMostTwiceASecond) {
  FakeClock clock;
  TBytesRate rate(false, false, clock.Get());
  // Chunks of 10240 bytes every 100 ms: four of them in 400 ms is 100 KB/s.
  for (int chunk = 1; chunk <= 4; ++chunk) {
    EXPECT_EQ(rate.RateText(10240), "") << chunk;
    clock.now += 100;
  }
  EXPECT_EQ(rate.RateText(10240), "100.00");
  EXPECT_EQ(rate.ProgressText(1000000, 51200, 0), "51200/1000000 BytesArr   -   100.00 KB/Sec");

  // Faster chunks: the text keeps its value until more than 500 ms have passed.
  for (int step = 1; step <= 5; ++step) {
    clock.now += 100;
    EXPECT_EQ(rate.RateText(20480), "100.00") << step;
  }
  clock.now += 100;
  EXPECT_EQ(rate.RateText(20480), "200.00");

  // Chunks within the same tick give no span: the last rate stays.
  TBytesRate sameTick(false, false, clock.Get());
  for (int chunk = 1; chunk <= 6; ++chunk) EXPECT_EQ(sameTick.RateText(1000), "");

  rate.Reset();
  EXPECT_EQ(rate.RateText(10240), "");
}

TEST(CommUtils, RateOfLargeCountsDoesNotWrap) {
  FakeClock clock{1000};
  TBytesRate rate(true, true, clock.Get());
  // Four chunks of 3 GB in four seconds: 3 GB/s.
  for (int chunk = 0; chunk < 5; ++chunk) {
    rate.RateText(3LL << 30);
    clock.now += 1000;
  }
  clock.now -= 1000;
  EXPECT_EQ(rate.RateText(3LL << 30), "3145728.00");
}

}  // namespace
}  // namespace vk
