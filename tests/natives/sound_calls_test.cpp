// The sound calls' conversions: what each pops and pushes, the requests
// they queue (key, asset, loops, volume, flags), the missing-asset error,
// and the calls that act only on what exists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/messages.h"
#include "natives/call_runner.h"
#include "natives/native_groups.h"
#include "natives/native_services.h"
#include "sound/sound_objects.h"
#include "sound/sound_system.h"
#include "support/temp_folder.h"
#include "vm/native_call.h"
#include "vm/vm_state.h"

namespace vorlax {

// Found by argument lookup, so beside SoundRequest.
bool operator==(const SoundRequest& a, const SoundRequest& b) {
  // Compares all five fields, which lets EXPECT_EQ compare whole vectors of requests.
  return a.key == b.key && a.asset == b.asset && a.loops == b.loops && a.volume == b.volume && a.flags == b.flags;
}
// Lets gtest print requests field by field when a comparison fails.
void PrintTo(const SoundRequest& r, std::ostream* out) {
  *out << "{key " << r.key << ", asset " << r.asset << ", loops " << r.loops << ", volume " << r.volume
       << ", flags " << r.flags << "}";
}

namespace {

// Matches the id 5 given to BEEP in the catalogue definition in SetUp.
constexpr AssetId kBeep = 5;
constexpr int32_t kBelow = 4242;  // left on the stack under each call's arguments

// A WAV of 4410 frames (0.1 s) of 16-bit mono silence.
std::string BeepWav() {
  // The header numbers follow from the silence: 4410 frames of 2 bytes make 8820 data bytes. The
  // RIFF size is 36 + 8820, and the byte rate is 44100 × 2 = 88200.
  std::string wav = "RIFF";
  auto put32 = [&wav](uint32_t value) {
    // Writes the 32-bit value low byte first.
    for (int shift = 0; shift < 32; shift += 8) wav.push_back(static_cast<char>(value >> shift));
  };
  put32(36 + 8820);
  wav += "WAVEfmt ";
  put32(16);
  // Format code 1 and one channel, each as a 16-bit little-endian field.
  wav += std::string("\x01\x00\x01\x00", 4);
  put32(44100);
  put32(88200);
  // Block align of 2 bytes and 16 bits per sample.
  wav += std::string("\x02\x00\x10\x00", 4);
  wav += "data";
  put32(8820);
  wav += std::string(8820, '\0');
  return wav;
}

class SoundCallsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &messages_;
    // The file is written before the catalogue definition that names its path.
    folder_.Write("beep.wav", BeepWav());
    assets_.SetPackMode(false);
    assets_.catalogue().AddDefinitions("#define BEEP (SAssetID)(5) // LUMP_WAV " + (folder_ / "beep.wav") + "\n");
    sound_.Start();
    services_.sound = &sound_;
    services_.sound_objects = &objects_;
    vm_.native_services = &services_;
  }
  void TearDown() override { Messages::Instance().Reset(); }

  // Runs the call on its arguments (script order) over a marker value;
  // returns its results, bottom first, and checks that it popped exactly
  // its arguments.
  std::vector<int32_t> Call(SyscallId id, const std::vector<int32_t>& arguments) {
    const std::vector<Value> results =
        testing::RunNativeCallOverMarker(vm_, SoundCalls(), id, testing::IntValues(arguments), Value{INT32, kBelow});
    for (const Value& value : results) EXPECT_EQ(value.type, INT32) << id;
    return testing::Payloads(results);
  }
  int32_t IntResult(SyscallId id, const std::vector<int32_t>& arguments) {
    std::vector<int32_t> results = Call(id, arguments);
    EXPECT_EQ(results.size(), 1u) << id;
    // Returns -999 when there is no result, so the caller's comparison fails rather than indexing
    // an empty vector.
    return results.empty() ? -999 : results[0];
  }
  std::vector<SoundRequest> Queued() const { return sound_.queued(); }

  testing::TempFolder folder_;
  testing::KeepMessages messages_;
  AssetManager assets_;
  // Takes assets_ at construction, so it must be declared after assets_; members are built in
  // declaration order.
  SoundSystem sound_{assets_};
  SoundObjects objects_;
  NativeServices services_;
  VmState vm_;
};

TEST_F(SoundCallsTest, TheGroupRegistersItsCallsInIdOrder) {
  std::vector<SyscallId> ids;
  for (const NativeCallEntry& entry : SoundCalls()) ids.push_back(entry.id);
  EXPECT_EQ(ids, (std::vector<SyscallId>{80001, 80002, 80003, 80004, 80007, 80008, 80009, 80019, 80022, 80024,
                                         80025, 80028, 80030, 80031}));
}

TEST_F(SoundCallsTest, SoundObjectsAreCountedHandlesThatQueueUnderTheirOwnKey) {
  // Handles are handed out in sequence from 30000000.
  EXPECT_EQ(IntResult(80001, {}), 30000000);
  EXPECT_EQ(IntResult(80001, {}), 30000001);
  // Asset still 0, and a handle that never existed: nothing is queued.
  EXPECT_TRUE(Call(80004, {30000000, 1, 100}).empty());
  EXPECT_TRUE(Call(80004, {12345, 1, 100}).empty());
  EXPECT_TRUE(Call(80003, {12345, kBeep}).empty());
  EXPECT_TRUE(Queued().empty());

  Call(80003, {30000000, kBeep});
  Call(80004, {30000000, 3, 80});
  Call(80003, {30000001, kBeep});
  Call(80004, {30000001, 1, 20});
  // Each object queues under its own handle with kSoundStopSameKey, taking its loops and volume
  // from the play call.
  EXPECT_EQ(Queued(), (std::vector<SoundRequest>{{30000000, kBeep, 3, 80, kSoundStopSameKey},
                                                 {30000001, kBeep, 1, 20, kSoundStopSameKey}}));
  EXPECT_TRUE(messages_.lines.empty());

  // Deleting an object clears its key from the queue and forgets it.
  Call(80002, {30000000});
  // Deleting the object sets its queued request's key to 0 instead of removing the request.
  EXPECT_EQ(Queued()[0].key, 0);
  EXPECT_FALSE(objects_.AssetOf(30000000).has_value());
  Call(80004, {30000000, 1, 100});
  // Playing the deleted handle queues nothing.
  EXPECT_EQ(Queued().size(), 2u);
}

