#include <gtest/gtest.h>

#include <string>

#include "launcher/StubSetupWebCore.h"

namespace vk {
namespace {

TEST(StubSetupWebCore, Texts) {
  EXPECT_EQ(DownloadQuestionText("Size: <SIZE> MB<P>(<SIZE>)", "15728640"), "Size: 15.0 MB<P>(15.0)");
  EXPECT_EQ(DownloadQuestionText("<SIZE>", "5368709120"), "5120.0");  // 5 GB
  EXPECT_EQ(DownloadQuestionText("<SIZE>", "lots"), "0.000");
  EXPECT_EQ(DownloadQuestionText("<size>", "1"), "<size>");  // exact case
  EXPECT_EQ(NoConnectionText("s12", ""), "s12");
  EXPECT_EQ(NoConnectionText("s12", "No network"), "s12<P><P>No network");
}

TEST(StubSetupWebCore, Outcomes) {
  EXPECT_EQ(WebSetupFailure("!"), SetupOutcome::UserDeclined);
  EXPECT_EQ(WebSetupFailure("Bad Secret Token!"), SetupOutcome::Fault);
  EXPECT_EQ(WebSetupFailure("Download Aborted"), SetupOutcome::Fault);
  EXPECT_TRUE(UseSetupBeside(false, true));
  EXPECT_FALSE(UseSetupBeside(true, true));
  EXPECT_FALSE(UseSetupBeside(false, false));
}

TEST(StubSetupWebCore, AgentFileImage) {
  const std::string package = "MZ......trailer0A1234";  // its fifth byte from the end is the '0' of "0A..."
  std::string expected = package;
  expected[expected.size() - 5] = 1;
  struct Case {
    std::string image;
    uint64_t end;
    std::string agent;
  };
  const Case cases[] = {
      {package, package.size(), expected},                              // nothing after the package
      {package + std::string(9999, 'S'), package.size(), expected},     // a signature goes
      {package + std::string(10000, 'S'), package.size(), [&] {         // too long for one: kept
         std::string kept = package + std::string(10000, 'S');
         kept[kept.size() - 5] = 1;
         return kept;
       }()},
      {package, 0, expected},  // no end pointer
      {"abcde", 0, "abcde"},   // too short to mark
      {"abcdef", 0, std::string("a\x01") + "cdef"},
  };
  for (const auto& c : cases) EXPECT_EQ(AgentFileImage(c.image, c.end), c.agent) << c.image.size() << " " << c.end;
}

}  // namespace
}  // namespace vk
