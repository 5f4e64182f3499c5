#include "system/UtilsIni.h"

#include <windows.h>

#include "system/UtilsLastError.h"
#include "system/UtilsText.h"
#include "system/VDebugCore.h"
#include "system/WinOwners.h"

namespace vk {

namespace {
constexpr DWORD kReadBufferSize = 32769;
constexpr DWORD kLongValue = 10240;

// Guards reads against re-entry from window-message handlers; a critical
// section lets the owning thread enter again.
CriticalSection& IniLock() {
  static CriticalSection lock;
  return lock;
}

// The system wants NUL-terminated names; a name with a NUL inside would be
// cut short and name something else, so such a name counts as unusable.
bool UsableName(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }
}  // namespace

std::string ReadIniString(std::string_view file, std::string_view section, std::string_view key,
                          std::string_view def) {
  SectionLock held(IniLock());
  std::string result(def);
  if (!UsableName(section) || !UsableName(key) || file.find('\0') != std::string_view::npos) return result;
  try {
    std::string fileZ(file), sectionZ(section), keyZ(key), defZ(def);
    std::string buffer(kReadBufferSize, '\0');
    DWORD n = GetPrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), defZ.c_str(), buffer.data(),
                                       kReadBufferSize, fileZ.c_str());
    if (n > kLongValue) WriteLogLine("ReadIniString SizeError=" + std::to_string(n));
    // A value that fills the whole buffer was cut by the system: half a value
    // is worse than the default.
    if (n > 0 && n < kReadBufferSize - 1) result.assign(buffer.data(), n);
  } catch (...) {
    WriteLogLine("EXCEPTION --- Utils.ReadIniString()  " + LastErrorText());
  }
  return result;
}

int64_t ReadIniInt(std::string_view file, std::string_view section, std::string_view key, int64_t def) {
  return ToInt64(ReadIniString(file, section, key, std::to_string(def)), def);
}

bool WriteIniString(std::string_view file, std::string_view section, std::string_view key,
                    std::string_view value) {
  if (!UsableName(file) || !UsableName(section) || !UsableName(key)) return false;
  std::string fileZ(file), sectionZ(section), keyZ(key), valueZ(value);
  return WritePrivateProfileStringA(sectionZ.c_str(), keyZ.c_str(), valueZ.c_str(), fileZ.c_str()) != 0;
}

bool WriteIniInt(std::string_view file, std::string_view section, std::string_view key, int64_t value) {
  return WriteIniString(file, section, key, std::to_string(value));
}

}  // namespace vk
