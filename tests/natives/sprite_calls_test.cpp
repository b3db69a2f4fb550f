// The sprite calls' errors and fallbacks where the error routine returns
// (debug mode without a front-end): the exact message, zeros in place of
// results, and nothing changed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/sprite_stage.h"
#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "support/temp_folder.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {
namespace {

// The smallest file with the TIN marker and version that is still cut short.
const char kCutTin[] = "2nit\x02\0\0\0";

// Fixture that links a sprite stage to a fresh machine through the native services and creates one
// sprite, so each case has a live id in sprite_ to use beside an id the stage never gave out.
class SpriteCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Resetting before installing the sink keeps messages from an earlier test out of messages_;
    // TearDown resets again so the sink does not outlive this fixture.
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    folder_.Write("cut.tin", std::string(kCutTin, sizeof kCutTin - 1));
    folder_.Write("notes.txt", "not a picture");
    assets_.SetPackMode(false);
    // Asset 5 points at the cut-short TIN file and asset 6 at the plain text file, both by their
    // path in the temp folder; asset 99 is never defined, which gives the 30003 cases three
    // distinct failures besides the missing sprite.
    assets_.catalogue().AddDefinitions("#define CUT (SAssetID)(5) // LUMP_TIN " + (folder_ / "cut.tin") + "\n" +
                                       "#define NOTES (SAssetID)(6) // LUMP_DATA " + (folder_ / "notes.txt") + "\n");
    services_.sprites = &stage_;
    vm_.native_services = &services_;
    // Only the id is kept; the test looks the sprite up again at the end to check that nothing
    // changed it.
    sprite_ = stage_.Create().id;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call with the arguments (in script order); returns its results, bottom first.
  std::vector<int32_t> Call(SyscallId id, const std::vector<Value>& arguments) {
    // Payloads drops the types, so float results are compared as their bit patterns and a fallback
    // of 0.0f shows up as FloatAsPayload(0.0f).
    return testing::Payloads(testing::RunNativeCall(vm_, SpriteCalls(), id, arguments));
  }
  static Value Int(int32_t n) { return Value{INT32, n}; }
  static Value Float(float f) { return Value{FLOAT, FloatAsPayload(f)}; }
  static Value NoObject() { return Value{OBJECT, 0}; }
  static Value NoString() { return Value{STRING_TYPE, 0}; }

  // Declaration order matters: stage_ holds drawables_ and assets_, which are declared above it
  // and so are built first; services_ and vm_ are linked to it only in SetUp.
  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  DrawableList drawables_;
  AssetManager assets_;
  SpriteStage stage_{drawables_, assets_};
  NativeServices services_;
  VmState vm_;
  int32_t sprite_ = 0;
};

TEST_F(SpriteCallsTest, ErrorsNameWhatWasMissingAndResultsFallBackToZero) {
  const int32_t missing = 777;
  // 0.0f has an all-zero bit pattern here, but the test still builds it through FloatAsPayload so
  // that it matches the way the calls push their float results.
  const int32_t zero = FloatAsPayload(0.0f);
  struct Case {
    SyscallId id;
    std::vector<Value> arguments;
    std::string message;
    std::vector<int32_t> results;
  };
  // Each case expects exactly one message line and the exact results. Calls that only act push
  // nothing, while getters still push their usual number of results, all zero. The sprite_ values
  // are read here, inside the test body, after SetUp has filled them in. The blend-mode message
  // expects the stage's first sprite to have id 20000001.
  const std::vector<Case> cases = {
      {30002, {Int(missing), Float(1), Float(2)}, "Error: Sprite id 777 does not exist", {}},
      {30019, {Int(missing)}, "Error: Sprite id 777 does not exist", {0}},
      {30099, {Int(missing), Int(0), Int(1)}, "Error: Sprite id 777 does not exist", {zero, zero, zero, zero}},
      {30100, {Int(missing), Int(1), Int(0)}, "Error: Sprite id 777 does not exist", {zero, zero}},
      {30060, {Int(missing), Int(-1), Int(0), Float(0)}, "Error: Sprite id 777 does not exist", {zero}},
      {30104, {Int(missing), NoString()}, "Error: Sprite id 777 does not exist", {0}},
      {30003, {Int(missing), NoObject(), Int(5)},
       "Error: Sprite:image attempted to use sprite id 777, which doesn't appear to be loaded\n", {0}},
      {30003, {Int(sprite_), NoObject(), Int(99)}, "Error: Sprite attempting to use asset 99 which does not exist.", {0}},
      {30003, {Int(sprite_), NoObject(), Int(6)}, "Error: Sprite:image attempted to use a invalid source 6\n", {0}},
      {30003, {Int(sprite_), NoObject(), Int(5)}, "Error: There was a problem reading Sprite Asset 5\n", {0}},
      {30095, {Int(sprite_), Int(5), Int(1), NoString(), Int(0), Int(0)},
       "Error: There was a problem reading Sprite Asset 5\n", {}},
      {30025, {Int(missing), Int(3)},
       "Error: Sprite:animation attempted to use sprite id 777, which doesn't appear to be loaded\n", {}},
      {30029, {Int(missing), Int(3)},
       "Error: Sprite:animation attempted to use sprite id 777, which doesn't appear to be loaded\n", {}},
      {30025, {Int(sprite_), Int(3)}, "Error: Sprite animation 3 does not exist\n", {}},
      {30041, {Int(missing), Int(sprite_)}, "Error: Sprite uid 777 does not exist.", {}},
      {30041, {Int(sprite_), Int(missing)}, "Error: Sprite uid 777 does not exist.", {}},
      {30097, {Int(sprite_), Int(0), Int(2), Float(1)}, "Error: Sprite 20000001 illegal blending mode 2", {}},
  };
  // The sink is cleared for each case, so a case that raises a second message, or none, fails on
  // its own.
  for (const Case& c : cases) {
    // Labels any failure with the call id and its expected message, because every case shares
    // these two EXPECT lines.
    SCOPED_TRACE(std::to_string(c.id) + ": " + c.message);
    messages_.lines.clear();
    EXPECT_EQ(Call(c.id, c.arguments), c.results);
    EXPECT_EQ(messages_.lines, std::vector<std::string>{c.message});
  }
  // Nothing was shown or changed by the failed calls.
  const Sprite* sprite = stage_.Find(sprite_);
  // ASSERT stops the test before the lines below dereference a null sprite.
  ASSERT_NE(sprite, nullptr);
  // None of the failed cases may have given the live sprite a source, a parent or blend flags.
  EXPECT_EQ(sprite->source, nullptr);
  EXPECT_EQ(sprite->parent, nullptr);
  EXPECT_EQ(sprite->blend_flags, 0);
  // Get may return null when asset 5 was never loaded; in either case no use of it may have been
  // counted.
  EXPECT_EQ(assets_.Get(5) ? assets_.Get(5)->use_count : 0, 0);
}

}  // namespace
}  // namespace vorlax
