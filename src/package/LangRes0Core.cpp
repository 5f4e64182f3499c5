/*
 * Pure string steps for the help language file: building its path from a folder that already ends
 * in a backslash, stripping the guarding bars from a value, and filling "<?>" placeholders.
 */
#include "package/LangRes0Core.h"
#include "system/UtilsText.h"

namespace vk {

std::string HelpLanguageFileIn(std::string_view folderWithBackslash) {
  std::string path(folderWithBackslash);
  path += "HELP\\English\\Vorkit.language.ini";
  return path;
}

std::string UnwrapHelpValue(std::string_view value) {
  if (value == "|") return "";
  if (value.size() > 1 && value.front() == '|' && value.back() == '|') {
    return std::string(value.substr(1, value.size() - 2));
  }
  return std::string(value);
}

std::string FillHelpMessage(std::string_view text, std::string_view argument) {
  return ReplaceAll(text, "<?>", argument);
}

}  // namespace vk
