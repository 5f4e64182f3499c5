// Windows primary language ids and the language names that pick a section of
// the package's language block.
#pragma once
#include <string>

namespace vk {

// The table's name for a primary language id, or empty. The lookup is a
// substring test on the stored items, quirks included (43 gives DUTCH(STANDARD)).
std::string LanguageName(int primaryLanguageId);

// The thread locale recorded at start-up: the launcher sets it from the system
// once; its low 10 bits are the primary language id, and a locale of 0 reads as
// English (9).
void SetSystemLocale(unsigned localeId);
std::string SystemLanguageName();

}  // namespace vk
