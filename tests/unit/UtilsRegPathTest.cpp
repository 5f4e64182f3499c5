/*
 * Pins how registry path text becomes a root key plus subkey, and how raw value bytes become
 * display text, with one table of cases per function. Each table is walked in one loop, and the
 * input is streamed into the failure message so a failing row names itself.
 */
#include <gtest/gtest.h>

#include "system/UtilsRegPath.h"

namespace vk {
namespace {

// Root names match only in full, long or short form, in any case. Anything else, leading blanks
// included, falls back to the current-user root instead of failing.
TEST(UtilsRegPath, RootNamesLongShortAnyCase) {
  struct Case {
    const char* name;
    RegRoot root;
  } cases[] = {
      {"HKEY_CLASSES_ROOT", RegRoot::ClassesRoot}, {"hkcr", RegRoot::ClassesRoot},
      {"HKEY_CURRENT_USER", RegRoot::CurrentUser}, {"HKCU", RegRoot::CurrentUser},
      {"hkey_local_machine", RegRoot::LocalMachine}, {"hklm", RegRoot::LocalMachine},
      {"HKEY_USERS", RegRoot::Users},              {"HKU", RegRoot::Users},
      {"HKEY_CURRENT_CONFIG", RegRoot::CurrentConfig}, {"HkCc", RegRoot::CurrentConfig},
      {"HKEY_DYN_DATA", RegRoot::DynData},          {"HKDD", RegRoot::DynData},
      // Unknown names, the nameless performance root and near misses: current user.
      {"HKEY_PERFORMANCE_DATA", RegRoot::CurrentUser}, {"HKLMX", RegRoot::CurrentUser},
      {" HKLM", RegRoot::CurrentUser},                 {"", RegRoot::CurrentUser},
  };
  for (const Case& c : cases) EXPECT_EQ(RootKeyFromName(c.name), c.root) << c.name;
}

// Blanks at both ends go before the split, and a trailing backslash leaves an empty subkey. A
// first part that is no root and does not start with HK stays in the subkey, as with
// Software\Molbrent.
TEST(UtilsRegPath, SplitsAtTheFirstBackslash) {
  struct Case {
    const char* path;
    RegRoot root;
    const char* subkey;
  } cases[] = {
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft", RegRoot::LocalMachine, "SOFTWARE\\Microsoft"},
      {"hklm\\Software\\Molbrent", RegRoot::LocalMachine, "Software\\Molbrent"},
      {"  HKCU\\Software\\Molbrent\\Vorkit  ", RegRoot::CurrentUser, "Software\\Molbrent\\Vorkit"},
      {"HKLM", RegRoot::LocalMachine, ""},  // the root key itself
      {"HKU\\", RegRoot::Users, ""},
      {"Software\\Molbrent", RegRoot::CurrentUser, "Software\\Molbrent"},
      {"\\Software", RegRoot::CurrentUser, "\\Software"},
      // Begins with HK but names no root: the current user, subkey after the root name.
      {"HKXX\\Software\\A", RegRoot::CurrentUser, "Software\\A"},
      {"HKXX", RegRoot::CurrentUser, ""},
      {"", RegRoot::CurrentUser, ""},
  };
  for (const Case& c : cases) {
    RegistryPath p = SplitRegistryPath(c.path);
    EXPECT_EQ(p.root, c.root) << c.path;
    EXPECT_EQ(p.subkey, c.subkey) << c.path;
  }
}

// DWORD data is read as four little-endian bytes without sign: \x01\x02\x00\x00 gives 0x0201 =
// 513, and a set top bit gives 2147483648. Multi-string data shows each inner NUL as <0> and drops
// the closing NULs, while the other types stop at the first NUL.
TEST(UtilsRegPath, ValueTextByType) {
  using namespace std::string_literals;
  struct Case {
    uint32_t type;
    std::string data;
    const char* text;
  } cases[] = {
      {kRegDword, "\xff\xff\xff\xff"s, "4294967295"},
      {kRegDword, "\x01\x02\x00\x00"s, "513"},
      {kRegDword, "\x00\x00\x00\x80"s, "2147483648"},
      {kRegDword, "\x37\x00"s, "7"},  // not 4 bytes: text up to the NUL
      {kRegMultiSz, "a\0b\0\0"s, "a<0>b"},
      {kRegMultiSz, "a\0\0b\0\0"s, "a<0><0>b"},
      {kRegMultiSz, "abc"s, "abc"},
      {kRegMultiSz, "\0\0\0"s, ""},
      {kRegMultiSz, "a\0"s, "a"},  // 2 bytes: as a plain string
      {kRegSz, "C:\\Program Files\0"s, "C:\\Program Files"},
      {kRegSz, "no terminator"s, "no terminator"},
      {kRegExpandSz, "%SystemRoot%\\x\0"s, "%SystemRoot%\\x"},  // not expanded
      {kRegBinary, "ab\0cd"s, "ab"},
      {kRegNone, ""s, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(RegistryValueText(c.type, c.data), c.text) << c.type;
}

}  // namespace
}  // namespace vk
