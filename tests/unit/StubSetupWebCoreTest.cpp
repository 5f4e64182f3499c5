/*
 * Checks the web setup's texts and outcomes. Every exact-case <SIZE> takes the FormatMB form of a
 * byte count given as text: 5368709120, more than 32 bits hold, shows as 5120.0, and text that
 * isn't a number shows as 0.000. A connection reason follows two <P> marks only when one is given,
 * and only "!" counts as the user declining.
 */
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

}  // namespace
}  // namespace vk
