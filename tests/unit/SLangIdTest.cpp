#include <gtest/gtest.h>

#include "package/SLangId.h"

namespace vk {
namespace {

TEST(SLangId, LanguageNameIsASubstringLookupInTableOrder) {
  struct Case {
    int id;
    const char* name;
  } cases[] = {
      {9, "ENGLISH"},
      {7, "GERMAN"},
      {10, "SPANISH"},
      {4, "CHINESE"},               // never CHINESE(SIMPLIFIED)
      {26, "CROATIAN"},             // the earlier of the two items with 26
      {54, "AFRIKAANS"},
      {42, "VIETNAMESE"},
      // Two-digit ids found inside the four-digit locale ids further down.
      {43, "DUTCH(STANDARD)"},
      {46, "PORTUGUESE(BRAZIL)"},
      {52, "CHINESE(SIMPLIFIED)"},
      {67, "DUTCH(FLEMISH)"},
      {70, "PORTUGUESE(PORTUGAL)"},
      {74, "SERBIAN(LATIN)"},
      {98, "SERBIAN(CYRILIC)"},
      {1028, "CHINESE(TRADITIONAL)"},
      // Ids that occur nowhere.
      {32, ""},
      {44, ""},
      {0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageName(c.id), c.name) << c.id;
}

TEST(SLangId, SystemLanguageFromTheLowTenBitsOfTheLocale) {
  struct Case {
    unsigned locale;
    const char* name;
  } cases[] = {
      {0, "ENGLISH"},        // unknown locale
      {0x0407, "GERMAN"},
      {0x0C07, "GERMAN"},    // another sublanguage
      {0x0804, "CHINESE"},
      {0x0413, "DUTCH"},     // 0x13 = 19
      {0x0400, ""},          // neutral: no name, English is the fallback
  };
  for (const Case& c : cases) {
    SetSystemLocale(c.locale);
    EXPECT_EQ(SystemLanguageName(), c.name) << std::hex << c.locale;
  }
  SetSystemLocale(0);
}

}  // namespace
}  // namespace vk
