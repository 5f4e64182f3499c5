/*
 * Checks the registry and error-text helpers against the live registry. Each registry test writes
 * values under a key of its own, reads them back through ReadRegValue, and compares the text it
 * returns for each value type, path spelling and failure; a failure yields the default passed in.
 * The last argument picks the 64-bit registry view on request. SystemInfoValue saves the system's
 * registered-name values in both views and puts them back around the test that changes them.
 * LastErrorText is checked against the calling thread's last error code.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

#include "WinTestSupport.h"
#include "system/UtilsLastError.h"
#include "system/UtilsRegistry.h"
#include "system/UtilsSysInfo.h"
#include "system/Win64.h"

namespace vk {
namespace {

using test::TestKey;
using test::TestSubkey;

TEST(UtilsRegistry, ReadsValuesByPathAndType) {
  using namespace std::string_literals;
  // Every path in the table below is built from this one subkey, so all cases read the values
  // written here.
  const std::string sub = TestSubkey();
  TestKey key(HKEY_CURRENT_USER, sub);
  ASSERT_TRUE(key.ok());
  // The s suffix makes std::string literals that keep embedded zeros, so each value is stored with
  // its own terminating NUL or NULs; a plain C string would stop at the first one.
  key.Set("Sz", REG_SZ, "C:\\Program Files\\Demo\0"s);
  key.Set(nullptr, REG_SZ, "unnamed\0"s);
  key.Set("Expand", REG_EXPAND_SZ, "%SystemRoot%\\x\0"s);
  // Four 0xff bytes make a DWORD with all bits set, which is read back as the unsigned decimal
  // 4294967295.
  key.Set("AllBits", REG_DWORD, "\xff\xff\xff\xff"s);
  // A multi-string ends in a double NUL; the reader joins its strings with <0>, so this value
  // reads as a<0>b.
  key.Set("Multi", REG_MULTI_SZ, "a\0b\0\0"s);
  // The binary value has a zero byte in the middle, and the expected text ab shows that the
  // returned text ends at that zero.
  key.Set("Binary", REG_BINARY, "ab\0cd"s);
  key.Set("Empty", REG_SZ, "\0"s);
  // Fits, at 10240 characters, is still read whole, while Big, at 11000 characters, falls back to
  // the default. The reader's limit therefore lies between the two lengths.
  key.Set("Big", REG_SZ, std::string(11000, 'x') + '\0');
  key.Set("Fits", REG_SZ, std::string(10240, 'y') + '\0');

  // Root spellings tried: full name, lower-case short name, a path padded with spaces, no root,
  // and an unknown root; the last two read the current user. An empty value name reads the key's
  // unnamed value. DEF marks each failure: missing value, missing key, the HKLM root where nothing
  // was written, a 300-character key name, and a path with an embedded NUL.
  struct Case {
    std::string path;
    const char* value;
    std::string expected;
  } cases[] = {
      {"HKEY_CURRENT_USER\\" + sub, "Sz", "C:\\Program Files\\Demo"},
      {"hkcu\\" + sub, "Sz", "C:\\Program Files\\Demo"},
      {"  HKCU\\" + sub + "  ", "Sz", "C:\\Program Files\\Demo"},
      {sub, "Sz", "C:\\Program Files\\Demo"},               // no root: the current user
      {"HKEY_NOWHERE\\" + sub, "Sz", "C:\\Program Files\\Demo"},  // unknown root: the current user
      {"HKCU\\" + sub, "", "unnamed"},
      {"HKCU\\" + sub, "Expand", "%SystemRoot%\\x"},
      {"HKCU\\" + sub, "AllBits", "4294967295"},
      {"HKCU\\" + sub, "Multi", "a<0>b"},
      {"HKCU\\" + sub, "Binary", "ab"},
      {"HKCU\\" + sub, "Empty", ""},
      {"HKCU\\" + sub, "Fits", std::string(10240, 'y')},
      {"HKCU\\" + sub, "Big", "DEF"},  // larger than the value buffer
      {"HKCU\\" + sub, "Missing", "DEF"},
      {"HKCU\\" + sub + "\\Missing", "Sz", "DEF"},
      {"HKLM\\" + sub, "Sz", "DEF"},
      {"HKCU\\" + std::string(300, 'k'), "Sz", "DEF"},  // longer than a key name may be
      {"HKCU\\" + sub + std::string("\0x", 2), "Sz", "DEF"},
  };
  // The path is streamed with each failure, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(ReadRegValue(c.path, c.value, "DEF", false), c.expected) << c.path;
}

TEST(UtilsRegistry, RootNameAloneOpensTheRootKey) {
  // The process id keeps concurrent runs from sharing one value name.
  const std::string name = "VorkitTestRootValue" + std::to_string(GetCurrentProcessId());
  // The value sits directly under the root key; its length of 5 counts the terminating NUL.
  ASSERT_EQ(RegSetValueExA(HKEY_CURRENT_USER, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>("root"), 5),
            ERROR_SUCCESS);
  EXPECT_EQ(ReadRegValue("HKCU", name, "DEF", false), "root");
  // A root name in lower case and followed by a trailing backslash still opens the root itself.
  EXPECT_EQ(ReadRegValue("hkey_current_user\\", name, "DEF", false), "root");
  // EXPECT does not return early, so this cleanup runs even when the reads fail.
  RegDeleteValueA(HKEY_CURRENT_USER, name.c_str());
}

// On 64-bit Windows, HKLM\SOFTWARE has separate 32-bit and 64-bit views. Writing 64 and 32 under
// the same path shows which view a read used.
TEST(UtilsRegistry, SixtyFourBitViewOnRequest) {
  if (!Is64BitWindows()) GTEST_SKIP() << "one registry view on 32-bit Windows";
  const std::string sub = "SOFTWARE\\Molbrent\\VorkitTest" + std::to_string(GetCurrentProcessId());
  TestKey view64(HKEY_LOCAL_MACHINE, sub, KEY_WOW64_64KEY);
  TestKey view32(HKEY_LOCAL_MACHINE, sub, KEY_WOW64_32KEY);
  ASSERT_TRUE(view64.ok() && view32.ok());
  view64.Set("View", REG_SZ, "64");
  view32.Set("View", REG_SZ, "32");
  EXPECT_EQ(ReadRegValue("HKLM\\" + sub, "View", "", true), "64");
  EXPECT_EQ(ReadRegValue("HKLM\\" + sub, "View", "", kUse64BitRegistryView), "32");
}

// Sets (or removes) a value of the system's CurrentVersion key in both
// registry views for one test, and puts the old values back afterwards.
class SystemInfoValue {
public:
  // WindowsInfoKey is expected to name this same key under HKEY_LOCAL_MACHINE.
  static constexpr const char* kSubkey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  // Index 1 asks ReadRegValue for the 64-bit view, matching Put's numbering. The default \x01 is a
  // text that no stored name is expected to have, so getting it back means the value was absent.
  explicit SystemInfoValue(const char* name) : name_(name) {
    for (int i = 0; i < 2; ++i) {
      saved_[i] = ReadRegValue(std::string("HKLM\\") + kSubkey, name, "\x01", i == 1);
      had_[i] = saved_[i] != "\x01";
    }
  }
  // Each view gets its old text back as REG_SZ, or loses the value if it had none before.
  ~SystemInfoValue() {
    for (int i = 0; i < 2; ++i) Put(i, had_[i] ? saved_[i].c_str() : nullptr);
  }
  // A copy would restore the saved values a second time, after the test had changed them again.
  SystemInfoValue(const SystemInfoValue&) = delete;
  SystemInfoValue& operator=(const SystemInfoValue&) = delete;
  // View 0 is the 32-bit one, 1 the 64-bit one; null removes the value.
  bool Put(int view, const char* text) {
    HKEY key;
    REGSAM flag = view == 0 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
    // KEY_SET_VALUE is combined with the view flag. Without write access to HKLM the open fails
    // and Put reports false.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSubkey, 0, KEY_SET_VALUE | flag, &key) != ERROR_SUCCESS) return false;
    // The length passed includes the terminating NUL.
    LONG rc = text ? RegSetValueExA(key, name_, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                    static_cast<DWORD>(strlen(text) + 1))
                   : RegDeleteValueA(key, name_);
    RegCloseKey(key);
    // Deleting a value that is already absent counts as success, so restoring an absent value
    // cannot fail.
    return rc == ERROR_SUCCESS || (!text && rc == ERROR_FILE_NOT_FOUND);
  }

private:
  // Only the pointer is kept, so the caller's name must outlive the object; the tests pass
  // literals.
  const char* name_;
  std::string saved_[2];
  bool had_[2] = {false, false};
};

TEST(UtilsRegistry, RegisteredNamesComeFromTheSystemsOwnView) {
  ASSERT_EQ(WindowsInfoKey(), std::string("HKEY_LOCAL_MACHINE\\") + SystemInfoValue::kSubkey);
  if (!Is64BitWindows()) GTEST_SKIP() << "one registry view on 32-bit Windows";
  SystemInfoValue organization("RegisteredOrganization");
  SystemInfoValue owner("RegisteredOwner");
  // The two views get different texts padded with spaces. The helpers must read the 64-bit one and
  // trim it.
  ASSERT_TRUE(organization.Put(0, "  Thirty-two  ") && organization.Put(1, "  Sixty-four  "));
  ASSERT_TRUE(owner.Put(0, "Owner 32") && owner.Put(1, " Owner 64 "));
  EXPECT_EQ(RegisteredOrganization(), "Sixty-four");
  EXPECT_EQ(RegisteredOwner(), "Owner 64");

  // Nothing registered in the system's view: no organization, and the user
  // stands for the owner.
  ASSERT_TRUE(organization.Put(1, nullptr) && owner.Put(1, nullptr));
  // The 32-bit texts are still set but are ignored: an empty organization, and the user name for
  // the owner.
  EXPECT_EQ(RegisteredOrganization(), "");
  EXPECT_EQ(RegisteredOwner(), UserName());
}

TEST(UtilsLastError, SystemTextWithoutTrailingStopOrBreak) {
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER}) {
    SetLastError(code);
    // SetLastError just before the call gives LastErrorText a known code to describe.
    std::string text = LastErrorText();
    ASSERT_FALSE(text.empty()) << code;
    EXPECT_LE(text.size(), 256u);
    unsigned char last = static_cast<unsigned char>(text.back());
    // The last character must be neither whitespace nor a control character nor a period, so the
    // trailing full stop and line break of a system message are trimmed.
    EXPECT_TRUE(last > ' ' && last != '.') << code << ": [" << text << "]";
  }
  SetLastError(0x2000FFFF);  // no message for it
  EXPECT_EQ(LastErrorText(), "");
}

}  // namespace
}  // namespace vk
