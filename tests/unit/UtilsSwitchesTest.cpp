/*
 * Pins the parsing of a program's own command line. CommandLineTail cuts the program path off the
 * raw line, and HasSwitch, GetSwitchValue and GetSwitchInt then read switches from what is left.
 * The last test runs that order end to end, feeding the tail to each reader.
 */
#include <gtest/gtest.h>

#include <string>

#include "system/UtilsSwitches.h"

namespace vk {
namespace {

// The rows show the raw line cut after the file name Setup.exe, found in any case, so a different
// folder in front of it is cut as well.
constexpr const char* kOwnPath = "C:\\Users\\Me\\Downloads\\Setup.exe";

// After the cut, the rest is trimmed, and a single leftover character such as x or a lone quote
// becomes empty while two characters stay. A later Setup.exe inside a switch value is left alone.
TEST(UtilsSwitches, TailDropsTheProgramName) {
  struct Case {
    std::string raw, ownPath, tail;
  } cases[] = {
      {"\"C:\\Users\\Me\\Downloads\\Setup.exe\" /hide /WAIT=10", kOwnPath, "/hide /WAIT=10"},
      {"C:\\Users\\Me\\Downloads\\Setup.exe /hide", kOwnPath, "/hide"},
      {"\"c:\\users\\me\\downloads\\SETUP.EXE\"  /hide ", kOwnPath, "/hide"},  // name as typed
      {"setup /hide", kOwnPath, "setup /hide"},  // name not found: the whole line
      {"\"C:\\Users\\Me\\Downloads\\Setup.exe\"", kOwnPath, ""},
      {"\"C:\\Users\\Me\\Downloads\\Setup.exe\" x", kOwnPath, ""},  // a stray character
      {"C:\\Users\\Me\\Downloads\\Setup.exe \"", kOwnPath, ""},
      {"\"C:\\Users\\Me\\Downloads\\Setup.exe\" xy", kOwnPath, "xy"},
      {"\"C:\\Users\\Me\\Downloads\\Setup.exe\"/hide", kOwnPath, "/hide"},
      {"Setup.exe /OriginExe=\"D:\\Setup.exe\" /x", kOwnPath, "/OriginExe=\"D:\\Setup.exe\" /x"},
      {"\"C:\\dl\\Setup.exe\" /OriginExe=\"D:\\Setup.exe\" /x", kOwnPath, "/OriginExe=\"D:\\Setup.exe\" /x"},
      {"\"C:\\a b\\Setup.exe\" /A=\"D:\\Setup.exe\"", "C:\\a b\\Setup.exe", "/A=\"D:\\Setup.exe\""},
      {"/home/me/setup /x", "/home/me/setup", "/x"},
      {"  \"a\" /x ", "", "\"a\" /x"},        // no own path: nothing is removed
      {"\"C:\\dir\\\" /x", "C:\\dir\\", "\"\" /x"},  // no file name: only the path goes
      {"", kOwnPath, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CommandLineTail(c.raw, c.ownPath), c.tail) << c.raw;
}

// The name is trimmed and matched, ignoring case, as a whole blank-delimited word. So /hidden,
// /hide=1 and a /hide glued to another value all miss, and an empty or blank name gives false.
TEST(UtilsSwitches, HasSwitchWantsTheWholeSwitch) {
  struct Case {
    std::string tail, name;
    bool expected;
  } cases[] = {
      {"/hide", "/hide", true},
      {"/HIDE /x=1", "/hide", true},
      {"/x=1 /hide", " /Hide ", true},
      {"/hidden", "/hide", false},      // a longer switch
      {"/hide=1", "/hide", false},
      {"/x=a/hide", "/hide", false},    // the end of another switch
      {"/AutoUpdateProg", "/AutoUpdateProg", true},
      {"", "/hide", false},
      {"/hide", "", false},
      {"/hide", "  ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(HasSwitch(c.tail, c.name), c.expected) << c.tail << " | " << c.name;
}

// The name is reduced to its bare form, so the leading switch character and the trailing = are
// optional, and blanks around = close up. A value runs until a blank followed by that same switch
// character, and its enclosing quotes are stripped.
TEST(UtilsSwitches, SwitchValues) {
  const std::string tail =
      "/TH_ID=1234 /OriginExe=\"C:\\Program Files\\My App\\setup.exe\" /Empty= /wait = 10 "
      "/note=a b c -dash=d /TRANSIENT=";
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"/TH_ID=", "1234"},
      {"TH_ID", "1234"},                                          // switch character and "=" optional
      {"/th_id=", "1234"},                                        // names ignore case
      {"/OriginExe=", "C:\\Program Files\\My App\\setup.exe"},   // quotes go, blanks stay
      {"/Empty=", ""},                                            // present but empty: not the default
      {"/TRANSIENT=", ""},
      {"/WAIT=", "10"},                                           // " =" closes up
      {"/WAIT =", "10"},
      {"/note=", "a b c -dash=d"},                               // runs to the next blank and "/"
      {"/TH_I=", "def"},
      {"/TH_ID=1", "def"},
      {"-dash=", "d /TRANSIENT="},                               // a "-" switch runs to the next " -"
      {"", "def"},
      {"/", "def"},
      {"=", "def"},
  };
  // A present switch with an empty value returns empty text, so def comes back only for an absent
  // or unmatched name.
  for (const Case& c : cases) EXPECT_EQ(GetSwitchValue(tail, c.name, "def"), c.expected) << c.name;

  EXPECT_EQ(GetSwitchValue("-mode=fast -x=1", "-mode=", "def"), "fast");
  EXPECT_EQ(GetSwitchValue("/a=1 /b=2", "/b", "def"), "2");
  EXPECT_EQ(GetSwitchValue("/a=1 /a=2", "/a", "def"), "1");  // the first one counts
  EXPECT_EQ(GetSwitchValue("", "/a", "def"), "def");
  EXPECT_EQ(GetSwitchValue("x/a=1", "/a", "def"), "def");  // a switch starts after a blank
  // /a does not match /ab, so a name must end where the = sign begins.
  EXPECT_EQ(GetSwitchValue("/ab=1", "/a", "def"), "def");
}

// Values use the same conversion as ToInt64: $ and 0x, a sign, a leading blank and enclosing
// quotes all work. Trailing text or a number past the int64 range gives the default 7.
TEST(UtilsSwitches, SwitchIntegers) {
  struct Case {
    std::string tail;
    int64_t expected;
  } cases[] = {
      {"/WAIT=10", 10},   {"/WAIT= 10 /x", 10},  {"/WAIT=-3", -3},          {"/WAIT=$1F", 31},
      {"/WAIT=0x10", 16}, {"/WAIT=abc", 7},      {"/WAIT=", 7},             {"/x=1", 7},
      {"/WAIT=10abc", 7}, {"/WAIT=\"42\"", 42},  {"/WAIT=99999999999999999999", 7},
      {"/WAIT=9223372036854775807", 9223372036854775807},
  };
  for (const Case& c : cases) EXPECT_EQ(GetSwitchInt(c.tail, "/WAIT=", 7), c.expected) << c.tail;
}

TEST(UtilsSwitches, TheLaunchersRestartLine) {
  const std::string raw = "\"C:\\Prog\\X_Agent.exe\" /_ZZ=99 /WAIT=10 /TRANSIENT=";
  const std::string tail = CommandLineTail(raw, "C:\\Prog\\X_Agent.exe");
  EXPECT_EQ(tail, "/_ZZ=99 /WAIT=10 /TRANSIENT=");
  EXPECT_EQ(GetSwitchInt(tail, "/_ZZ=", 0), 99);
  EXPECT_EQ(GetSwitchInt(tail, "/WAIT=", 0), 10);
  // A present but empty /TRANSIENT= is told apart from the absent /STOP= only by whether the
  // default comes back.
  EXPECT_EQ(GetSwitchValue(tail, "/TRANSIENT=", "absent"), "");
  EXPECT_EQ(GetSwitchValue(tail, "/STOP=", "absent"), "absent");
  EXPECT_FALSE(HasSwitch(tail, "/hide"));
}

}  // namespace
}  // namespace vk
