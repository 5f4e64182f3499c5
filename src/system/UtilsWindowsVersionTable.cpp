/*
 * Turns a Windows version record into the launcher's view of the system. CorrectedWindowsVersion
 * swaps a reported 6.3 or later for the numbers in the kernel's product version. The Is tests read
 * the family from the record. WindowsNameOf maps the record through fixed tables to a short name
 * and an id bit, and WindowsInfoKeyFor gives the registry path of the family's CurrentVersion key.
 * No state is shared between calls.
 */
#include "system/UtilsWindowsVersionTable.h"

#include <span>

#include "system/VSUB.h"
#include "system/UtilsText.h"

namespace vk {

WindowsVersionRecord CorrectedWindowsVersion(const WindowsVersionRecord& reported,
                                             std::string_view kernelProductVersion) {
  WindowsVersionRecord v = reported;
  // Any record below 6 or with a minor below 3 comes back untouched, so 6.2 and a reported 10.0
  // both pass through as given.
  if (v.major < 6 || v.minor < 3) return v;
  std::string items = "." + std::string(kernelProductVersion) + ".";
  // A value of zero, a negative value or one too large for uint32 becomes 0. An item of -1 reads
  // as 0.
  auto item = [&items](int index) -> uint32_t {
    int64_t n = SUB::ItemInt64(items, index, 0);
    return n > 0 && n <= UINT32_MAX ? static_cast<uint32_t>(n) : 0;
  };
  // Without a readable kernel version the reported 6.3 is still the better
  // answer: zeros would make Windows 8.1 and later look like an unknown system.
  if (item(0) < 6) return v;
  // Only the first three items are used. Platform id and service pack stay as reported.
  v.major = item(0);
  v.minor = item(1);
  v.build = item(2);
  return v;
}

bool IsNtRecord(const WindowsVersionRecord& v) { return v.platformId == kPlatformNT; }

bool IsXpRecord(const WindowsVersionRecord& v) { return IsNtRecord(v) && v.major == 5 && v.minor == 1; }

bool IsWindows8OrLaterRecord(const WindowsVersionRecord& v) {
  // True for 6.2 or any major above 6: 10.0 passes, 6.1 does not. A record outside the NT platform
  // never passes.
  return IsNtRecord(v) && (v.major > 6 || (v.major == 6 && v.minor >= 2));
}

namespace {
struct NameRow {
  const char* versionText;
  const char* name;
  uint32_t id;
};

constexpr NameRow kNtNames[] = {
    {"4.0", "NT", kWinNT},        {"5.0", "2000", kWin2000}, {"5.1", "XP", kWinXP},
    {"5.2", "2003", kWin2003},    {"6.0", "Vista", kWinVista}, {"6.1", "7", kWin7},
    {"6.2", "8", kWin8},          {"6.3", "8.1", kWin81},     {"10.0", "10", kWin10},
};

// When is64BitWindows is set, these rows overwrite the NT rows. For 5.2 this means "2003" becomes
// "XP.64".
constexpr NameRow kNt64Names[] = {
    {"5.2", "XP.64", kWinXP64}, {"6.0", "Vista.64", kWinVista64}, {"6.1", "7.64", kWin7x64},
    {"6.2", "8.64", kWin8x64},  {"6.3", "8.1.64", kWin81x64},     {"10.0", "10.64", kWin10x64},
};

constexpr NameRow kServer64Names[] = {
    {"6.0", "2008.64", kWin2008x64},
    {"6.1", "2008R2.64", kWin2008R2x64},
    {"6.2", "2012.64", kWin2012x64},
    {"6.3", "2012R2.64", kWin2012R2x64},
};

// 6.0 is the only 32-bit server row. Other 32-bit server versions keep their workstation names.
constexpr NameRow kServer32Names[] = {
    {"6.0", "2008", kWin2008},
};

// Replaces name and id when the table has a row for the version.
bool ApplyRow(std::span<const NameRow> table, WindowsName& out) {
  // Exact text match on the version; the first matching row wins.
  for (const NameRow& row : table) {
    if (out.versionText == row.versionText) {
      out.name = row.name;
      out.id = row.id;
      return true;
    }
  }
  return false;
}
}  // namespace

WindowsName WindowsNameOf(const WindowsVersionRecord& v, bool is64BitWindows, bool isServer) {
  WindowsName out;
  // Built from the numbers, so major 4 with minor 10 gives "4.10", not "4.1".
  out.versionText = std::to_string(v.major) + "." + std::to_string(v.minor);
  out.servicePack = Trim(v.servicePack);
  out.build = v.build;
  switch (v.platformId) {
    // Win32s gets a name but keeps id 0. Unknown platforms keep both name and id empty.
    case kPlatformWin32s:
      out.name = "32S";
      break;
    case kPlatformWin9x:
      // 4.10 with build 3000 is renamed before the lookup, so it takes the "ME" row.
      if (out.versionText == "4.10" && v.build == 3000) out.versionText = "4.90";
      if (out.versionText == "4.0") {
        out.name = "95";
        out.id = kWin95;
      } else if (out.versionText == "4.10") {
        out.name = "98";
        out.id = kWin98;
      } else if (out.versionText == "4.90") {
        out.name = "ME";
        out.id = kWinME;
      } else {
        out.name = "9x";
        out.id = kWin95;
      }
      break;
    case kPlatformNT:
      // An unlisted NT version such as 6.4 becomes "NTx" with kWinNT, and the later tables will
      // not match it either.
      if (!ApplyRow(kNtNames, out)) {
        out.name = "NTx";
        out.id = kWinNT;
      }
      // The layers run in a fixed order, with each later match overwriting the one before. 6.1 on
      // a 64-bit server goes "7", then "7.64", then "2008R2.64".
      if (is64BitWindows) ApplyRow(kNt64Names, out);
      if (isServer) {
        ApplyRow(is64BitWindows ? std::span<const NameRow>(kServer64Names) : std::span<const NameRow>(kServer32Names),
                 out);
      }
      break;
    default:
      break;
  }
  return out;
}

std::string WindowsInfoKeyFor(bool nt) {
  std::string key = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  // The base key contains "Windows" once, so the NT form is "...\Microsoft\Windows
  // NT\CurrentVersion".
  return nt ? ReplaceAll(key, "Windows", "Windows NT") : key;
}

}  // namespace vk
