#include <time.h>

#include "platform/calendar.h"

namespace vorlax {

std::optional<CalendarTime> LocalTime(int64_t seconds) {
  time_t when = static_cast<time_t>(seconds);
  struct tm parts {};
  // The zone may have been changed through the environment since the last call.
  tzset();
  if (!localtime_r(&when, &parts)) return std::nullopt;
  CalendarTime out;
  out.second = parts.tm_sec;
  out.minute = parts.tm_min;
  out.hour = parts.tm_hour;
  out.day = parts.tm_mday;
  out.month = parts.tm_mon + 1;
  out.year = parts.tm_year + 1900;
  out.weekday = parts.tm_wday;
  out.day_of_year = parts.tm_yday;
  if (parts.tm_zone) out.zone = parts.tm_zone;
  return out;
}

}  // namespace vorlax
