/*
 * Expands strftime-style formats into a std::string. FormatTime walks the format, copies plain
 * characters, reads an optional '#' flag and hands each conversion letter to AppendConversion. The
 * composite conversions %c, %x and %X call FormatTime again with fixed formats, so the long forms
 * reuse the single-field code. Numbers go through AppendNumber, and day and month names come from
 * the English tables, with "?" for fields outside their ranges.
 */
#include "text/time_format.h"

#include <cstdio>

namespace vorlax {
namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};

const char* DayName(const TimeFields& t) {
  return (t.weekday >= 0 && t.weekday < 7) ? kDayNames[t.weekday] : "?";
}
const char* MonthName(const TimeFields& t) {
  return (t.month >= 1 && t.month <= 12) ? kMonthNames[t.month - 1] : "?";
}

// A number with `width` digits, or without leading zeros when `trim`.
void AppendNumber(std::string& out, int32_t value, int width, bool trim) {
  char text[16];
  // The '*' width takes the next argument. With trim it is 1, so 5 prints as "5" and 123 as "123";
  // otherwise 5 with width 2 prints as "05".
  std::snprintf(text, sizeof text, "%0*d", trim ? 1 : width, static_cast<int>(value));
  out += text;
}

// Week of the year with weeks starting on `first_day` (0 Sunday, 1 Monday);
// days before the first such day are week 0.
int32_t WeekOfYear(const TimeFields& t, int32_t first_day) {
  // Counts back to the most recent first_day. With first_day 0, day_of_year 4 falling on a Sunday
  // gives (4 + 7 - 0) / 7 = week 1, while day 0 falling on a Wednesday gives (0 + 7 - 3) / 7 =
  // week 0.
  int32_t weekday_from_first = (t.weekday + 7 - first_day) % 7;
  return (t.day_of_year + 7 - weekday_from_first) / 7;
}

void AppendConversion(std::string& out, char conversion, bool alternate, const TimeFields& t) {
  // Midnight and noon both show as 12: hour 0 gives 12, 12 gives 12 and 13 gives 1.
  int32_t hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  switch (conversion) {
    case 'a': out.append(DayName(t), 3); break;
    case 'A': out += DayName(t); break;
    case 'b': out.append(MonthName(t), 3); break;
    case 'B': out += MonthName(t); break;
    case 'c':
      if (alternate) {
        out += FormatTime("%A, %B %#d, %Y, %H:%M:%S", t);
      } else {
        out += FormatTime("%m/%d/%y %H:%M:%S", t);
      }
      break;
    case 'd': AppendNumber(out, t.day, 2, alternate); break;
    case 'H': AppendNumber(out, t.hour, 2, alternate); break;
    case 'I': AppendNumber(out, hour12, 2, alternate); break;
    case 'j': AppendNumber(out, t.day_of_year + 1, 3, alternate); break;
    case 'm': AppendNumber(out, t.month, 2, alternate); break;
    case 'M': AppendNumber(out, t.minute, 2, alternate); break;
    case 'p': out += t.hour < 12 ? "AM" : "PM"; break;
    case 'S': AppendNumber(out, t.second, 2, alternate); break;
    case 'U': AppendNumber(out, WeekOfYear(t, 0), 2, alternate); break;
    case 'w': AppendNumber(out, t.weekday, 1, alternate); break;
    case 'W': AppendNumber(out, WeekOfYear(t, 1), 2, alternate); break;
    case 'x':
      out += alternate ? FormatTime("%A, %B %#d, %Y", t) : FormatTime("%m/%d/%y", t);
      break;
    case 'X': out += FormatTime("%H:%M:%S", t); break;
    // Adding 100 before the second % keeps the result in 0..99 for years below 0: year -1 gives -1
    // % 100 = -1, then 99.
    case 'y': AppendNumber(out, ((t.year % 100) + 100) % 100, 2, alternate); break;
    case 'Y': AppendNumber(out, t.year, 4, alternate); break;
    case 'z':
    case 'Z': out += t.zone; break;
    case '%': out += '%'; break;
    default: break;  // unknown: nothing
  }
}

}  // namespace

std::string FormatTime(std::string_view format, const TimeFields& time) {
  std::string out;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c != '%') {
      out += c;
      continue;
    }
    if (++i >= format.size()) break;  // a lone '%' at the end writes nothing
    bool alternate = false;
    // '#' only flags the letter after it, and "%#" at the very end writes nothing.
    if (format[i] == '#') {
      alternate = true;
      if (++i >= format.size()) break;
    }
    AppendConversion(out, format[i], alternate, time);
  }
  return out;
}

}  // namespace vorlax
