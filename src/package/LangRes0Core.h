// The portable half of the help folder's language file (unit LangRes0): the
// pure steps of finding and reading it.
#pragma once
#include <string>
#include <string_view>

namespace vk {

std::string HelpLanguageFileIn(std::string_view folderWithBackslash);
// "|" around a value keeps its outer spaces: "| a |" gives " a ", "|" alone
// gives empty, a value with "|" at one end only stays as it is.
std::string UnwrapHelpValue(std::string_view value);
std::string FillHelpMessage(std::string_view text, std::string_view argument);

}  // namespace vk
