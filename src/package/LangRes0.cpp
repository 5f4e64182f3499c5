#include "package/LangRes0.h"


#include <windows.h>

#include "system/BinFile.h"
#include "system/Files.h"
#include "system/UtilsIni.h"

namespace vk {

std::string HelpLanguageFile() {
  // Never a relative path: that would be looked for in the current folder.
  std::string folder = OwnExeDir(true);
  return folder.size() < 2 ? "" : HelpLanguageFileIn(folder);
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
