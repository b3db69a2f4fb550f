// The mathematics calls through the operand stack: each call's pops and
// pushes, the angle unit, arrays of any lower bound, type and shape, and the
// messages where the error routine returns (debug mode without a front-end).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// Builds an INT32 argument whose payload is the number itself.
Value Int(int32_t n) { return Value{INT32, n}; }
// A FLOAT value carries the float's bit pattern in its int32 payload, so expected float results
// are compared as exact bits with no tolerance.
Value Float(float f) { return Value{FLOAT, FloatAsPayload(f)}; }
// Gives only the payload, to match against the results returned by Call.
int32_t F(float f) { return FloatAsPayload(f); }

// Each test gets a fresh VmState, set of services and message sink. Messages is a shared instance,
// so it is reset in both SetUp and TearDown; this keeps its sink from pointing at messages_ after
// the fixture is gone.
class MathCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    // The angle unit is stored in services_. It therefore lasts across the calls within one test
    // and starts afresh in each new test.
    vm_.native_services = &services_;  // where the angle unit is kept
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order); returns its results, bottom first.
  std::vector<int32_t> Call(SyscallId id, const std::vector<Value>& arguments) {
    // Payloads drops each result's type, so these tests compare payloads only and never check
    // whether a result is INT32 or FLOAT.
    return testing::Payloads(testing::RunNativeCall(vm_, MathCalls(), id, arguments));
  }

  // A one-dimensional array with bounds lower..lower + count - 1 holding the values.
  Value Array(ValueType type, int32_t lower, const std::vector<int32_t>& values) {
    // The upper bound is lower plus the count minus 1. For example, lower -3 with 8 values gives
    // bounds -3..4, and an empty vector gives an upper bound one below the lower.
    const int32_t handle = vm_.arrays.CreateArray(type, lower, lower + static_cast<int32_t>(values.size()) - 1);
    ArrayRecord* array = vm_.arrays.LookupArray(handle);
    // Each value is stored at lower + i, so the element order matches the vector whatever the
    // lower bound.
    for (size_t i = 0; i < values.size(); ++i) vm_.arrays.SetElement(*array, lower + static_cast<int32_t>(i), values[i]);
    // The array value's type is ARRAY_FLAG combined with the element type, and its payload is the
    // handle.
    return Value{ARRAY_FLAG | type, handle};
  }
  // A polygon is an INT32 array of flat x,y pairs, which starts at index 1 unless a lower bound is
  // given.
  Value Polygon(const std::vector<int32_t>& values, int32_t lower = 1) { return Array(INT32, lower, values); }
  // Walks from the record's own lower bound to its upper bound, so the returned values do not
  // depend on the bounds.
  std::vector<int32_t> Elements(const Value& array) {
    ArrayRecord* record = vm_.arrays.LookupArray(array.payload);
    std::vector<int32_t> values;
    for (int32_t i = record->lower; i <= record->upper; ++i) values.push_back(vm_.arrays.GetElement(*record, i));
    return values;
  }

  testing::KeepMessages messages_;
  NativeServices services_;
  VmState vm_;
};

// A 10-by-10 square as flat x,y pairs, with corners (0,0), (10,0), (10,10) and (0,10).
const std::vector<int32_t> kSquare = {0, 0, 10, 0, 10, 10, 0, 10};

