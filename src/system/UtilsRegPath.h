// Registry values named by one path string ("HKLM\SOFTWARE\Molbrent") and the
// text the launcher makes of their data. Pure: the Win32 side opens the key and
// queries the value; everything decided about names and bytes is here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vk {

// The root keys a path can name. The performance-data root has no name and
// cannot be reached.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig, DynData };

// A long ("HKEY_LOCAL_MACHINE") or short ("HKLM") root name in any case; any
// other name gives the current user's root.
RegRoot RootKeyFromName(std::string_view name);

struct RegistryPath {
  RegRoot root = RegRoot::CurrentUser;
  std::string subkey;  // empty: the root key itself
};

// Splits at the first backslash when the trimmed path begins with "HK";
// any other path is a subkey of the current user's root.
RegistryPath SplitRegistryPath(std::string_view path);

// Value types, numbered as the registry numbers them.
enum RegType : uint32_t {
  kRegNone = 0,
  kRegSz = 1,
  kRegExpandSz = 2,
  kRegBinary = 3,
  kRegDword = 4,
  kRegMultiSz = 7,
};

// A 4-byte number as unsigned decimal; a multi-string with its trailing NULs
// dropped and each inner NUL written "<0>"; anything else up to its first NUL.
std::string RegistryValueText(uint32_t type, std::string_view data);

}  // namespace vk
