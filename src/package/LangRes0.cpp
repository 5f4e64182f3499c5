#include "package/LangRes0.h"

#include <windows.h>

#include "system/BinFile.h"
#include "system/UtilsIni.h"

namespace vk {

namespace {
// The running launcher's folder with a trailing backslash; empty when its
// path does not fit the system's buffer.
std::string OwnFolder() {
  char path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= MAX_PATH) return "";
  std::string folder(path, n);
  return folder.substr(0, folder.find_last_of('\\') + 1);
}
}  // namespace

std::string HelpLanguageFile() {
  // Never a relative path: that would be looked for in the current folder.
  std::string folder = OwnFolder();
  return folder.empty() ? "" : HelpLanguageFileIn(folder);
}

std::string HelpString(std::string_view key, std::string_view def) {
  std::string file = HelpLanguageFile();
  if (file.empty() || !FileExists(file)) return std::string(def);
  std::string value = ReadIniString(file, "STRINGS", key, "");
  if (value.empty()) return std::string(def);
  return UnwrapHelpValue(value);
}

std::string HelpMessage(std::string_view key, std::string_view def, std::string_view argument) {
  return FillHelpMessage(HelpString(key, def), argument);
}

}  // namespace vk
