// The language-id table and the system language that picks a language section.
#include "package/SLangId.h"

#include <string_view>

#include "system/VSUB.h"
#include "system/UtilsText.h"

namespace vk {

namespace {

// Windows primary language ids in decimal (the first 43 items), then full
// locale ids. The names are padded so that the "=" signs line up; the padding
// and the order are part of the lookup (the first item that holds the digits
// wins), so the table is kept exactly as published.
constexpr std::string_view kLanguageIdTable =
    "|AFRIKAANS    = 54"
    "|ALBANIAN     = 28"
    "|ARABIC       = 01"
    "|BASQUE       = 45"
    "|BELARUSIAN   = 35"
    "|BULGARIAN    = 02"
    "|CATALAN      = 03"
    "|CHINESE      = 04"
    "|CROATIAN     = 26"
    "|CZECH        = 05"
    "|DANISH       = 06"
    "|DUTCH        = 19"
    "|ENGLISH      = 09"
    "|ESTONIAN     = 37"
    "|FAEROESE     = 56"
    "|FARSI        = 41"
    "|FINNISH      = 11"
    "|FRENCH       = 12"
    "|GERMAN       = 07"
    "|GREEK        = 08"
    "|HEBREW       = 13"
    "|HUNGARIAN    = 14"
    "|ICELANDIC    = 15"
    "|INDONESIAN   = 33"
    "|ITALIAN      = 16"
    "|JAPANESE     = 17"
    "|KOREAN       = 18"
    "|LATVIAN      = 38"
    "|LITHUANIAN   = 39"
    "|NORWEGIAN    = 20"
    "|POLISH       = 21"
    "|PORTUGUESE   = 22"
    "|ROMANIAN     = 24"
    "|RUSSIAN      = 25"
    "|SERBIAN      = 26"
    "|SLOVAK       = 27"
    "|SLOVENIAN    = 36"
    "|SPANISH      = 10"
    "|SWEDISH      = 29"
    "|THAI         = 30"
    "|TURKISH      = 31"
    "|UKRAINIAN    = 34"
    "|VIETNAMESE   = 42"
    "|CHINESE(SIMPLIFIED)  = 2052"
    "|CHINESE(TRADITIONAL) = 1028"
    "|DUTCH(FLEMISH)       = 2067"
    "|DUTCH(STANDARD)      = 1043"
    "|PORTUGUESE(PORTUGAL) = 2070"
    "|PORTUGUESE(BRAZIL)   = 1046"
    "|SERBIAN(LATIN)       = 2074"
    "|SERBIAN(CYRILIC)     = 3098"
    "|";

constexpr unsigned kEnglishLanguageId = 9;

// Process-wide: the thread locale the launcher recorded at start-up.
struct SLangIdProcessState {
  unsigned systemLocale = 0;
};

SLangIdProcessState& ProcessState() {
  static SLangIdProcessState state;
  return state;
}

}  // namespace

std::string LanguageName(int primaryLanguageId) {
  // A substring test over the whole item: a two-digit id may also match
  // inside a four-digit locale id further down (43 finds 1043).
  std::string digits = ZeroPad(primaryLanguageId, 2);
  int count = SUB::Count(kLanguageIdTable);
  for (int i = 0; i < count; ++i) {
    std::string item = SUB::Item(kLanguageIdTable, i, "");
    size_t equals = item.find('=');
    if (item.find(digits) != std::string::npos && equals != std::string::npos && equals > 0)
      return Trim(std::string_view(item).substr(0, equals));
  }
  return "";
}

void SetSystemLocale(unsigned localeId) { ProcessState().systemLocale = localeId; }

std::string SystemLanguageName() {
  unsigned locale = ProcessState().systemLocale;
  unsigned primary = locale == 0 ? kEnglishLanguageId : (locale & 0x3FF);
  return LanguageName(static_cast<int>(primary));
}

}  // namespace vk
