// Translated texts from the help folder's language file, for the few messages
// that come from outside the package's language block. The file is
// <launcher folder>\HELP\English\Vorkit.language.ini, section "STRINGS"; a
// missing file, key or value gives the caller's default.
#pragma once
#include <string>
#include <string_view>

#include "package/LangRes0Core.h"

namespace vk {

// The file beside the running launcher.
std::string HelpLanguageFile();
std::string HelpString(std::string_view key, std::string_view def);
// HelpString with every "<?>" replaced by argument.
std::string HelpMessage(std::string_view key, std::string_view def, std::string_view argument);

}  // namespace vk
