// Version resources through the system's version library. The library is
// looked up at run time from the system folder: an import would be resolved by
// the loader's default search, which starts in the launcher's own folder.
#include "system/UtilsVersion.h"

#include <windows.h>

#include <cstring>
#include <vector>

#include "system/Win64.h"
#include "system/VDebugCore.h"

namespace vk {

namespace {

using SizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using InfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using QueryFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

struct VersionLibrary {
  SizeFn size = LoadFunctionAs<SizeFn>("version.dll", "GetFileVersionInfoSizeA");
  InfoFn info = LoadFunctionAs<InfoFn>("version.dll", "GetFileVersionInfoA");
  QueryFn query = LoadFunctionAs<QueryFn>("version.dll", "VerQueryValueA");
  bool Usable() const { return size && info && query; }
};

const VersionLibrary& Version() {
  static const VersionLibrary library;
  return library;
}

// Unqualified calls to VerQueryValueA in this namespace reach this wrapper, not the system import.
// When the pointer could not be loaded it gives FALSE instead of calling through null.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
  return Version().query && Version().query(block, subBlock, buffer, length);
}

// The buffer is zeroed and one byte longer than the size passed. The clamp means a truncated name,
// reported with length MAX_PATH, yields exactly MAX_PATH characters and never reads past the
// buffer.
std::string OwnPath() {
  char path[MAX_PATH + 1] = {};
  DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return std::string(path, length < MAX_PATH ? length : MAX_PATH);
}

// The file's whole version information, or an empty buffer.
std::vector<char> ReadVersionInfo(const std::string& path, DWORD& error) {
  DWORD ignored = 0;
  if (!Version().Usable()) {
    error = ERROR_PROC_NOT_FOUND;
    return {};
  }
  DWORD size = Version().size(path.c_str(), &ignored);
  // Read straight after the size call, so a zero size reaches the caller's log line with its error
  // code.
  error = GetLastError();
  if (size == 0) return {};
  // The buffer is never smaller than 16384 bytes, and its full size is what the info call is told.
  // A reported size of 1200 still gets a 16384-byte buffer.
  std::vector<char> info(size < 16384 ? 16384 : size);
  if (!Version().info(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data())) {
    error = GetLastError();
    return {};
  }
  return info;
}

// The defaults (width 1, parts 4) keep the text as built. Width 1 with parts 3 turns
// "10.0.19041.1" into "10.0.19041", and width 2 with parts 4 pads each number to two digits.
std::string Shaped(std::string version, int width, int parts) {
  return width > 1 || parts < 4 ? ReformatVersion(version, width, parts) : version;
}

}  // namespace

std::string GetExeVersion(const std::string& fileName, int width, int parts) {
  std::string path = fileName.empty() ? OwnPath() : fileName;
  DWORD error = 0;
  std::vector<char> info = ReadVersionInfo(path, error);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root query must yield a complete VS_FIXEDFILEINFO with the fixed-info signature. Anything
  // less is logged and gives "".
  if (info.empty() || !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      !fixed || length < sizeof(VS_FIXEDFILEINFO) || fixed->dwSignature != 0xFEEF04BD) {
    WriteLogLine(ErrorRecordText("Utils.GetExeVersion()", "",
                                 "No version information in " + path + " (error " + std::to_string(error) + ")"));
    return "";
  }
  // The high word of MS is the first number and its low word the second; LS holds the third and
  // fourth. MS 0x000A0000 starts the text with "10.0".
  const std::string text = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                           std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                           std::to_string(HIWORD(fixed->dwFileVersionLS)) + "." +
                           std::to_string(LOWORD(fixed->dwFileVersionLS));
  return Shaped(text, width, parts);
}

std::string GetProductVersion(const std::string& fileName, int width, int parts) {
  std::string path = fileName.empty() ? OwnPath() : fileName;
  DWORD error = 0;
  std::vector<char> info = ReadVersionInfo(path, error);
  // Unlike GetExeVersion, every failure here returns "" without a log line.
  if (info.empty()) return "";
  struct Translation {
    WORD language, codePage;
  }* translation = nullptr;
  UINT length = 0;
  // Only the first language and code page pair is used, even when the resource lists several.
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                      &length) ||
      !translation || length < sizeof(Translation))
    return "";
  std::string query = "\\StringFileInfo\\";
  // Each word becomes four lowercase hex digits, high nibble first. Language 0x0409 with code page
  // 0x04B0 gives "040904b0".
  for (WORD part : {translation->language, translation->codePage})
    for (int nibble = 12; nibble >= 0; nibble -= 4) query += "0123456789abcdef"[(part >> nibble) & 15];
  query += "\\ProductVersion";
  char* value = nullptr;
  length = 0;
  if (!VerQueryValueA(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &length) || !value) return "";
  // strnlen stops at the reported length, so a value with no terminator is not read past its end.
  std::string version(value, strnlen(value, length));
  for (char& c : version)
    if (c == ',') c = '.';
  return Shaped(version, width, parts);
}

}  // namespace vk
