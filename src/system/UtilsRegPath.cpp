/*
 * Pure text rules for registry paths and values. SplitRegistryPath cuts a path at its first
 * backslash and hands the first part to RootKeyFromName, which looks it up in a table of long and
 * short root names. RegistryValueText turns value bytes that were already fetched into text.
 */
#include "system/UtilsRegPath.h"

#include "system/UtilsText.h"

namespace vk {

namespace {
struct RootName {
  const char* longName;
  const char* shortName;
  RegRoot root;
};

constexpr RootName kRootNames[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", RegRoot::ClassesRoot},
    {"HKEY_CURRENT_USER", "HKCU", RegRoot::CurrentUser},
    {"HKEY_LOCAL_MACHINE", "HKLM", RegRoot::LocalMachine},
    {"HKEY_USERS", "HKU", RegRoot::Users},
    {"HKEY_CURRENT_CONFIG", "HKCC", RegRoot::CurrentConfig},
    {"HKEY_DYN_DATA", "HKDD", RegRoot::DynData},
};
}  // namespace

RegRoot RootKeyFromName(std::string_view name) {
  std::string upper = UpperCase(name);
  for (const RootName& entry : kRootNames) {
    if (upper == entry.longName || upper == entry.shortName) return entry.root;
  }
  // No match, including an empty name, falls back to the current user.
  return RegRoot::CurrentUser;
}

RegistryPath SplitRegistryPath(std::string_view path) {
  RegistryPath result;
  std::string trimmed = Trim(path);
  result.subkey = trimmed;
  if (!StartsWith("HK", trimmed, true)) return result;
  // E.g. "HKLM\SOFTWARE\X" gives LocalMachine and "SOFTWARE\X"; "HKLM" alone gives an empty
  // subkey; "HKXX\Foo" gives CurrentUser and "Foo".
  size_t slash = trimmed.find('\\');
  if (slash == std::string::npos) {
    result.root = RootKeyFromName(trimmed);
    result.subkey.clear();
  } else {
    result.root = RootKeyFromName(std::string_view(trimmed).substr(0, slash));
    result.subkey = trimmed.substr(slash + 1);
  }
  return result;
}

std::string RegistryValueText(uint32_t type, std::string_view data) {
  if (type == kRegDword && data.size() == 4) {
    uint32_t value = 0;
    // Little-endian: bytes 2A 00 00 00 give 42.
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(data[i]);
    return std::to_string(value);
  }
  if (type == kRegMultiSz && data.size() > 2) {
    // E.g. "a\0b\0\0" gives "a<0>b"; data made only of NULs gives empty text.
    size_t end = data.find_last_not_of('\0');
    std::string text;
    if (end == std::string_view::npos) return text;
    for (char ch : data.substr(0, end + 1)) {
      if (ch == '\0') text += "<0>";
      else text += ch;
    }
    return text;
  }
  return std::string(data.substr(0, data.find('\0')));
}

}  // namespace vk
