/*
 * These tests check how the launcher, played by the probe program copied as setup.exe into a
 * temporary folder, reads texts from HELP\English\Vorkit.language.ini beside it. The fixture
 * copies the probe when it is built, and WriteLanguageFile creates the folders and writes the file
 * byte for byte. Each test runs the probe with a command and reads named values from its report.
 */
#include <gtest/gtest.h>

#include "SysTestSupport.h"

namespace vk {
namespace {

using namespace vk::systest;

// The probe stands for the launcher: the help folder is looked for beside it.
class HelpFolder : public ::testing::Test {
protected:
  HelpFolder() { fs::copy_file(ProbeProgram(), probe_); }
  void WriteLanguageFile(const std::string& text) {
    fs::create_directories(folder_.path() / "HELP" / "English");
    std::ofstream(folder_.path() / "HELP" / "English" / "Vorkit.language.ini", std::ios::binary) << text;
  }
  TempFolder folder_{"help"};
  std::string probe_ = folder_ / "setup.exe";
};

TEST_F(HelpFolder, TextsFromTheLanguageFile) {
  WriteLanguageFile(
      "[STRINGS]\r\n"
      "Wrapped=|  two spaces  |\r\n"
      "Bar=|\r\n"
      "Start=|start only\r\n"
      "Plain=  trimmed by the system  \r\n"
      "Empty=\r\n"
      "RunTimeDir_01=Runtime <?> is missing<P><?>\r\n");
  // DEF is the default for every listed key. A value wrapped in bars keeps its inner spaces, and a
  // lone bar gives an empty string. A leading bar alone stays in the text, while an empty or
  // absent value gives DEF.
  ProbeReport r = RunProbe(probe_, "help DEF Wrapped Bar Start Plain Empty Missing");
  EXPECT_TRUE(SamePath(r["file"], folder_ / "HELP\\English\\Vorkit.language.ini")) << r["file"];
  EXPECT_EQ(r["Wrapped"], "  two spaces  ");
  EXPECT_EQ(r["Bar"], "");
  EXPECT_EQ(r["Start"], "|start only");
  EXPECT_EQ(r["Plain"], "trimmed by the system");
  EXPECT_EQ(r["Empty"], "DEF");
  EXPECT_EQ(r["Missing"], "DEF");
  // Every <?> takes the argument, and the default "unused" is ignored because the key exists.
  EXPECT_EQ(RunProbe(probe_, "message RunTimeDir_01 unused Java")["text"], "Runtime Java is missing<P>Java");
}

TEST_F(HelpFolder, DefaultsWithoutTheFile) {
  // Without the file, the default given in the command is used, with its <?> filled in.
  EXPECT_EQ(RunProbe(probe_, "message RunTimeDir_01 \"RunTimeDir (<?>)<P><P>Not Found!\" Java")["text"],
            "RunTimeDir (Java)<P><P>Not Found!");
  EXPECT_EQ(RunProbe(probe_, "help DEF Wrapped")["Wrapped"], "DEF");
}

}  // namespace
}  // namespace vk
