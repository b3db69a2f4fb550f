// Formatting a broken-down time the way the Windows C runtime's strftime
// does in its default locale: English names, "%c" as "%m/%d/%y %H:%M:%S",
// and the '#' flag ("%#d" gives 5, not 05; "%#c" and "%#x" the long forms).
// Games written for that runtime print the same text here.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vorlax {

struct TimeFields {
  int32_t second = 0;
  int32_t minute = 0;
  int32_t hour = 0;
  int32_t day = 1;           // 1-31
  int32_t month = 1;         // 1-12
  int32_t year = 1970;
  int32_t weekday = 4;       // 0 = Sunday
  int32_t day_of_year = 0;   // 0-365
  std::string zone;
};

// An unknown conversion writes nothing. The result is cut at nothing: the
// caller applies its own limit.
std::string FormatTime(std::string_view format, const TimeFields& time);

}  // namespace vorlax
