#include <gtest/gtest.h>

#include "system/UtilsVersionCore.h"

namespace vk {
namespace {

TEST(ReformatVersion, PartsAndWidths) {
  struct Case {
    const char* text;
    int width, parts;
    const char* out;
  } cases[] = {
      {"6.3.9600.17415", 1, 2, "6.3"},
      {"6.3.9600.17415", 2, 4, "06.03.9600.17415"},
      {"7.0.2.99", 1, 4, "7.0.2.99"},
      {"1, 2, 3", 1, 4, "1.2.3.0"},          // commas and blanks of a resource string
      {"6.1.7601.17514 (win7sp1_rtm.101119-1850)", 1, 3, "6.1.7601"},
      {"1..3", 1, 3, "1.0.3"},                // an empty number counts as 0
      {"", 1, 2, "0.0"},
      {"007.000123", 1, 2, "7.123"},
      {"99999999999999999999999.1", 1, 2, "99999999999999999999999.1"},  // no overflow
      {"5.1", 3, 1, "005"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReformatVersion(c.text, c.width, c.parts), c.out) << c.text << " " << c.width << " " << c.parts;
}

}  // namespace
}  // namespace vk
