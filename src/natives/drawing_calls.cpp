// Group 100000: points, lines, ellipses and fills on the background (1) or
// the back buffer (2). Any other surface number, or no window, does nothing.
#include <cmath>
#include <limits>

#include "graphics/draw.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Null both for an unknown surface number and for no services or engine, so each handler pops all
// of its arguments and then skips drawing.
Surface* TargetSurface(NativeCall& call, int32_t number) {
  NativeServices* services = call.services();
  if (!services || !services->engine) return nullptr;
  if (number == 1) return services->engine->background();
  if (number == 2) return services->engine->back_buffer();
  return nullptr;
}

// Coordinates are floats truncated toward zero; values beyond the integer
// range (or not numbers) saturate rather than being undefined.
int32_t Coordinate(float value) {
  // NaN fails both range tests below, so it needs its own check and becomes 0.
  if (std::isnan(value)) return 0;
  // 2147483520 is the largest float below 2^31; INT32_MAX itself rounds up to 2^31 as a float,
  // which the cast could not hold. So 3e9f gives INT32_MAX, and so does 2147483520.0f.
  if (value >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
  // -2^31 is exactly representable, so anything at or below it maps to INT32_MIN.
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  // Truncation toward zero: 2.7 gives 2 and -2.7 gives -2.
  return static_cast<int32_t>(value);
}

void Fill(NativeCall& call) {
  // The colour is popped as a signed int and kept bit for bit, so -1 becomes 0xFFFFFFFF.
  uint32_t colour = static_cast<uint32_t>(call.PopInt());
  int32_t surface = call.PopInt();
  if (Surface* target = TargetSurface(call, surface)) FillSurface(*target, colour);
}

void PlotCall(NativeCall& call) {
  uint32_t colour = static_cast<uint32_t>(call.PopInt());
  // y comes off the stack before x, the arguments being popped last first.
  int32_t y = Coordinate(call.PopFloat());
  int32_t x = Coordinate(call.PopFloat());
  int32_t surface = call.PopInt();
  if (Surface* target = TargetSurface(call, surface)) Plot(*target, x, y, colour);
}

void Line(NativeCall& call) {
  uint32_t colour = static_cast<uint32_t>(call.PopInt());
  // The end point is popped before the start point, each as y then x.
  int32_t y1 = Coordinate(call.PopFloat());
  int32_t x1 = Coordinate(call.PopFloat());
  int32_t y0 = Coordinate(call.PopFloat());
  int32_t x0 = Coordinate(call.PopFloat());
  int32_t surface = call.PopInt();
  if (Surface* target = TargetSurface(call, surface)) DrawLine(*target, x0, y0, x1, y1, colour);
}

void Ellipse(NativeCall& call) {
  uint32_t colour = static_cast<uint32_t>(call.PopInt());
  // Radii are popped before the centre and truncated like any coordinate.
  int32_t radius_y = Coordinate(call.PopFloat());
  int32_t radius_x = Coordinate(call.PopFloat());
  int32_t centre_y = Coordinate(call.PopFloat());
  int32_t centre_x = Coordinate(call.PopFloat());
  int32_t surface = call.PopInt();
  if (Surface* target = TargetSurface(call, surface))
    DrawEllipse(*target, centre_x, centre_y, radius_x, radius_y, colour);
}

// Maps script call numbers to handlers.
constexpr NativeCallEntry kDrawingCalls[] = {
    {100001, Fill},
    {100002, PlotCall},
    {100003, Line},
    {100004, Ellipse},
};

}  // namespace

NativeCallTable DrawingCalls() { return kDrawingCalls; }

}  // namespace vorlax