TEST_F(MathCallsTest, EachCallPopsItsArgumentsAndPushesItsResults) {
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;
    std::vector<int32_t> results;
  };
  // Arguments are in script order and results bottom first. Several calls push more than one
  // value: 110033 turns (0,2) into (2,0), and 110019 pushes a flag then a point, such as (5,5)
  // where the square's diagonals meet. For 110040 the leading INT32 changes how many results come
  // back: 5 gives three, 4 gives one, and 12 gives none.
  const std::vector<Case> cases = {
      {110009, {Float(6.25f)}, {F(2.5f)}},
      {110010, {Float(90)}, {F(1)}},
      {110011, {Float(180)}, {F(-1)}},
      {110012, {Float(0)}, {F(0)}},
      {110013, {Float(1)}, {F(0)}},
      {110014, {Float(100)}, {F(2)}},
      {110020, {Float(1)}, {F(90)}},
      {110021, {Float(1)}, {F(0)}},
      {110022, {Float(1)}, {F(45)}},
      {110047, {Float(2), Float(3)}, {F(8)}},
      {110031, {Float(1), Float(1), Float(4), Float(5)}, {F(5)}},
      {110032, {Float(0), Float(0), Float(0), Float(2)}, {F(90)}},
      {110033, {Float(0), Float(2)}, {F(2), F(0)}},
      {110035, {Float(0), Float(0), Float(0), Float(-1)}, {F(270)}},
      {110035, {Float(0), Float(0), Float(-1), Float(0)}, {F(180)}},
      {110026, {Float(2), Float(3), Float(180)}, {F(-2), F(-3)}},
      {110018, {Float(0), Float(0), Float(10), Float(10), Float(0), Float(10), Float(10), Float(0)}, {1}},
      {110018, {Float(0), Float(0), Float(2), Float(0), Float(1), Float(0), Float(3), Float(0)}, {0}},
      {110019, {Float(0), Float(0), Float(10), Float(10), Float(0), Float(10), Float(10), Float(0)}, {1, F(5), F(5)}},
      {110019, {Float(1), Float(0), Float(2), Float(0), Float(0), Float(0), Float(3), Float(0)}, {1, F(1), F(0)}},
      {110019, {Float(0), Float(0), Float(2), Float(0), Float(0), Float(1), Float(2), Float(1)}, {0, F(0), F(0)}},
      {110038, {Int(0), Int(0), Int(10), Int(0), Int(15), Int(0)}, {3}},
      {110038, {Int(0), Int(0), Int(10), Int(0), Int(-5), Int(0)}, {1}},
      {110039, {Int(0), Int(0), Int(10), Int(0), Int(5), Int(7)}, {5, 0}},
      {110040, {Int(5), Float(1), Float(0), Float(0), Float(0), Float(1), Float(0)}, {F(0), F(0), F(1)}},
      {110040, {Int(4), Float(1), Float(2), Float(3), Float(4), Float(5), Float(6)}, {F(32)}},
      {110040, {Int(12), Float(1), Float(2), Float(3), Float(4), Float(5), Float(6)}, {}},
      {110046, {Float(-2), Float(0), Float(2), Float(0), Float(0), Float(0), Float(1)}, {1, F(-1), F(0), F(1), F(0)}},
      {110029, {}, {0}},
  };
  for (const Case& c : cases) {
    // Ids repeat across cases, so the trace labels each failure with its id.
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Call(c.id, c.arguments), c.results);
  }
  // The sink collects messages over the whole loop, so one check after the loop shows that no case
  // reported anything.
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(MathCallsTest, TheAngleUnitSwitchesAndRefusesOtherValues) {
  // Setting the unit to 1 pushes nothing, and the next call reads back 1.
  EXPECT_EQ(Call(110028, {Int(1)}), std::vector<int32_t>{});
  EXPECT_EQ(Call(110029, {}), std::vector<int32_t>{1});
  // With unit 1 the same argument 90 is no longer treated as the quarter turn it was under unit 0.
  EXPECT_EQ(Call(110010, {Float(90)}), std::vector<int32_t>{F(0.89399666f)});  // sin of 90 radians
  // The input that gave F(90) under unit 0 now gives the quarter turn expressed in the new unit.
  EXPECT_EQ(Call(110020, {Float(1)}), std::vector<int32_t>{F(1.5707964f)});
  // Unit 2 is refused: the call pushes nothing, reports the value, and leaves the unit at 1, as
  // the next read-back shows.
  EXPECT_EQ(Call(110028, {Int(2)}), std::vector<int32_t>{});
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Error: Math:setAngleType - Invalid angle type 2\n"});
  EXPECT_EQ(Call(110029, {}), std::vector<int32_t>{1});
  // Setting 0 restores the first unit, so 90 again gives F(1).
  EXPECT_EQ(Call(110028, {Int(0)}), std::vector<int32_t>{});
  EXPECT_EQ(Call(110010, {Float(90)}), std::vector<int32_t>{F(1)});
}

