/*
 * DOS date-time packing: fields survive a pack and unpack, a value round trips through Unix time,
 * and a packed 0, whose month is 0, is refused and converts to -1.
 */
#include <gtest/gtest.h>

#include "system/DosTime.h"

namespace vk {
namespace {

TEST(DosTime, PacksAndUnpacksFieldByField) {
  DosFields in{2026, 12, 6, 13, 45, 58}, out{};
  ASSERT_TRUE(UnpackDosDateTime(PackDosDateTime(in), out));
  EXPECT_EQ(out.year, 2026);
  EXPECT_EQ(out.month, 12);
  EXPECT_EQ(out.day, 6);
  EXPECT_EQ(out.hour, 13);
  EXPECT_EQ(out.minute, 45);
  EXPECT_EQ(out.second, 58);
}

TEST(DosTime, RoundTripsThroughLocalTime) {
  uint32_t value = PackDosDateTime({2024, 2, 29, 23, 59, 58});
  EXPECT_EQ(UnixToDosDateTime(DosDateTimeToUnix(value)), value);
}

TEST(DosTime, RejectsImpossibleDates) {
  DosFields f{};
  EXPECT_FALSE(UnpackDosDateTime(0, f));  // month 0
  EXPECT_EQ(DosDateTimeToUnix(0), -1);
}

}  // namespace
}  // namespace vk
