/*
 * Checks FormatTime, which expands strftime-style conversions over a TimeFields value, including
 * the "#" flag that drops leading zeros or picks the long date forms.
 */
#include "text/time_format.h"

#include <gtest/gtest.h>

namespace vorlax {
namespace {

// Sunday, 5 March 2006, 09:07:03 (day 63 of the year).
TimeFields March5() {
  return TimeFields{.second = 3, .minute = 7, .hour = 9, .day = 5, .month = 3, .year = 2006,
                    .weekday = 0, .day_of_year = 63, .zone = "UTC"};
}

// %j prints day_of_year plus one, so 63 gives "064". %U and %W count weeks from Sunday and from
// Monday, giving 10 and 09 for this Sunday.
TEST(TimeFormatTest, ConversionsFollowTheWindowsRuntime) {
  const std::pair<const char*, const char*> cases[] = {
      {"%b %#d, %Y", "Mar 5, 2006"},
      {"%a %A %b %B", "Sun Sunday Mar March"},
      {"%d/%m/%y %H:%M:%S", "05/03/06 09:07:03"},
      {"%#d/%#m %#H:%#M:%#S", "5/3 9:7:3"},
      {"%I %p %j %#j %w", "09 AM 064 64 0"},
      {"%c", "03/05/06 09:07:03"},
      {"%x|%X", "03/05/06|09:07:03"},
      {"%#x", "Sunday, March 5, 2006"},
      {"%#c", "Sunday, March 5, 2006, 09:07:03"},
      {"%U %W", "10 09"},
      {"%Z 100%%", "UTC 100%"},
      {"%q%e%", ""},  // unknown conversions and a lone '%' write nothing
  };
  for (auto [format, want] : cases) EXPECT_EQ(FormatTime(format, March5()), want) << format;
}

// Hour 0 shows as 12 AM and hour 12 as 12 PM.
TEST(TimeFormatTest, TwelveHourClockAroundMidnightAndNoon) {
  TimeFields t = March5();
  t.hour = 0;
  EXPECT_EQ(FormatTime("%I %p", t), "12 AM");
  t.hour = 12;
  EXPECT_EQ(FormatTime("%I %p", t), "12 PM");
  t.hour = 23;
  EXPECT_EQ(FormatTime("%#I %p", t), "11 PM");
}

}  // namespace
}  // namespace vorlax