TEST_F(MathCallsTest, PolygonsAreReadFromTheirOwnLowerBound) {
  // Covers lower bounds of zero, a negative number and a number above 1, as well as the default of
  // 1.
  for (int32_t lower : {1, 0, -3, 5}) {
    SCOPED_TRACE(lower);
    // The point (5,5) is inside the square and gives 1, while (10,5) lies on its right side and
    // gives 0.
    EXPECT_EQ(Call(110016, {Int(5), Int(5), Polygon(kSquare, lower)}), std::vector<int32_t>{1});
    EXPECT_EQ(Call(110016, {Int(10), Int(5), Polygon(kSquare, lower)}), std::vector<int32_t>{0});
    // The segment from (-5,5) to (15,5) passes through the square and gives 1.
    EXPECT_EQ(Call(110017, {Int(-5), Int(5), Int(15), Int(5), Polygon(kSquare, lower)}), std::vector<int32_t>{1});
    // Coming from (-10,5), the nearest crossing is (0,5) on the square's left side. The three
    // results are the same at every lower bound.
    EXPECT_EQ(Call(110034, {Int(-10), Int(5), Int(20), Int(5), Polygon(kSquare, lower)}),
              (std::vector<int32_t>{4, 0, 5}));
    // The points (-5,3), (7,-2) and (0,9) give min x -5, min y -2, max x 7 and max y 9.
    EXPECT_EQ(Call(110043, {Polygon({-5, 3, 7, -2, 0, 9}, lower)}), (std::vector<int32_t>{-5, -2, 7, 9}));
    // The wall hit is the polygon's second edge, whatever the first index.
    EXPECT_EQ(Call(110036, {Int(5), Int(5), Int(5), Int(15), Polygon({0, 0, 0, 10, 10, 10, 10, 0}, lower)}),
              (std::vector<int32_t>{F(0), 5, 10, 5, 5}));
    // An inner 40..60 square inside the outer 0..100 square gives 1. Each argument order is tried
    // with only the other polygon at the shifted bound.
    EXPECT_EQ(Call(110041, {Polygon({40, 40, 60, 40, 60, 60, 40, 60}, lower), Polygon({0, 0, 100, 0, 100, 100, 0, 100})}),
              std::vector<int32_t>{1});
    EXPECT_EQ(Call(110041, {Polygon({0, 0, 100, 0, 100, 100, 0, 100}), Polygon({40, 40, 60, 40, 60, 60, 40, 60}, lower)}),
              std::vector<int32_t>{1});
  }
  // No lower bound, including zero and negative ones, produces a message.
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(MathCallsTest, BounceCarriesTheRestOfTheMovementAndReportsNoHit) {
  const std::vector<int32_t> box = {0, 0, 0, 10, 10, 10, 10, 0};
  // Moving from (2,4) to (8,12) meets y = 10 three quarters of the way along, at x = 6.5, which is
  // pushed as 7. The remaining (1.5,2) of movement carries on with y turned back, so the end point
  // is (6.5+1.5, 10-2) = (8,8).
  EXPECT_EQ(Call(110036, {Int(2), Int(4), Int(8), Int(12), Polygon(box)}), (std::vector<int32_t>{F(0), 7, 10, 8, 8}));
  // Starting above the box at (5,15) and moving to (5,5) gives first value -90, hit point (5,10)
  // and end point (5,5).
  EXPECT_EQ(Call(110036, {Int(5), Int(15), Int(5), Int(5), Polygon(box)}),
            (std::vector<int32_t>{F(-90), 5, 10, 5, 5}));
  // No edge lies between (2,2) and (3,3), so the first value is F(-1) and both the hit point and
  // the end point are the target (3,3).
  EXPECT_EQ(Call(110036, {Int(2), Int(2), Int(3), Int(3), Polygon(box)}), (std::vector<int32_t>{F(-1), 3, 3, 3, 3}));
}

TEST_F(MathCallsTest, PolygonChecksReportAndTheCallGoesOn) {
  // The 9th element, 7, leaves the count odd.
  const Value odd = Polygon({0, 0, 10, 0, 10, 10, 0, 10, 7});
  // Builds a 2-by-4 array with rows 1..2 and columns 1..4.
  const int32_t grid = vm_.arrays.CreateArray2D(INT32, 1, 2, 1, 4);
  ArrayRecord* grid_record = vm_.arrays.LookupArray(grid);
  for (int32_t c = 1; c <= 4; ++c) {
    // Row 1 takes kSquare's first four values and row 2 its last four, so read in flat order the
    // array still holds the square.
    vm_.arrays.SetElement2D(*grid_record, 1, c, kSquare[c - 1]);
    vm_.arrays.SetElement2D(*grid_record, 2, c, kSquare[c + 3]);
  }
  const Value deleted = Polygon(kSquare);
  // Deleting the array leaves a handle that was valid but no longer is.
  vm_.arrays.DeleteArray(deleted.payload);
  // Holds the bit patterns of 0, 0, 10 and 0.
  const Value floats = Array(FLOAT, 1, {F(0), F(0), F(10), F(0)});
  // The messages name each array by its handle number, so the expected texts are built from these
  // numbers.
  const std::string odd_text = std::to_string(odd.payload);
  const std::string grid_text = std::to_string(grid);
  const std::string deleted_text = std::to_string(deleted.payload);
  struct Case {
    const char* name;
    SyscallId id;
    std::vector<Value> arguments;
    std::vector<std::string> messages;
    std::vector<int32_t> results;
  };
  // With an odd count or two dimensions the call reports the problem and still pushes 1, read from
  // the pairs it has. Handle 0, or a deleted handle, pushes nothing. A deleted handle gives an
  // extra message before the pointInPoly text only for 110016. An empty polygon gives zeros, and
  // for the nearest hit it gives -1 followed by the segment's end point.
  const std::vector<Case> cases = {
      {"odd count", 110016, {Int(5), Int(5), odd},
       {"Error: Math:pointInPoly - array " + odd_text +
        " must contain an even number of elements (ie x,y pairs) to be parsed, but counted 9 elements\n"},
       {1}},
      {"odd count, segment", 110017, {Int(-5), Int(5), Int(15), Int(5), odd},
       {"Error: Math:pointInPoly - array " + odd_text +
        " must contain an even number of elements (ie x,y pairs) to be parsed, but counted 9 elements\n"},
       {1}},
      // Both rows make the square.
      {"two dimensions", 110016, {Int(5), Int(5), Value{ARRAY_FLAG | INT32, grid}},
       {"Error: Math:pointInPoly - array " + grid_text + " must be single dimensioned, instead it had 2 dimensions\n"},
       {1}},
      {"no array", 110016, {Int(5), Int(5), Value{ARRAY_FLAG | INT32, 0}},
       {"Error: Math:pointInPoly - array handle 0 does not contain an array\n"}, {}},
      {"no array, segment", 110017, {Int(5), Int(5), Int(6), Int(6), Value{ARRAY_FLAG | INT32, 0}},
       {"Error: Math:pointInPoly - array handle 0 does not contain an array\n"}, {}},
      {"deleted array", 110016, {Int(5), Int(5), deleted},
       {"Error: Array handle " + deleted_text + " was deleted",
        "Error: Math:pointInPoly - array handle " + deleted_text + " does not contain an array\n"},
       {}},
      {"deleted array, nearest hit", 110034, {Int(0), Int(0), Int(1), Int(1), deleted},
       {"Error: Array handle " + deleted_text + " was deleted"}, {}},
      {"deleted array, bounce", 110036, {Int(0), Int(0), Int(1), Int(1), deleted},
       {"Error: Array handle " + deleted_text + " was deleted"}, {}},
      {"deleted array, bounding box", 110043, {deleted}, {"Error: Array handle " + deleted_text + " was deleted"}, {}},
      {"deleted array, touch", 110041, {Polygon(kSquare), deleted},
       {"Error: Array handle " + deleted_text + " was deleted"}, {}},
      // A FLOAT[] is refused by type, then read as its bits: 0.0 is 0, 10.0 is
      // 0x41200000, so the box runs from 0 to that.
      {"floats", 110043, {floats}, {"Error: Popped wrong type FLOAT[], expected INT32[]"}, {0, 0, 0x41200000, 0}},
      {"empty", 110043, {Polygon({})}, {}, {0, 0, 0, 0}},
      {"empty, inside", 110016, {Int(0), Int(0), Polygon({})}, {}, {0}},
      {"empty, nearest hit", 110034, {Int(0), Int(0), Int(1), Int(1), Polygon({})}, {}, {-1, 1, 1}},
      {"one vertex, bounce", 110036, {Int(0), Int(0), Int(1), Int(1), Polygon({0, 1})}, {}, {F(-1), 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each case, so every list of expected messages covers only that case.
    messages_.lines.clear();
    EXPECT_EQ(Call(c.id, c.arguments), c.results);
    EXPECT_EQ(messages_.lines, c.messages);
  }
}

TEST_F(MathCallsTest, OneByteElementsAreReadAsTheirValues) {
  // A CHAR array passed as ANY is not refused: its bytes are the coordinates.
  const int32_t text = vm_.arrays.CreateArray(CHAR, 1, 8);
  ArrayRecord* record = vm_.arrays.LookupArray(text);
  // Each square coordinate fits in one byte.
  for (int32_t i = 0; i < 8; ++i) vm_.arrays.SetElement(*record, i + 1, kSquare[i]);
  // The value's type is ANY rather than ARRAY_FLAG with an element type, yet it is still read as
  // an array of coordinates.
  EXPECT_EQ(Call(110016, {Int(5), Int(5), Value{ANY, text}}), std::vector<int32_t>{1});
  EXPECT_EQ(Call(110043, {Value{ANY, text}}), (std::vector<int32_t>{0, 0, 10, 10}));
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(MathCallsTest, RotatePointsInBothModes) {
  // Both arrays start at lower bound 0.
  const Value source = Polygon({5, 0, -5, 0}, 0);
  const Value destination = Polygon({0, 0, 0, 0}, 0);
  // Mode 0 writes rounded integers. Turning (5,0) by 60 gives (2.5, 4.33), pushed as (3,4), and
  // (-5,0) gives (-3,-4). The call pushes nothing and leaves the source array unchanged.
  EXPECT_EQ(Call(110027, {source, destination, Int(0), Int(0), Float(60), Int(0)}), std::vector<int32_t>{});
  EXPECT_EQ(Elements(destination), (std::vector<int32_t>{3, 4, -3, -4}));
  EXPECT_EQ(Elements(source), (std::vector<int32_t>{5, 0, -5, 0}));

  // In place, about (1, 1), a quarter turn in radians.
  Call(110028, {Int(1)});
  // A FLOAT array holding the single point (3,1).
  const Value points = Array(FLOAT, 1, {F(3), F(1)});
  // The same array is both source and destination. Relative to (1,1) the point is (2,0), and a
  // quarter turn takes it to (0,2), which is (1,3).
  EXPECT_EQ(Call(110027, {points, points, Float(1), Float(1), Float(1.5707964f), Int(1)}), std::vector<int32_t>{});
  const std::vector<int32_t> turned = Elements(points);
  ASSERT_EQ(turned.size(), 2u);
  // x is compared with a tolerance because the float value of the quarter turn's cosine is not
  // exactly 0.
  EXPECT_NEAR(PayloadAsFloat(turned[0]), 1.0f, 1e-6f);
  EXPECT_FLOAT_EQ(PayloadAsFloat(turned[1]), 3.0f);
  EXPECT_TRUE(messages_.lines.empty());
}

TEST_F(MathCallsTest, RotatePointsChecksReportAndStayInsideTheArrays) {
  const Value source = Polygon({1, 0, 2, 0});
  const Value shorter = Polygon({9, 9});
  const Value odd = Polygon({1, 0, 7});
  const Value odd_destination = Polygon({9, 9, 9});
  const std::string shorter_text = std::to_string(shorter.payload);
  const std::string odd_text = std::to_string(odd.payload);

  // The destination is too short, so the call reports it but still writes the pairs that fit.
  // (1,0) turned by 180 becomes (-1,0), and nothing is written past the destination's 2 elements.
  EXPECT_EQ(Call(110027, {source, shorter, Int(0), Int(0), Float(180), Int(0)}), std::vector<int32_t>{});
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Error: Math:rotatePoints - dest array " + shorter_text +
                                                      " is not the same size as source - dest has 2, src has 4\n"});
  EXPECT_EQ(Elements(shorter), (std::vector<int32_t>{-1, 0}));

  messages_.lines.clear();
  // With 3 elements only the first pair is rotated; the destination's third element keeps its 9.
  Call(110027, {odd, odd_destination, Int(0), Int(0), Float(180), Int(0)});
  EXPECT_EQ(messages_.lines,
            std::vector<std::string>{"Error: Math:rotatePoints - array " + odd_text +
                                     " must contain an even number of elements (ie x,y pairs) to be parsed, but "
                                     "counted 3 elements\n"});
  // Only the first pair is written, and the destination's last element stays 9.
  EXPECT_EQ(Elements(odd_destination), (std::vector<int32_t>{-1, 0, 9}));

  messages_.lines.clear();
  // Handle 0 as the source, then handle 0 as the destination. Each is reported once, and neither
  // changes the other array.
  Call(110027, {Value{ARRAY_FLAG | INT32, 0}, shorter, Int(0), Int(0), Float(90), Int(0)});
  Call(110027, {source, Value{ARRAY_FLAG | INT32, 0}, Int(0), Int(0), Float(90), Int(0)});
  EXPECT_EQ(messages_.lines, (std::vector<std::string>{
                                 "Error: Math:rotatePoints - array handle 0 does not contain an array\n",
                                 "Error: Math:rotatePoints - array handle 0 does not contain an array\n",
                             }));
  EXPECT_EQ(Elements(shorter), (std::vector<int32_t>{-1, 0}));
  // Even the calls that reported errors popped all six of their arguments.
  EXPECT_EQ(vm_.stack.depth(), 0);
}

TEST_F(MathCallsTest, StepTowardWarnsWithBothPositions) {
  // The step from (0,0) toward (-3,-4) is (-0.6,-0.8), and the call pushes (-1,-1). The warning
  // shows both the float step and the pushed pair.
  EXPECT_EQ(Call(110045, {Int(0), Int(0), Int(-3), Int(-4)}), (std::vector<int32_t>{-1, -1}));
  EXPECT_EQ(messages_.lines, std::vector<std::string>{"Warning:  move to -0.600000, -0.800000 (-1, -1)"});
}

}  // namespace
}  // namespace vorlax
