// The packed 32-bit date-time of directory listings and its display.
//
//   bits 31..25 year - 1980   24..21 month   20..16 day
//   bits 15..11 hour          10..5  minute   4..0   second / 2
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace vm {

// The packed form of `t` in local time; 0 when the local year lies outside 1980..2107.
// Years from 2044 on give a negative number, which readers treat as unknown.
std::int32_t PackFileTime(std::time_t t);

// Decodes a packed date-time into the fields of `out` (tm_year etc., no time zone applied).
// False when a field is out of range (month 13, second 60, ...).
bool UnpackFileDate(std::int32_t packed, std::tm& out);

// The "c" format of a date-time: the locale's short date, then when the time is not exactly
// midnight a blank and the locale's long time. The locale is the user's LC_TIME as the
// environment names it (LC_ALL, LC_TIME, LANG), "C" when that locale is not installed.
// C locale: 2006-01-01 12:30:00 -> "01/01/06 12:30:00"; midnight -> "01/01/06".
std::string FormatDateTimeC(const std::tm& t);

// FormatDateTimeC of the packed date when it is greater than 0 and decodes, else "(unknown)".
std::string FormatFileDate(std::int32_t packed);

}  // namespace vm
