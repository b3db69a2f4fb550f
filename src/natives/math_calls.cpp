// Group 110000: mathematics. Each handler pops its arguments (the last one
// first), hands them to the script library's maths and geometry, and pushes
// the results in order.
//
// Arrays are read from their lower bound, never past their storage: a
// polygon or point list of the wrong element type or shape still gives a
// defined result after its message.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <span>
#include <vector>

#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "scriptlib/geometry_points.h"
#include "scriptlib/geometry_polygons.h"
#include "scriptlib/geometry_segments.h"
#include "scriptlib/math_numbers.h"
#include "scriptlib/math_vector.h"
#include "vm/array_record.h"
#include "vm/native_call.h"

namespace vorlax {
namespace {

// Expected types for array arguments, checked by PopTyped.
constexpr ValueType kIntArray = ARRAY_FLAG | INT32;
constexpr ValueType kFloatArray = ARRAY_FLAG | FLOAT;

// The unit every angle of the group is in: the game's setting, or degrees
// where nothing outside the machine was installed (the machine's own tests).
AngleUnit Unit(NativeCall& call) {
  // Read on every call, so a SetAngleType affects only the calls after it.
  NativeServices* services = call.services();
  return services ? services->library.angle_unit : AngleUnit::kDegrees;
}

// --- Arrays as flat lists of 32-bit values.

// Element places the storage holds from the first element on.
int64_t StoredPlaces(const ArrayRecord& array) { return std::max<int64_t>(0, array.capacity() - array.front_slack); }

// Every element: both dimensions of a two-dimensional array.
int64_t ElementCount(const ArrayRecord& array) {
  // A two-dimensional array counts rows times columns.
  return array.dimensions == 2 ? array.rows() * array.count() : array.count();
}

// Whole 32-bit words per element, at least 1: a 12-byte structure gives 3, so element i's first
// word is data[place * 3].
int64_t WordsPerElement(const ArrayRecord& array) { return std::max<int64_t>(1, array.element_size / 4); }

// The elements as 32-bit values from the lower bound: 4-byte elements in
// place, others widened into `copy` (bytes as 0..255, structures by their
// first word).
std::span<const int32_t> Elements(const ArrayRecord& array, std::vector<int32_t>& copy) {
  // Clamped to the places stored: count 12 with capacity 10 and front_slack 2 reads 8 elements.
  const int64_t count = std::min(ElementCount(array), StoredPlaces(array));
  if (count <= 0) return {};
  // 4-byte elements are handed out as a view into the array's own words, so the span holds only
  // while the array is unchanged.
  if (array.element_size == 4) return {array.data.data() + array.front_slack, static_cast<size_t>(count)};
  copy.assign(static_cast<size_t>(count), 0);
  for (int64_t i = 0; i < count; ++i) {
    const int64_t place = array.front_slack + i;
    // Bytes are read unsigned, so 0xFF gives 255; wider elements give only their first word.
    copy[i] = array.one_byte() ? array.bytes()[place] : array.data[place * WordsPerElement(array)];
  }
  return copy;
}

// Writes values over the elements from the lower bound, as far as both go.
void StoreElements(ArrayRecord& array, std::span<const int32_t> values) {
  // Values beyond the stored places are dropped.
  const int64_t count = std::min<int64_t>(static_cast<int64_t>(values.size()), StoredPlaces(array));
  for (int64_t i = 0; i < count; ++i) {
    const int64_t place = array.front_slack + i;
    if (array.one_byte()) {
      // Only the low 8 bits are kept: 300 stores as 44.
      array.bytes()[place] = static_cast<unsigned char>(values[i]);
    } else {
      // In a wider structure only the first word is written; the rest keep their values.
      array.data[place * WordsPerElement(array)] = values[i];
    }
  }
}

// An array the call looks up itself: handle 0 gives the call's own message
// alone, a dead handle the machine's message and then the call's.
ArrayRecord* FindNamedArray(NativeCall& call, int32_t handle, const char* missing_message) {
  // Handle 0 skips the lookup, so only the call's own message appears.
  ArrayRecord* array = handle != 0 ? call.Array(handle) : nullptr;
  // The handle fills the message's %d.
  if (!array) call.Error(missing_message, handle);
  return array;
}

// A polygon for pointInPoly and segmentInPoly, with their checks; null
// (after the message) when the handle names no array. The size checks
// report and let the call go on with the pairs there are.
ArrayRecord* CheckedPolygon(NativeCall& call, int32_t handle) {
  // pointInPoly's message text is used for segmentInPoly too.
  ArrayRecord* array = FindNamedArray(call, handle, "Math:pointInPoly - array handle %d does not contain an array\n");
  if (!array) return nullptr;
  // A wrong dimension count is reported, but the call goes on.
  if (array->dimensions != 1)
    call.Error("Math:pointInPoly - array %d must be single dimensioned, instead it had %d dimensions\n", handle,
               array->dimensions);
  const int64_t count = ElementCount(*array);
  if (count % 2 != 0)
    call.Error(
        "Math:pointInPoly - array %d must contain an even number of elements (ie x,y pairs) to be parsed, but "
        "counted %d elements\n",
        handle, static_cast<int32_t>(count));
  return array;
}

IntPoint PopIntPoint(NativeCall& call) {
  // y comes off the stack first, being the later argument.
  const int32_t y = call.PopInt();
  const int32_t x = call.PopInt();
  return {x, y};
}

FloatPoint PopFloatPoint(NativeCall& call) {
  const float y = call.PopFloat();
  const float x = call.PopFloat();
  return {x, y};
}

void PushIntPoint(NativeCall& call, IntPoint p) {
  // x is pushed first, so the script receives x, then y.
  call.PushInt(p.x);
  call.PushInt(p.y);
}

void PushFloatPoint(NativeCall& call, FloatPoint p) {
  call.PushFloat(p.x);
  call.PushFloat(p.y);
}

// --- Numbers and angles.

void Sqrt(NativeCall& call) { call.PushFloat(SquareRoot(call.PopFloat())); }
// Each angle function applies the unit current at that moment.
void Sin(NativeCall& call) { call.PushFloat(Sine(call.PopFloat(), Unit(call))); }
void Cos(NativeCall& call) { call.PushFloat(Cosine(call.PopFloat(), Unit(call))); }
void Tan(NativeCall& call) { call.PushFloat(Tangent(call.PopFloat(), Unit(call))); }
void Log(NativeCall& call) { call.PushFloat(NaturalLog(call.PopFloat())); }
void Log10Call(NativeCall& call) { call.PushFloat(Log10(call.PopFloat())); }
void Asin(NativeCall& call) { call.PushFloat(ArcSine(call.PopFloat(), Unit(call))); }
void Acos(NativeCall& call) { call.PushFloat(ArcCosine(call.PopFloat(), Unit(call))); }
void Atan(NativeCall& call) { call.PushFloat(ArcTangent(call.PopFloat(), Unit(call))); }

void Pow(NativeCall& call) {
  // The exponent is the later argument, so it is popped first.
  const float exponent = call.PopFloat();
  const float base = call.PopFloat();
  call.PushFloat(Power(base, exponent));
}

void SetAngleType(NativeCall& call) {
  const int32_t unit = call.PopInt();
  // Only 0 and 1 are accepted; any other value leaves the unit unchanged after the error.
  if (unit != 0 && unit != 1) {
    call.Error("Math:setAngleType - Invalid angle type %d\n", unit);
    return;
  }
  // Without services an accepted unit is not stored, and GetAngleType goes on reporting degrees.
  if (NativeServices* services = call.services()) services->library.angle_unit = static_cast<AngleUnit>(unit);
}

void GetAngleType(NativeCall& call) { call.PushInt(static_cast<int32_t>(Unit(call))); }

// --- Points.

void DistanceCall(NativeCall& call) {
  // The second point is popped first.
  const FloatPoint b = PopFloatPoint(call);
  const FloatPoint a = PopFloatPoint(call);
  call.PushFloat(Distance(a, b));
}

void ElevationCall(NativeCall& call) {
  const FloatPoint b = PopFloatPoint(call);
  const FloatPoint a = PopFloatPoint(call);
  call.PushFloat(Elevation(a, b, Unit(call)));
}

void DirectionCall(NativeCall& call) {
  const FloatPoint b = PopFloatPoint(call);
  const FloatPoint a = PopFloatPoint(call);
  call.PushFloat(Direction(a, b, Unit(call)));
}

void PolarToXYCall(NativeCall& call) {
  // The length comes off first; the script passes the angle, then the length.
  const float length = call.PopFloat();
  const float angle = call.PopFloat();
  PushFloatPoint(call, PolarToXY(angle, length, Unit(call)));
}

void RotatePointCall(NativeCall& call) {
  const float angle = call.PopFloat();
  const FloatPoint p = PopFloatPoint(call);
  PushFloatPoint(call, RotatePoint(p, Rotation(angle, Unit(call))));
}

void RotatePoints(NativeCall& call) {
  // The last argument chooses float or integer mode; it decides both the centre's shape and the
  // array types checked below.
  const bool float_mode = call.PopInt() != 0;
  const float angle = call.PopFloat();
  // Only one centre is popped; the other stays default-constructed.
  const IntPoint int_centre = float_mode ? IntPoint{} : PopIntPoint(call);
  const FloatPoint float_centre = float_mode ? PopFloatPoint(call) : FloatPoint{};
  const ValueType type = float_mode ? kFloatArray : kIntArray;
  // The destination is popped before the source.
  const int32_t destination_handle = call.PopTyped(type);
  const int32_t source_handle = call.PopTyped(type);

  const char* missing = "Math:rotatePoints - array handle %d does not contain an array\n";
  ArrayRecord* source = FindNamedArray(call, source_handle, missing);
  // A missing source returns before the destination is looked up.
  if (!source) return;
  ArrayRecord* destination = FindNamedArray(call, destination_handle, missing);
  if (!destination) return;
  // The shape and size checks below report but do not stop the call.
  if (source->dimensions != 1)
    call.Error("Math:rotatePoints - array %d must be single dimensioned, instead it had %d dimensions\n",
               source_handle, source->dimensions);
  const int64_t count = ElementCount(*source);
  if (count % 2 != 0)
    call.Error(
        "Math:rotatePoints - array %d must contain an even number of elements (ie x,y pairs) to be parsed, but "
        "counted %d elements\n",
        source_handle, static_cast<int32_t>(count));
  const int64_t destination_count = ElementCount(*destination);
  if (destination_count != count)
    call.Error("Math:rotatePoints - dest array %d is not the same size as source - dest has %d, src has %d\n",
               destination_handle, static_cast<int32_t>(destination_count), static_cast<int32_t>(count));
  if (destination->is_const) call.Error("Can't modify const array or string %d", destination_handle);

  // Worked on copies, so that source and destination may be one array and
  // any element layout is read and written the same way.
  std::vector<int32_t> source_copy;
  std::span<const int32_t> from = Elements(*source, source_copy);
  // The source is copied before the destination is read, so one array can serve as both.
  const std::vector<int32_t> in(from.begin(), from.end());
  std::vector<int32_t> destination_copy;
  std::span<const int32_t> current = Elements(*destination, destination_copy);
  // out starts from the destination's current values, not zeros.
  std::vector<int32_t> out(current.begin(), current.end());
  const Rotation rotation(angle, Unit(call));
  if (float_mode) {
    // Float arrays hold their floats as 32-bit patterns; bit_cast reinterprets them without
    // conversion, so 1.0f is the word 0x3F800000 both ways.
    std::vector<float> in_floats(in.size());
    std::vector<float> out_floats(out.size());
    std::transform(in.begin(), in.end(), in_floats.begin(), [](int32_t v) { return std::bit_cast<float>(v); });
    std::transform(out.begin(), out.end(), out_floats.begin(), [](int32_t v) { return std::bit_cast<float>(v); });
    RotatePairs(in_floats, out_floats, float_centre, rotation);
    std::transform(out_floats.begin(), out_floats.end(), out.begin(), [](float v) { return std::bit_cast<int32_t>(v); });
  } else {
    RotatePairs(in, out, int_centre, rotation);
  }
  // Written back through StoreElements, so values beyond the stored places are dropped.
  StoreElements(*destination, out);
}

// --- Segments and circles.

void SegmentsMeeting(NativeCall& call, bool with_point) {
  // The last point is popped first: p4, p3, p2, then p1.
  const FloatPoint p4 = PopFloatPoint(call);
  const FloatPoint p3 = PopFloatPoint(call);
  const FloatPoint p2 = PopFloatPoint(call);
  const FloatPoint p1 = PopFloatPoint(call);
  const FloatSegmentMeeting meeting = IntersectFloatSegments(p1, p2, p3, p4);
  if (!with_point) {
    // The plain form pushes 1 only for kSegmentsCross.
    call.PushInt(meeting.result == kSegmentsCross ? 1 : 0);
    return;
  }
  // Any result other than kSegmentsApart counts as a meeting; the point is pushed in every case,
  // giving three results.
  call.PushInt(meeting.result == kSegmentsApart ? 0 : 1);
  PushFloatPoint(call, meeting.point);
}
void SegmentsCross(NativeCall& call) { SegmentsMeeting(call, false); }
void SegmentsIntersection(NativeCall& call) { SegmentsMeeting(call, true); }

void CircleSegment(NativeCall& call) {
  const float radius = call.PopFloat();
  const FloatPoint centre = PopFloatPoint(call);
  const FloatPoint p2 = PopFloatPoint(call);
  const FloatPoint p1 = PopFloatPoint(call);
  const CircleMeeting meeting = IntersectCircleSegment(p1, p2, centre, radius);
  // Five results: the result code, then both points.
  call.PushInt(meeting.result);
  PushFloatPoint(call, meeting.first);
  PushFloatPoint(call, meeting.second);
}

void PointOnLineCall(NativeCall& call) {
  const IntPoint c = PopIntPoint(call);
  const IntPoint b = PopIntPoint(call);
  const IntPoint a = PopIntPoint(call);
  call.PushInt(PointOnLine(a, b, c));
}

void ClosestPointOnSegmentCall(NativeCall& call) {
  const IntPoint p = PopIntPoint(call);
  const IntPoint b = PopIntPoint(call);
  const IntPoint a = PopIntPoint(call);
  PushIntPoint(call, ClosestPointOnSegment(a, b, p));
}

void StepTowardCall(NativeCall& call) {
  const IntPoint to = PopIntPoint(call);
  const IntPoint from = PopIntPoint(call);
  const UnitStep step = StepToward(from, to);
  // Shown only in debug mode: warnings without the debugger are dropped.
  call.Warning(" move to %f, %f (%d, %d)", step.exact.x, step.exact.y, step.rounded.x, step.rounded.y);
  // The script receives only the rounded step.
  PushIntPoint(call, step.rounded);
}

// --- Polygons.

void PointInPoly(NativeCall& call) {
  // The polygon handle is the last argument and comes off first.
  const int32_t handle = call.PopTyped(kIntArray);
  const IntPoint p = PopIntPoint(call);
  ArrayRecord* array = CheckedPolygon(call, handle);
  if (!array) return;
  std::vector<int32_t> copy;
  // The list is read from the lower bound and clamped to storage, even after a size error.
  call.PushInt(PointInPolygon(p, {Elements(*array, copy)}) ? 1 : 0);
}

void SegmentInPoly(NativeCall& call) {
  const int32_t handle = call.PopTyped(kIntArray);
  const IntPoint p2 = PopIntPoint(call);
  const IntPoint p1 = PopIntPoint(call);
  ArrayRecord* array = CheckedPolygon(call, handle);
  if (!array) return;
  std::vector<int32_t> copy;
  call.PushInt(SegmentInPolygon(p1, p2, {Elements(*array, copy)}) ? 1 : 0);
}

void NearestPolyHit(NativeCall& call) {
  const int32_t handle = call.PopTyped(kIntArray);
  const IntPoint p2 = PopIntPoint(call);
  const IntPoint p1 = PopIntPoint(call);
  // No call-specific message here: a failed lookup just pushes nothing.
  ArrayRecord* array = call.Array(handle);
  if (!array) return;
  std::vector<int32_t> copy;
  const PolygonHit hit = NearestPolygonHit(p1, p2, {Elements(*array, copy)});
  // Three results: the edge, then the hit point.
  call.PushInt(hit.edge);
  PushIntPoint(call, hit.point);
}

void BounceCall(NativeCall& call) {
  const int32_t handle = call.PopTyped(kIntArray);
  const IntPoint p2 = PopIntPoint(call);
  const IntPoint p1 = PopIntPoint(call);
  ArrayRecord* array = call.Array(handle);
  if (!array) return;
  std::vector<int32_t> copy;
  // Five results: a float, then the hit point, then the end point.
  const Bounce bounce = BounceOffPolygon(p1, p2, {Elements(*array, copy)}, Unit(call));
  call.PushFloat(bounce.result);
  PushIntPoint(call, bounce.hit);
  PushIntPoint(call, bounce.end);
}

void PolygonsTouchCall(NativeCall& call) {
  const int32_t b_handle = call.PopTyped(kIntArray);
  const int32_t a_handle = call.PopTyped(kIntArray);
  // a is looked up before b; a failure pushes nothing.
  ArrayRecord* a = call.Array(a_handle);
  if (!a) return;
  ArrayRecord* b = call.Array(b_handle);
  if (!b) return;
  std::vector<int32_t> a_copy;
  std::vector<int32_t> b_copy;
  call.PushInt(PolygonsTouch({Elements(*a, a_copy)}, {Elements(*b, b_copy)}) ? 1 : 0);
}

void BoundingBoxCall(NativeCall& call) {
  ArrayRecord* array = call.Array(call.PopTyped(kIntArray));
  if (!array) return;
  std::vector<int32_t> copy;
  const BoundingBox box = BoundsOf({Elements(*array, copy)});
  // Four results in the order min_x, min_y, max_x, max_y.
  call.PushInt(box.min_x);
  call.PushInt(box.min_y);
  call.PushInt(box.max_x);
  call.PushInt(box.max_y);
}

// --- Vectors.

void VectorCall(NativeCall& call) {
  // b comes off before a, each as z, y, x.
  Vector3 b;
  b.z = call.PopFloat();
  b.y = call.PopFloat();
  b.x = call.PopFloat();
  Vector3 a;
  a.z = call.PopFloat();
  a.y = call.PopFloat();
  a.x = call.PopFloat();
  // The operation is the first argument, so it is popped last.
  const int32_t operation = call.PopInt();
  const VectorResult result = VectorOperation(operation, a, b, Unit(call));
  // The number of floats pushed depends on the operation, as result.count says.
  for (int32_t i = 0; i < result.count; ++i) call.PushFloat(result.values[i]);
}

// Maps script call numbers to handlers; the numbers are not contiguous.
constexpr NativeCallEntry kMathCalls[] = {
    {110009, Sqrt},
    {110010, Sin},
    {110011, Cos},
    {110012, Tan},
    {110013, Log},
    {110014, Log10Call},
    {110016, PointInPoly},
    {110017, SegmentInPoly},
    {110018, SegmentsCross},
    {110019, SegmentsIntersection},
    {110020, Asin},
    {110021, Acos},
    {110022, Atan},
    {110026, RotatePointCall},
    {110027, RotatePoints},
    {110028, SetAngleType},
    {110029, GetAngleType},
    {110031, DistanceCall},
    {110032, ElevationCall},
    {110033, PolarToXYCall},
    {110034, NearestPolyHit},
    {110035, DirectionCall},
    {110036, BounceCall},
    {110038, PointOnLineCall},
    {110039, ClosestPointOnSegmentCall},
    {110040, VectorCall},
    {110041, PolygonsTouchCall},
    {110043, BoundingBoxCall},
    {110045, StepTowardCall},
    {110046, CircleSegment},
    {110047, Pow},
};

}  // namespace

NativeCallTable MathCalls() { return kMathCalls; }

}  // namespace vorlax
