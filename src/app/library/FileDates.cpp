/*
 * Converts times to and from the 32-bit DOS date and time format and formats them for display in
 * the user's locale. The date sits in the upper 16 bits and the time in the lower 16, in
 * two-second steps.
 */
#include "app/library/FileDates.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>

namespace vm {

// Uses local time and returns 0 for a time it can't hold. 2024-03-15 10:30:20 gives date 0x586F
// and time 0x53CA, so 0x586F53CA.
std::int32_t PackFileTime(std::time_t t) {
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  int year = tm.tm_year + 1900;
  // The year has seven bits, counted from 1980, which ends at 2107.
  if (year < 1980 || year > 2107) return 0;
  std::uint32_t date = (static_cast<std::uint32_t>(year - 1980) << 9) |
                       (static_cast<std::uint32_t>(tm.tm_mon + 1) << 5) |
                       static_cast<std::uint32_t>(tm.tm_mday);
  // A leap second (tm_sec 60) is kept in the last even second of the minute.
  std::uint32_t time = (static_cast<std::uint32_t>(tm.tm_hour) << 11) |
                       (static_cast<std::uint32_t>(tm.tm_min) << 5) |
                       static_cast<std::uint32_t>(std::min(tm.tm_sec, 59) / 2);
  return static_cast<std::int32_t>((date << 16) | time);
}

bool UnpackFileDate(std::int32_t packed, std::tm& out) {
  // Unsigned, so that shifting a negative value doesn't drag in sign bits.
  auto bits = static_cast<std::uint32_t>(packed);
  std::uint32_t date = bits >> 16, time = bits & 0xFFFF;
  int year = 1980 + static_cast<int>(date >> 9), month = (date >> 5) & 15, day = date & 31;
  int hour = time >> 11, minute = (time >> 5) & 63, second = (time & 31) * 2;
  static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month is checked first because its four bits allow 0 to 15, which would index outside
  // kDays.
  if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1]) return false;
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  // The bit fields can hold hour 31, minute 63 and second 62, so each needs its own limit. On
  // failure, out is left unchanged.
  if (hour > 23 || minute > 59 || second > 59) return false;
  out = std::tm{};
  out.tm_year = year - 1900;
  out.tm_mon = month - 1;
  out.tm_mday = day;
  out.tm_hour = hour;
  out.tm_min = minute;
  out.tm_sec = second;
  // Day of the week for %a-style locale formats (Sakamoto's method).
  static const int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int y = month < 3 ? year - 1 : year;
  // For 2024-03-15: 2024 + 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 = 5, a Friday. January and
  // February count with the previous year.
  out.tm_wday = (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day) % 7;
  return true;
}

std::string FormatDateTimeC(const std::tm& t) {
  // A separate locale object leaves the process-wide locale alone; "C" is the fallback when the
  // environment's locale can't be loaded.
  locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
  if (!loc) loc = newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
  auto format = [&](const char* pattern) {
    char buf[256];
    std::size_t n = strftime_l(buf, sizeof buf, pattern, &t, loc);
    return std::string(buf, n);
  };
  std::string text = format(nl_langinfo_l(D_FMT, loc));
  // Midnight exactly is shown as a date without a time.
  if (t.tm_hour != 0 || t.tm_min != 0 || t.tm_sec != 0)
    text += " " + format(nl_langinfo_l(T_FMT, loc));
  freelocale(loc);
  return text;
}

std::string FormatFileDate(std::int32_t packed) {
  std::tm tm{};
  if (packed <= 0 || !UnpackFileDate(packed, tm)) return "(unknown)";
  return FormatDateTimeC(tm);
}

}  // namespace vm
