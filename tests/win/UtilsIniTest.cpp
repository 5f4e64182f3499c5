/*
 * Tests the INI read and write wrappers against files written byte for byte: lookup, trimming and
 * quotes, integer parsing with defaults, refused writes, long values and long paths. LogCapture
 * sends the log stream into a static string for its lifetime, so a test can search what was
 * logged.
 */
#include <gtest/gtest.h>

#include "SysTestSupport.h"
#include "system/UtilsIni.h"
#include "system/VDebugStream.h"

namespace vk {
namespace {

using namespace vk::systest;

// Collects what the log stream delivers while a test runs.
class LogCapture {
public:
  // The text is cleared before delivery is installed, and the destructor sets delivery back to
  // null so later tests log elsewhere. Text is a function-local static so the captureless lambda
  // can reach it.
  LogCapture() {
    Text().clear();
    Log().SetDelivery([](std::string_view piece) { Text().append(piece); });
  }
  ~LogCapture() { Log().SetDelivery(nullptr); }
  static std::string& Text() {
    static std::string text;
    return text;
  }
};

// Binary mode writes the text exactly, CRLFs as given.
void WriteRaw(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class IniFile : public ::testing::Test {
protected:
  TempFolder folder_{"ini"};
  std::string file_ = folder_ / "settings.ini";
};

TEST_F(IniFile, ReadsStringsAsTheSystemParsesThem) {
  WriteRaw(file_,
           "[OriginalSetup]\r\n"
           "plain=value\r\n"
           "padded=   spaces around   \r\n"
           "quoted=\"  kept inside  \"\r\n"
           "empty=\r\n"
           "Mixed=Case\r\n");
  // Section and key names match whatever their case. Outer spaces are trimmed, while surrounding
  // quotes are stripped with the spaces inside them kept.
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"OriginalSetup", "plain", "value"},
      {"originalsetup", "PLAIN", "value"},
      {"OriginalSetup", "padded", "spaces around"},
      {"OriginalSetup", "quoted", "  kept inside  "},
      {"OriginalSetup", "empty", "DEF"},  // present but empty reads as missing
      {"OriginalSetup", "missing", "DEF"},
      {"Directories", "plain", "DEF"},
      {"", "plain", "DEF"},
      {"OriginalSetup", "", "DEF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadIniString(file_, c.section, c.key, "DEF"), c.expected) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ReadIniString(folder_ / "missing.ini", "OriginalSetup", "plain", "DEF"), "DEF");
  EXPECT_EQ(ReadIniString(file_, "OriginalSetup", "missing", ""), "");
  // A name with a NUL inside would reach the system cut short.
  EXPECT_EQ(ReadIniString(file_, "OriginalSetup", std::string("plain\0x", 7), "DEF"), "DEF");
  // A NUL inside the path is refused the same way and gives the default.
  EXPECT_EQ(ReadIniString(file_ + std::string("\0x", 2), "OriginalSetup", "plain", "DEF"), "DEF");
}

// 0x1F reads as 31 and $ff as 255, a space before -42 is allowed, and INT64_MAX parses in full.
// Text, trailing letters or an empty value fall back to the default 7.
TEST_F(IniFile, ReadsIntegers) {
  WriteRaw(file_,
           "[S]\r\nhex=0x1F\r\ndollar=$ff\r\nnegative= -42\r\nlarge=9223372036854775807\r\n"
           "text=abc\r\nmixed=12abc\r\nempty=\r\n");
  struct Case {
    const char* key;
    int64_t expected;
  } cases[] = {
      {"hex", 31},     {"dollar", 255}, {"negative", -42}, {"large", INT64_MAX},
      {"text", 7},     {"mixed", 7},    {"empty", 7},      {"missing", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadIniInt(file_, "S", c.key, 7), c.expected) << c.key;
  EXPECT_EQ(ReadIniInt(file_, "S", "missing", INT64_MIN), INT64_MIN);
}

// The second write replaces "Vorkit Demo". -1234567890123 needs more than 32 bits and still
// round-trips.
TEST_F(IniFile, WritesAndReadsBack) {
  EXPECT_TRUE(WriteIniString(file_, "UnInstall", "Name", "Vorkit Demo"));
  EXPECT_TRUE(WriteIniInt(file_, "UnInstall", "Count", -1234567890123LL));
  EXPECT_TRUE(WriteIniString(file_, "UnInstall", "Name", "second"));  // replaces
  EXPECT_EQ(ReadIniString(file_, "UnInstall", "Name", ""), "second");
  EXPECT_EQ(ReadIniInt(file_, "UnInstall", "Count", 0), -1234567890123LL);

  // An empty value keeps the key with nothing after "=", and reads as missing.
  EXPECT_TRUE(WriteIniString(file_, "UnInstall", "Blank", ""));
  EXPECT_NE(ReadWholeFile(file_).find("Blank="), std::string::npos);
  EXPECT_EQ(ReadIniString(file_, "UnInstall", "Blank", "DEF"), "DEF");
}

// An empty section, key or path, or a NUL inside a name, returns false, and the file stays byte
// for byte the same.
TEST_F(IniFile, RefusedWritesLeaveTheFileAlone) {
  WriteRaw(file_, "[S]\r\nk=v\r\n");
  const std::string before = ReadWholeFile(file_);
  EXPECT_FALSE(WriteIniString(file_, "", "k", "x"));
  EXPECT_FALSE(WriteIniString(file_, "S", "", "x"));
  EXPECT_FALSE(WriteIniString("", "S", "k", "x"));
  EXPECT_FALSE(WriteIniString(file_, std::string("S\0T", 3), "k", "x"));
  EXPECT_EQ(ReadWholeFile(file_), before);

  // The system cannot write: a folder in place of the file, a missing folder.
  EXPECT_FALSE(WriteIniString(folder_.path().string(), "S", "k", "x"));
  EXPECT_FALSE(WriteIniInt(folder_ / "no-such-folder\\x.ini", "S", "k", 1));
}

// 12000 characters are read whole yet logged with SizeError=12000. 40000 exceeds the buffer, so
// the default is returned and 32768 is logged. A short value logs nothing.
TEST_F(IniFile, LongValuesAreReportedAndCutOnesRefused) {
  std::string long12k(12000, 'a');
  std::string long40k(40000, 'b');
  WriteRaw(file_, "[S]\r\nlong=" + long12k + "\r\ntoolong=" + long40k + "\r\nshort=x\r\n");
  LogCapture log;
  EXPECT_EQ(ReadIniString(file_, "S", "long", "DEF"), long12k);
  EXPECT_NE(LogCapture::Text().find("ReadIniString SizeError=12000\r\n"), std::string::npos) << LogCapture::Text();
  // More than the read buffer holds: the system would hand over a cut value.
  EXPECT_EQ(ReadIniString(file_, "S", "toolong", "DEF"), "DEF");
  EXPECT_NE(LogCapture::Text().find("ReadIniString SizeError=32768\r\n"), std::string::npos) << LogCapture::Text();
  LogCapture::Text().clear();
  EXPECT_EQ(ReadIniString(file_, "S", "short", "DEF"), "x");
  EXPECT_EQ(LogCapture::Text(), "");
}

// The 300-character folder name exceeds MAX_PATH (260): reads return their defaults and the write
// fails.
TEST_F(IniFile, PathsLongerThanTheSystemBuffers) {
  std::string longPath = folder_ / (std::string(300, 'p') + "\\settings.ini");
  EXPECT_EQ(ReadIniString(longPath, "S", "k", "DEF"), "DEF");
  EXPECT_EQ(ReadIniInt(longPath, "S", "k", 5), 5);
  EXPECT_FALSE(WriteIniString(longPath, "S", "k", "v"));
}

}  // namespace
}  // namespace vk