TEST_F(SoundCallsTest, PlayAssetQueuesUnderTheAssetAndMissingAssetsAreFatalErrors) {
  Call(80019, {kBeep, 0, 70});
  // Playing an asset directly uses the asset id as the key and flags 0.
  EXPECT_EQ(Queued(), (std::vector<SoundRequest>{{kBeep, kBeep, 0, 70, 0}}));
  // Counted at once, by either id.
  EXPECT_EQ(IntResult(80008, {kBeep}), 1);
  EXPECT_EQ(IntResult(80025, {kBeep}), 1);
  // No request is keyed kBeep + 1, so the count is 0.
  EXPECT_EQ(IntResult(80008, {kBeep + 1}), 0);

  Call(80019, {99, 1, 100});
  int32_t object = IntResult(80001, {});
  Call(80003, {object, 98});
  Call(80004, {object, 1, 100});
  // Both missing assets are reported, whether played directly or given to an object.
  EXPECT_EQ(messages_.lines, (std::vector<std::string>{"Error: Sound attempting to use asset 99 which does not exist.",
                                                       "Error: Sound attempting to use asset 98 which does not exist."}));
  // Neither missing asset queued a request.
  EXPECT_EQ(Queued().size(), 1u);
}

TEST_F(SoundCallsTest, StopAndVolumeCallsReachQueuedRequestsByKey) {
  Call(80019, {kBeep, 1, 70});
  Call(80019, {kBeep, 1, 70});
  Call(80009, {kBeep, 150});  // clamped to 100
  // The volume call reaches every queued request with that key.
  EXPECT_EQ(Queued()[0].volume, 100);
  EXPECT_EQ(Queued()[1].volume, 100);
  // A negative volume is clamped to 0.
  Call(80009, {kBeep, -3});
  EXPECT_EQ(Queued()[0].volume, 0);
  Call(80007, {kBeep});
  // Stopping sets the key of the matching request to 0, as deleting an object does.
  EXPECT_EQ(Queued()[0].key, 0);
  Call(80019, {kBeep, 1, 70});
  Call(80022, {kBeep});
  EXPECT_EQ(Queued()[2].key, 0);
  // Every request once keyed kBeep now has key 0, so none is counted.
  EXPECT_EQ(IntResult(80008, {kBeep}), 0);
}

TEST_F(SoundCallsTest, MasterVolumeIsClampedAndReadBack) {
  struct Case {
    int32_t set;
    int32_t read;
  };
  // Values are clamped to 0..100, so -5 reads back 0 and 200 reads back 100.
  for (Case c : {Case{50, 50}, Case{-5, 0}, Case{200, 100}, Case{0, 0}, Case{100, 100}}) {
    EXPECT_TRUE(Call(80024, {c.set}).empty());
    EXPECT_EQ(IntResult(80028, {}), c.read) << c.set;
  }
}

TEST_F(SoundCallsTest, PauseAndResumeActOnlyForZero) {
  Call(80019, {kBeep, 0, 100});
  // Moves the queued sound to the mixer on channel 0.
  sound_.PlayQueuedSounds();
  ASSERT_TRUE(sound_.IsBusy(0));
  // A nonzero argument changes nothing.
  Call(80030, {1});
  EXPECT_TRUE(sound_.mixer().IsPlaying(0));
  Call(80030, {0});
  EXPECT_FALSE(sound_.mixer().IsPlaying(0));
  EXPECT_TRUE(sound_.IsBusy(0)) << "paused sounds stay busy";
  // Resume also acts only for 0, so 2 leaves the sound paused.
  Call(80031, {2});
  EXPECT_FALSE(sound_.mixer().IsPlaying(0));
  Call(80031, {0});
  EXPECT_TRUE(sound_.mixer().IsPlaying(0));
}

TEST_F(SoundCallsTest, WithoutASoundSystemCallsPopTheirArgumentsAndPushZeros) {
  // With no sound services, every call must still pop its arguments, which the marker check
  // confirms. Calls with a result push 0, and no message is reported.
  services_.sound = nullptr;
  services_.sound_objects = nullptr;
  struct Case {
    SyscallId id;
    std::vector<int32_t> arguments;
    std::vector<int32_t> results;
  };
  const std::vector<Case> cases = {
      {80001, {}, {0}},         {80002, {7}, {}},        {80003, {7, 5}, {}},    {80004, {7, 1, 100}, {}},
      {80007, {5}, {}},         {80008, {5}, {0}},       {80009, {5, 50}, {}},   {80019, {5, 1, 100}, {}},
      {80022, {5}, {}},         {80024, {50}, {}},       {80025, {5}, {0}},      {80028, {}, {0}},
      {80030, {0}, {}},         {80031, {0}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Call(c.id, c.arguments), c.results) << c.id;
  EXPECT_TRUE(messages_.lines.empty());
}

}  // namespace
}  // namespace vorlax
