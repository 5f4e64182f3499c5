// The setup road's decisions: engine command line, switch stripping, the
// space notice, megabyte text, exit codes and the Y_ copy's start.
#include <gtest/gtest.h>

#include <cmath>

#include "launcher/StubSetupCore.h"

namespace vk {
namespace {

TEST(StubSetupCore, FormatMBChoosesDecimalsBySize) {
  const struct {
    double bytes;
    const char* text;
  } cases[] = {
      {0, "0.000"},        {-5, "0.000"},        {NAN, "0.000"},        {524288, "0.500"},
      {1048576, "1.00"},   {10485760, "10.00"},  {15728640, "15.0"},    {1048575, "1.000"},
      {10486000, "10.0"},  {1.5e12, "1430511.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMB(c.bytes), c.text) << c.bytes;
}

// The switch goes together with everything up to the next " /", spaces inside a quoted value
// included. At the end of the text the space before it stays, as "a /B=1 " shows. Text without the
// exact-case switch comes back unchanged.
TEST(StubSetupCore, StripSwitchRemovesUpToTheNextSwitch) {
  const struct {
    const char *text, *sw, *result;
  } cases[] = {
      {"a /SpanCdLvl=2 /B=1", "/SpanCdLvl=", "a /B=1"},
      {"a /B=1 /SpanCdLvl=2", "/SpanCdLvl=", "a /B=1 "},
      {"a /SpanDiskFName1=\"D:\\x y\\s.exe.001\" /O=1", "/SpanDiskFName1=", "a /O=1"},
      {"a /spancdlvl=2 /B", "/SpanCdLvl=", "a /spancdlvl=2 /B"},  // exact case only
      {"a /B", "/SpanCdLvl=", "a /B"},
      {"", "/X=", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StripSwitch(c.text, c.sw), c.result) << c.text;
}

// Only the exact text "1" forces the prompt; padding, leading zeros and words don't.
TEST(StubSetupCore, ForcePromptOnlyForOne) {
  EXPECT_TRUE(IsForcePromptValue("1"));
  for (const char* v : {"0", "", " 1", "01", "true"}) EXPECT_FALSE(IsForcePromptValue(v)) << v;
}

// Each part is trimmed, and the two are joined by one space only when both are non-empty.
TEST(StubSetupCore, RunEntryParametersFollowTheLaunchers) {
  const struct {
    const char *extra, *run, *params;
  } cases[] = {
      {"", "", ""}, {" /A ", "", "/A"}, {"/A", "/LANG=1", "/A /LANG=1"}, {"", " /LANG=1 ", "/LANG=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(EngineParams(c.extra, c.run), c.params) << c.extra << "|" << c.run;
}

TEST(StubSetupCore, EngineCommandLine) {
  // The atom name and the window class are each a fixed text with the tag appended.
  EXPECT_EQ(EngineTag(5872), "_5872");
  EXPECT_EQ(EngineTokenAtomName("_5872"), "YkgbGxjkzvMpyzPtgwmQuCnaxmr_5872");
  EXPECT_EQ(EngineWindowClass("_5872"), ".SDialog_Class_Name._5872");

  // The work folder holds a space, so the program path must stay quoted on the command line.
  const std::string work = "C:\\Users\\John Smith\\Temp\\SETUP_123";
  const struct {
    const char* params;
    bool agent;
    const char* tail;  // after the quoted program path
  } cases[] = {
      {"", false, " /TH_ID=_7 /OriginExe=\"C:\\My Setups\\Setup.exe\""},
      {"/A /LANG=1", false, " /A /LANG=1 /TH_ID=_7 /OriginExe=\"C:\\My Setups\\Setup.exe\""},
      {"", true, " /TH_ID=_7 /OriginExe=\"C:\\My Setups\\Setup.exe\" /AutoUpdateProg"},
      // A Y_ copy: the medium's "/OriginExe=" stays, the span switches go.
      {"/SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\"", false,
       " /OriginExe=\"D:\\setup.exe\" /TH_ID=_7"},
  };
  // Parameters come first, then /TH_ID with the tag, then /OriginExe with the quoted setup path,
  // and /AutoUpdateProg last for an agent. When the parameters already carry /OriginExe, that one
  // is kept, the span switches are stripped and none is added.
  for (const auto& c : cases) {
    EngineCommand command =
        BuildEngineCommand({work + "\\", "Engine.exe", c.params, "_7", "C:\\My Setups\\Setup.exe", c.agent});
    EXPECT_EQ(command.applicationName, work + "\\Engine.exe");
    EXPECT_EQ(command.commandLine, "\"" + work + "\\Engine.exe\"" + c.tail) << c.params;
  }
}

TEST(StubSetupCore, SpaceNoticeAsksWhenConfirmingOrShort) {
  SpaceNoticeTexts t = DefaultSpaceNoticeTexts();
  // Without confirmation and with room there is no notice. With one, sizes go through FormatMB and
  // the drive letter is upper-cased: "c:\t" shows as (C:).
  EXPECT_EQ(SpaceNoticeText(false, 1000, 2000, "c:\\t", t), "");
  EXPECT_EQ(SpaceNoticeText(true, 1048576, 15728640, "c:\\t", t),
            "Vorkit will extract files to your Temp Drive (C:)<P>"
            "<P>Estimated space required on your Temp drive is: <T>  1.00 MB<P>"
            "Free space available on your Temp drive is: <T>  15.0 MB<P><P>Continue with Setup?<P>");
  // need >= free asks even unconfirmed, with the short-space line.
  for (bool confirm : {false, true}) {
    std::string text = SpaceNoticeText(confirm, 2000, 2000, "d:\\t", t);
    EXPECT_EQ(text.rfind("Limited Free Space on your Temp Drive! (D:)<P><P>Estimated", 0), 0u) << text;
  }
  // Every occurrence is replaced, with exact case only.
  SpaceNoticeTexts custom{"<DRIVE><DRIVE><drive>", "", "", "", ""};
  EXPECT_EQ(SpaceNoticeText(true, 0, 1, "e:", custom), "E:E:<drive>");
  EXPECT_EQ(SpaceNoticeText(true, 0, 1, "", custom), "<drive>");
}

TEST(StubSetupCore, RoomNeedsAFolderAndMoreFreeThanNeeded) {
  EXPECT_TRUE(HasRoom(1, 2, true));
  EXPECT_FALSE(HasRoom(2, 2, true));
  EXPECT_FALSE(HasRoom(1, 2, false));
}

TEST(StubSetupCore, ExitCodes) {
  // An engine's own exit code passes through. The other outcomes map to fixed codes whatever
  // number is passed in.
  EXPECT_EQ(SetupExitCode(SetupOutcome::EngineRan, 3010), 3010u);
  EXPECT_EQ(SetupExitCode(SetupOutcome::EngineRan, 1603), 1603u);
  EXPECT_EQ(SetupExitCode(SetupOutcome::NothingToRun, 77), 0u);
  EXPECT_EQ(SetupExitCode(SetupOutcome::UserDeclined, 0), 1602u);
  EXPECT_EQ(SetupExitCode(SetupOutcome::Fault, 0), 1603u);
}

TEST(StubSetupCore, YCopyStart) {
  // The copy sits in the work folder under the medium's file name with "Y_" in front. Its
  // arguments add the span switches after any extra text, with the first part's name being the
  // medium's path plus ".001".
  EXPECT_EQ(YCopyPath("C:\\T\\SETUP_1", "D:\\setup.exe"), "C:\\T\\SETUP_1\\Y_setup.exe");
  EXPECT_EQ(YCopyArguments("", "D:\\setup.exe"),
            "/SpanCdLvl=2 /SpanDiskFName1=\"D:\\setup.exe.001\" /OriginExe=\"D:\\setup.exe\"");
  EXPECT_EQ(YCopyArguments("/A /B=1", "D:\\my setup.exe"),
            "/A /B=1 /SpanCdLvl=2 /SpanDiskFName1=\"D:\\my setup.exe.001\" /OriginExe=\"D:\\my setup.exe\"");
}

}  // namespace
}  // namespace vk
