// Group 150000: the calendar clock and formatted dates and times.
#include <optional>

#include "natives/native_groups.h"
#include "platform/calendar.h"
#include "platform/clock.h"
#include "text/time_format.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Formatted texts hold at most 1023 characters.
constexpr size_t kMaxTimeText = 1023;

// Negative times are rejected before `LocalTime` is consulted. The fields are copied in
// `TimeFields`' order, so month is 1-12 and weekday has 0 for Sunday.
std::optional<TimeFields> LocalFields(int32_t time) {
  if (time < 0) return std::nullopt;
  std::optional<CalendarTime> local = LocalTime(time);
  if (!local) return std::nullopt;
  return TimeFields{local->second, local->minute, local->hour,  local->day,
                    local->month,  local->year,   local->weekday, local->day_of_year,
                    local->zone};
}

// For example, a format that expands to 1024 characters yields an empty string.
std::string FormatLimited(std::string_view format, const TimeFields& fields) {
  std::string text = FormatTime(format, fields);
  // Too long for the buffer: nothing, as the runtime's strftime gives.
  if (text.size() > kMaxTimeText) return {};
  return text;
}

// The 64-bit wall-clock seconds are narrowed to `int32_t` by the cast.
void Now(NativeCall& call) { call.PushInt(static_cast<int32_t>(WallClockSeconds())); }

// Time is popped first, so a script passes (what, time). Codes 1-8 push one field. Code 9 pushes
// hour, minute and second as three values, and code 10 pushes year, month and day. Any other code,
// or a bad time, pushes a single 0.
void TimePart(NativeCall& call) {
  int32_t time = call.PopInt();
  int32_t what = call.PopInt();
  std::optional<TimeFields> t = LocalFields(time);
  if (!t) {
    call.PushInt(0);
    return;
  }
  switch (what) {
    case 1: call.PushInt(t->second); break;
    case 2: call.PushInt(t->minute); break;
    case 3: call.PushInt(t->hour); break;
    case 4: call.PushInt(t->day); break;
    case 5: call.PushInt(t->month); break;
    case 6: call.PushInt(t->year); break;
    case 7: call.PushInt(t->weekday); break;
    case 8: call.PushInt(t->day_of_year); break;
    case 9:
      call.PushInt(t->hour);
      call.PushInt(t->minute);
      call.PushInt(t->second);
      break;
    case 10:
      call.PushInt(t->year);
      call.PushInt(t->month);
      call.PushInt(t->day);
      break;
    default: call.PushInt(0); break;
  }
}

// The format is popped first, so it is the script's last argument. A negative or unconvertible
// time gives an empty string.
void FormatTimeCall(NativeCall& call) {
  std::string format = call.PopString();
  int32_t time = call.PopInt();
  std::optional<TimeFields> t = LocalFields(time);
  call.PushString(t ? FormatLimited(format, *t) : std::string());
}

// Style is 1-based: style 3 selects `kStyles[2]`, "%H:%M:%S". A style outside 1-8 or a bad time
// pushes an empty string.
void TimeText(NativeCall& call) {
  int32_t time = call.PopInt();
  int32_t style = call.PopInt();
  static constexpr const char* kStyles[] = {"%I:%M:%S", "%m-%d-%y", "%H:%M:%S", "%b %#d, %Y",
                                            "%a",       "%A",       "%b",       "%B"};
  std::optional<TimeFields> t = LocalFields(time);
  if (!t || style < 1 || style > 8) {
    call.PushString("");
    return;
  }
  call.PushString(FormatLimited(kStyles[style - 1], *t));
}

constexpr NativeCallEntry kTimeCalls[] = {
    {150001, Now},
    {150002, TimePart},
    {150003, FormatTimeCall},
    {150004, TimeText},
};

}  // namespace

NativeCallTable TimeCalls() { return kTimeCalls; }

}  // namespace vorlax
