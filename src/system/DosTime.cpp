/*
 * Converts between packed DOS date-times and calendar fields or Unix seconds. Packing clamps each
 * field into the range its bits can hold, and unpacking checks that the fields form a plausible
 * date. The Unix conversions go through the C library's local-time functions, so both directions
 * depend on the process time zone. The POSIX file code uses them to set and read modification
 * times.
 */
#include "system/DosTime.h"

#include <algorithm>
#include <ctime>

namespace vk {

// The year 2107 is 1980 plus 127, the most that 7 bits hold. For 2024-03-15 10:30:45 the date word
// is (44<<9)|(3<<5)|15 = 22639 and the time word is (10<<11)|(30<<5)|22 = 21462. Odd seconds are
// lost, so 45 unpacks as 44. The day is clamped to 1..31 without regard to the month.
uint32_t PackDosDateTime(const DosFields& f) {
  int year = std::clamp(f.year, 1980, 2107) - 1980;
  int month = std::clamp(f.month, 1, 12);
  int day = std::clamp(f.day, 1, 31);
  int hour = std::clamp(f.hour, 0, 23);
  int minute = std::clamp(f.minute, 0, 59);
  int second = std::clamp(f.second, 0, 59);
  uint32_t date = (static_cast<uint32_t>(year) << 9) | (month << 5) | day;
  uint32_t time = (static_cast<uint32_t>(hour) << 11) | (minute << 5) | (second / 2);
  return (date << 16) | time;
}

// Only day >= 1 is checked because 5 bits cannot exceed 31. A day such as February 31 passes the
// check and is left for mktime to normalise.
bool UnpackDosDateTime(uint32_t value, DosFields& f) {
  uint32_t date = value >> 16, time = value & 0xFFFF;
  f.year = 1980 + static_cast<int>(date >> 9);
  f.month = static_cast<int>((date >> 5) & 0x0F);
  f.day = static_cast<int>(date & 0x1F);
  f.hour = static_cast<int>(time >> 11);
  f.minute = static_cast<int>((time >> 5) & 0x3F);
  f.second = static_cast<int>(time & 0x1F) * 2;
  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.hour < 24 && f.minute < 60 && f.second < 60;
}

int64_t DosDateTimeToUnix(uint32_t value) {
  DosFields f{};
  if (!UnpackDosDateTime(value, f)) return -1;
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  // A value of -1 lets mktime decide whether daylight saving applies for that local date.
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  return t == static_cast<std::time_t>(-1) ? -1 : static_cast<int64_t>(t);
}

uint32_t UnixToDosDateTime(int64_t unixSeconds) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm tm{};
#ifdef _WIN32
  if (localtime_s(&tm, &t) != 0) return 0;
#else
  if (localtime_r(&t, &tm) == nullptr) return 0;
#endif
  // A time before 1980 becomes 1980-01-01 00:00. Clamping only the year would keep the earlier
  // month and day, for example 1975-06-10 would become 1980-06-10.
  if (tm.tm_year + 1900 < 1980) return PackDosDateTime({1980, 1, 1, 0, 0, 0});
  return PackDosDateTime({tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec});
}

}  // namespace vk
