// DOS date-time values: date in the high word (years since 1980, month, day),
// time in the low word (hours, minutes, two-second units), local time.
#pragma once
#include <cstdint>

namespace vk {

struct DosFields {
  int year, month, day, hour, minute, second;
};

uint32_t PackDosDateTime(const DosFields& f);      // out-of-range fields are clamped
bool UnpackDosDateTime(uint32_t value, DosFields& f);  // false for an impossible date

// Conversions through the local time zone; -1 / 0 when not representable.
int64_t DosDateTimeToUnix(uint32_t value);
uint32_t UnixToDosDateTime(int64_t unixSeconds);

}  // namespace vk
