// Calendar times broken down in the local time zone.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vorlax {

struct CalendarTime {
  int32_t second = 0;        // 0-60
  int32_t minute = 0;        // 0-59
  int32_t hour = 0;          // 0-23
  int32_t day = 1;           // day of the month, 1-31
  int32_t month = 1;         // 1-12
  int32_t year = 1970;       // four digits
  int32_t weekday = 4;       // 0 = Sunday
  int32_t day_of_year = 0;   // 0-365
  std::string zone;          // the zone's name or abbreviation, maybe empty
};

// Seconds since 1970-01-01 00:00 UTC in local time; nullopt when the system
// cannot break it down.
std::optional<CalendarTime> LocalTime(int64_t seconds);

}  // namespace vorlax
