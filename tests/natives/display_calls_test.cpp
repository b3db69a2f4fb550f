// The window, drawing and input calls' conversions: what each pops and
// pushes and what it asks of the engine, against an engine stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/engine_stand_in.h"
#include "natives/native_services.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

class DisplayCallsTest : public ::testing::Test {
 protected:
  DisplayCallsTest() {
    services.engine = &engine;
    vm.native_services = &services;
    for (NativeCallTable table : {InputCalls(), WindowCalls(), DrawingCalls()})
      for (const NativeCallEntry& entry : table) handlers.push_back(entry);
  }
  // Runs the call with the given arguments (pushed in script order) and
  // returns what it left on the stack, bottom first.
  std::vector<int32_t> Call(SyscallId id, std::vector<Value> arguments = {}) {
    return testing::Payloads(testing::RunNativeCall(vm, handlers, id, arguments));
  }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  static Value Float(float f) { return Value{FLOAT, FloatAsPayload(f)}; }

  VmState vm;
  testing::EngineStandIn engine;
  NativeServices services;
  std::vector<NativeCallEntry> handlers;
};

TEST_F(DisplayCallsTest, InputCallsReadTheEngineState) {
  engine.mouse_state = {.x = 7, .y = 9, .left_down = 1, .press_event = 1, .wheel_steps = -3};
  EXPECT_EQ(Call(40008), std::vector<int32_t>{7});
  EXPECT_EQ(Call(40009), std::vector<int32_t>{9});
  EXPECT_EQ(Call(40010), std::vector<int32_t>{1});
  EXPECT_EQ(Call(40027), std::vector<int32_t>{-3});
  EXPECT_EQ(Call(40004), std::vector<int32_t>{0x8000});
  EXPECT_EQ(Call(40007, {Int('a')}), std::vector<int32_t>{1});
  EXPECT_EQ(Call(40007, {Int('b')}), std::vector<int32_t>{0});
  Call(40016);
  EXPECT_EQ(Call(40012), std::vector<int32_t>{0});
  EXPECT_EQ(Call(40027), std::vector<int32_t>{0});
  EXPECT_EQ(Call(40010), std::vector<int32_t>{1}) << "held buttons are not events";
  EXPECT_EQ(Call(40025), std::vector<int32_t>{0});
  Call(40026, {Int(0)});
  Call(40026, {Int(65)});
  EXPECT_EQ(engine.keys, std::vector<int32_t>{65});
  EXPECT_EQ(Call(40025), std::vector<int32_t>{65});
}

TEST_F(DisplayCallsTest, WindowCallsPopInScriptOrder) {
  EXPECT_EQ(Call(90013), std::vector<int32_t>{0}) << "no window: 0";
  EXPECT_EQ(Call(90012, {Int(1)}), std::vector<int32_t>{0});
  EXPECT_FALSE(engine.full_screen);
  Call(90014, {Int(3)});
  EXPECT_TRUE(engine.log.empty()) << "no cursor without a window";
  EXPECT_EQ(Call(90001, {Int(1), Int(2), Int(320), Int(240), Int(5)}), std::vector<int32_t>{0});
  EXPECT_EQ(engine.log.back(), "create 1 2 320 240 full");
  EXPECT_EQ(Call(90006), std::vector<int32_t>{11});
  EXPECT_EQ(Call(90009), std::vector<int32_t>{4});
  EXPECT_EQ(Call(90013), std::vector<int32_t>{2});
  EXPECT_EQ(Call(90012, {Int(7)}), std::vector<int32_t>{0});
  EXPECT_EQ(Call(90013), std::vector<int32_t>{1});
  EXPECT_EQ(Call(90012, {Int(2)}), std::vector<int32_t>{0});
  EXPECT_FALSE(engine.full_screen);
  Call(90014, {Int(3)});
  EXPECT_EQ(engine.log.back(), "cursor 3");
  Call(90002, {Int(0), Int(0)});
  EXPECT_EQ(engine.log.back(), "skip");
  Call(90017, {Int(0x00FF00)});
  EXPECT_EQ(engine.log.back(), "show");
  EXPECT_EQ(engine.frame[0], 0x07E0);
}

TEST_F(DisplayCallsTest, DrawingCallsTruncateTheirCoordinatesAndPickTheSurface) {
  engine.window = true;
  // A line on surface 1 from (0.9, 1.7) to (3.99, 1.2): columns 0..3 of row 1.
  Call(100003, {Int(1), Float(0.9f), Float(1.7f), Float(3.99f), Float(1.2f), Int(0xFFFFFF)});
  const uint16_t* row1 = &engine.frame[8];
  EXPECT_EQ(row1[0], 0xFFFF);
  EXPECT_EQ(row1[3], 0xFFFF);
  EXPECT_EQ(row1[4], 0);
  // -0.5 truncates toward zero: column 0 of row 3.
  Call(100002, {Int(1), Float(-0.5f), Float(3.0f), Int(0xFF0000)});
  EXPECT_EQ(engine.frame[3 * 8], 0xF800);
  // Surface 2 is missing here, any other number is no surface: nothing happens.
  Call(100001, {Int(2), Int(0x0000FF)});
  Call(100001, {Int(3), Int(0x0000FF)});
  EXPECT_EQ(engine.frame[5], 0);
  // Huge or undefined coordinates are safe.
  Call(100003, {Int(1), Float(-1e30f), Float(0.0f), Float(1e30f), Float(0.0f), Int(0x0000FF)});
  EXPECT_EQ(engine.frame[5], 0x001F);
  EXPECT_TRUE(vm.stack.depth() == 0);
}

}  // namespace
}  // namespace vorlax
