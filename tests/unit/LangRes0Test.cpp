/*
 * Checks the text rules for help strings: stripping enclosing bars, filling the <?> placeholder,
 * and the path of the English help file.
 */
#include <gtest/gtest.h>

#include "package/LangRes0Core.h"

namespace vk {
namespace {

// Bars go only when both ends have one; a lone bar counts as both ends and gives an empty string.
TEST(LangRes0, UnwrapsBarredValues) {
  struct Case {
    const char* stored;
    const char* text;
  } cases[] = {
      {"|  two spaces each side  |", "  two spaces each side  "},
      {"|", ""},
      {"||", ""},
      {"|||", "|"},
      {"|start only", "|start only"},
      {"end only|", "end only|"},
      {"plain", "plain"},
      {"a|b", "a|b"},
  };
  for (const Case& c : cases) EXPECT_EQ(UnwrapHelpValue(c.stored), c.text) << c.stored;
}

TEST(LangRes0, FillsEveryPlaceholderCaseSensitively) {
  EXPECT_EQ(FillHelpMessage("RunTimeDir (<?>)<P><P>Not Found!", "Java"), "RunTimeDir (Java)<P><P>Not Found!");
  EXPECT_EQ(FillHelpMessage("<?> and <?>", "x"), "x and x");
  // Every <?> is replaced, and the inserted text is not searched again.
  EXPECT_EQ(FillHelpMessage("<?> stays", "<?>"), "<?> stays");
  EXPECT_EQ(FillHelpMessage("no mark", "x"), "no mark");
}

TEST(LangRes0, FileUnderTheFolder) {
  EXPECT_EQ(HelpLanguageFileIn("C:\\Setup\\"), "C:\\Setup\\HELP\\English\\Vorkit.language.ini");
}

}  // namespace
}  // namespace vk
