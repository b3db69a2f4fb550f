/*
 * Exercises SoundSystem from request to mixed output over real asset files. SetUp writes five
 * sound files and an Assets.def naming them into a temporary folder, loads the definitions into an
 * AssetManager and starts the system. Requests go into a queue through QueueSound,
 * PlayQueuedSounds moves them onto channels as one tick would, and Mix pulls interleaved stereo
 * 16-bit frames from the mixer. Each test then checks channel state, counts or the output values.
 * Messages is reset around every test, and its sink collects the fatal errors that some tests
 * expect.
 */
#include "sound/sound_system.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "messages/messages.h"
#include "sound/sound_test_support.h"
#include "support/error_sink.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

using testing::Chunk;
using testing::FormatBody;
using testing::ErrorSink;
using testing::Samples16;
using testing::TempFolder;
using testing::Wav;
using testing::Wav16;

constexpr AssetId kShort = 1;   // 16-bit mono, 8 frames of 10000
constexpr AssetId kRamp = 2;    // 16-bit mono, 100 frames: frame i holds 100 × i
constexpr AssetId kBroken = 3;  // 24-bit: does not decode
constexpr AssetId kTone = 4;    // the stereo Ogg fixture
constexpr AssetId kEight = 5;   // 8-bit mono, 2 frames
constexpr AssetId kMissing = 99;
// These equal the first two handles SoundObjects creates, so they act as object keys, far from the
// small asset ids above.
constexpr int32_t kObjectA = 30000000;
constexpr int32_t kObjectB = 30000001;

// Gives 100 samples 0, 100, …, 9900, each fitting in an int16, so frame i mixes as 100 × i at full
// volume.
std::vector<uint8_t> RampSamples() {
  std::vector<uint8_t> out;
  for (int i = 0; i < 100; ++i) testing::Put16(out, static_cast<uint16_t>(100 * i));
  return out;
}

// Sound assets in a temporary folder, known through "Assets.def", and a
// started sound system over them.
class SoundSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    Messages::Instance().sink = &sink_;
    std::string definitions;
    // Each asset becomes a file plus one definition line giving its id, its lump type and the
    // file's path, which LoadDefinitions reads back.
    auto add = [&](AssetId id, const std::string& name, const char* lump, const std::vector<uint8_t>& bytes) {
      folder_.Write(name, std::string(bytes.begin(), bytes.end()));
      definitions += "#define S" + std::to_string(id) + " (SAssetID)(" + std::to_string(id) + ") // " + lump + " " +
                     (folder_ / name) + "\n";
    };
    add(kShort, "short.wav", "LUMP_WAV",
        Wav16(1, 44100, Samples16({10000, 10000, 10000, 10000, 10000, 10000, 10000, 10000})));
    add(kRamp, "ramp.wav", "LUMP_WAV", Wav16(1, 44100, RampSamples()));
    add(kBroken, "broken.wav", "LUMP_WAV",
        Wav({Chunk("fmt ", FormatBody(1, 1, 44100, 24)), Chunk("data", std::vector<uint8_t>(18))}));
    add(kTone, "tone.ogg", "LUMP_OGG", testing::Fixture("tone_stereo_22050.ogg"));
    add(kEight, "eight.wav", "LUMP_WAV", Wav({Chunk("fmt ", FormatBody(1, 1, 44100, 8)),
                                              Chunk("data", std::vector<uint8_t>(16, 200))}));
    folder_.Write("Assets.def", definitions);
    assets_.SetPackMode(false);
    // Zero means the definitions loaded. Start comes after this so that every test begins with an
    // enabled system.
    ASSERT_EQ(assets_.LoadDefinitions(folder_ / "Assets.def"), 0);
    sound_.Start();
  }
  // Messages is shared through Instance(), so it is reset after each test as well as before.
  void TearDown() override { Messages::Instance().Reset(); }

  // Queues one request and runs the tick at once, so the sound is already on a channel when this
  // returns, given a free channel and a known asset.
  void PlayNow(int32_t key, AssetId asset, int32_t loops, int32_t volume = 100, int32_t flags = 0) {
    sound_.QueueSound(key, asset, loops, volume, flags);
    sound_.PlayQueuedSounds();
  }
  // Two int16 values per frame, left then right, so Mix(9) yields 18 values; a mono sound shows
  // the same value in both.
  std::vector<int16_t> Mix(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    sound_.mixer().Mix(out.data(), frames);
    return out;
  }
  // IsBusy counts paused channels, but not ended, stopped or bufferless ones, as the tests below
  // show.
  int BusyChannels() const {
    int busy = 0;
    for (int c = 0; c < SoundSystem::kChannelCount; ++c) busy += sound_.IsBusy(c) ? 1 : 0;
    return busy;
  }

  TempFolder folder_;
  ErrorSink sink_;
  AssetManager assets_;
  // Declared after assets_, so the AssetManager is already constructed when the sound system takes
  // it.
  SoundSystem sound_{assets_};
};

TEST_F(SoundSystemTest, PlaysAQueuedRequestAtTheTick) {
  sound_.QueueSound(kShort, kShort, 1, 100, 0);
  // Queued, not yet played: it counts, but nothing sounds.
  EXPECT_EQ(sound_.CountPlaying(kShort), 1);
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
  sound_.PlayQueuedSounds();
  EXPECT_TRUE(sound_.queued().empty());
  EXPECT_EQ(sound_.channel(0).key, kShort);
  EXPECT_EQ(sound_.channel(0).asset, kShort);
  EXPECT_EQ(sound_.CountPlaying(kShort), 1);
  // Nine frames: the short sound's eight at 10000 in both outputs, then silence in the ninth
  // (values 16 and 17).
  std::vector<int16_t> out = Mix(9);
  EXPECT_EQ(std::vector<int16_t>(out.begin(), out.begin() + 16), std::vector<int16_t>(16, 10000));
  EXPECT_EQ(out[16], 0);
  EXPECT_EQ(out[17], 0);
  // Played once and ended: the channel keeps key and sound but is free.
  EXPECT_EQ(sound_.CountPlaying(kShort), 0);
  EXPECT_EQ(sound_.channel(0).key, kShort);
  EXPECT_TRUE(sound_.channel(0).sound.has_value());
}

TEST_F(SoundSystemTest, EightBitAndOggAssetsPlayToo) {
  PlayNow(kEight, kEight, 0);
  PlayNow(kTone, kTone, 1);
  // (200 - 128) × 256 = 18432 from the 8-bit sound plus the Ogg's first
  // frame as the reference decoder gave it.
  std::vector<uint8_t> reference = testing::Fixture("tone_stereo_22050.raw");
  ASSERT_GE(reference.size(), 4u);
  // Reads int16 value i of the raw reference, low byte first; values 0 and 1 are the left and
  // right of the first frame.
  auto sample = [&](size_t i) { return static_cast<int16_t>(reference[2 * i] | (reference[2 * i + 1] << 8)); };
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{static_cast<int16_t>(18432 + sample(0)),
                                          static_cast<int16_t>(18432 + sample(1))}));
  // Its length: 0.3 s at 22,050 Hz.
  ASSERT_TRUE(sound_.channel(1).sound.has_value());
  EXPECT_TRUE(sound_.channel(1).sound->has_buffer);
  EXPECT_EQ(sound_.channel(1).sound->sample_count, 6615u);
  // Four bytes a frame: two channels of 16 bits.
  EXPECT_EQ(sound_.channel(1).sound->byte_count, 6615u * 4);
}

TEST_F(SoundSystemTest, NothingPlaysBeforeStartOrAfterStop) {
  // This system was never started: it takes the request, but nothing reaches a channel.
  SoundSystem off(assets_);
  off.QueueSound(kRamp, kRamp, 0, 100, 0);
  off.PlayQueuedSounds();
  EXPECT_FALSE(off.channel(0).sound.has_value());
  EXPECT_EQ(off.CountPlaying(kRamp), 0);

  PlayNow(kRamp, kRamp, 0);
  EXPECT_EQ(sound_.CountPlaying(kRamp), 1);
  // Stop ends what was playing and disables the system, so the request after it is dropped.
  sound_.Stop();
  EXPECT_FALSE(sound_.enabled());
  EXPECT_EQ(sound_.CountPlaying(kRamp), 0);
  PlayNow(kRamp, kRamp, 0);
  EXPECT_EQ(BusyChannels(), 0);
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
}

TEST_F(SoundSystemTest, SeventeenRequestsInOneTickQueueSixteen) {
  // The seventeenth request is dropped by QueueSound. Queued requests already count as playing for
  // their key.
  for (int i = 0; i < 17; ++i) sound_.QueueSound(kRamp, kRamp, 0, 100, 0);
  EXPECT_EQ(sound_.queued().size(), 16u);
  EXPECT_EQ(sound_.CountPlaying(kRamp), 16);
  sound_.PlayQueuedSounds();
  EXPECT_EQ(BusyChannels(), 16);
  EXPECT_EQ(sound_.CountPlaying(kRamp), 16);
}

TEST_F(SoundSystemTest, WithSixteenBusyANewRequestWaitsForAChannelToEnd) {
  for (int i = 0; i < 15; ++i) sound_.QueueSound(kRamp, kRamp, 0, 100, 0);
  sound_.QueueSound(kShort, kShort, 1, 100, 0);  // channel 15, plays once
  sound_.PlayQueuedSounds();
  ASSERT_EQ(BusyChannels(), 16);

  PlayNow(7, kRamp, 0);
  // With every channel busy, the request is neither played nor kept for later, so CountPlaying
  // stays zero.
  EXPECT_EQ(sound_.CountPlaying(7), 0);
  EXPECT_EQ(sound_.channel(15).key, kShort);

  Mix(8);  // the short sound ends
  EXPECT_EQ(BusyChannels(), 15);
  // Once the short sound ends, channel 15 is the only free one, so the repeated request lands
  // there.
  PlayNow(7, kRamp, 0);
  EXPECT_EQ(sound_.CountPlaying(7), 1);
  EXPECT_EQ(sound_.channel(15).key, 7);
  EXPECT_EQ(sound_.channel(15).asset, kRamp);
}

TEST_F(SoundSystemTest, StopInTheSameTickAsPlayStillPlaysUnderKeyZero) {
  sound_.QueueSound(kObjectA, kRamp, 0, 100, 0);
  // The queued request stays in the queue, but it loses its key. It plays on channel 0 under key 0
  // and is found only by its asset.
  sound_.StopSounds(kObjectA);
  EXPECT_EQ(sound_.CountPlaying(kObjectA), 0);
  sound_.PlayQueuedSounds();
  EXPECT_EQ(sound_.channel(0).key, 0);
  EXPECT_TRUE(sound_.IsBusy(0));
  EXPECT_EQ(sound_.CountPlaying(kRamp), 1);  // by its asset
  EXPECT_EQ(sound_.CountPlaying(kObjectA), 0);
}

TEST_F(SoundSystemTest, StopKeepsKeyAndSoundAndFreesTheChannel) {
  PlayNow(kRamp, kRamp, 0);
  PlayNow(kShort, kShort, 0);
  sound_.StopSounds(kRamp);
  EXPECT_EQ(sound_.channel(0).key, kRamp);
  EXPECT_TRUE(sound_.channel(0).sound->has_buffer);
  // Stopping makes IsBusy false while the key and the buffer stay for PageRows.
  EXPECT_FALSE(sound_.IsBusy(0));
  EXPECT_TRUE(sound_.IsBusy(1));
  // The next request takes the first free channel: the stopped one.
  PlayNow(9, kShort, 1);
  EXPECT_EQ(sound_.channel(0).key, 9);
}

TEST_F(SoundSystemTest, ObjectKeysAndAssetKeysAreApart) {
  PlayNow(kObjectA, kRamp, 0, 100, kSoundStopSameKey);
  PlayNow(kObjectB, kRamp, 0, 100, kSoundStopSameKey);
  // Stopping by the asset's id stops neither: their channels are keyed by
  // object. Counting by asset id sees both.
  sound_.StopSounds(kRamp);
  EXPECT_EQ(sound_.CountPlaying(kRamp), 2);
  sound_.StopSounds(kObjectA);
  // Only object A's channel stops, so the count by asset drops from two to one.
  EXPECT_EQ(sound_.CountPlaying(kRamp), 1);
  EXPECT_EQ(sound_.CountPlaying(kObjectA), 0);
  EXPECT_EQ(sound_.CountPlaying(kObjectB), 1);
}

TEST_F(SoundSystemTest, ReplayingUnderTheSameKeyStopsThePreviousSound) {
  PlayNow(kObjectA, kRamp, 0, 100, kSoundStopSameKey);
  // The flag stops the ramp playing under kObjectA, and the short sound takes channel 0, which
  // that stop freed.
  PlayNow(kObjectA, kShort, 0, 100, kSoundStopSameKey);
  EXPECT_EQ(sound_.CountPlaying(kObjectA), 1);
  EXPECT_EQ(BusyChannels(), 1);
  EXPECT_EQ(sound_.channel(0).asset, kShort);
  // Without the flag both sound.
  PlayNow(kObjectA, kRamp, 0, 100, 0);
  EXPECT_EQ(sound_.CountPlaying(kObjectA), 2);
}

TEST_F(SoundSystemTest, PauseKeepsThePlaceAndResumeGoesOnFromIt) {
  PlayNow(kRamp, kRamp, 0);
  // Ramp frames 0 and 1 give 0 and 100 in both outputs.
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0, 100, 100}));
  sound_.PauseAll();
  EXPECT_TRUE(sound_.IsBusy(0));  // paused counts as busy
  EXPECT_EQ(sound_.CountPlaying(kRamp), 1);
  // Paused channels add nothing to the mix and do not move forward.
  EXPECT_EQ(Mix(2), (std::vector<int16_t>{0, 0, 0, 0}));
  // A paused channel is not taken by a new request.
  PlayNow(kShort, kShort, 1);
  EXPECT_EQ(sound_.channel(1).key, kShort);
  sound_.ResumeAll();
  // After the two silent frames the ramp goes on at frame 2 (200), added to the short sound's
  // 10000 on channel 1.
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{200 + 10000, 200 + 10000}));
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{300 + 10000, 300 + 10000}));
}

TEST_F(SoundSystemTest, PauseLeavesEndedSoundsAlone) {
  PlayNow(kShort, kShort, 1);
  Mix(8);
  sound_.PauseAll();
  // Resuming does not restart a sound that had already played to its end.
  sound_.ResumeAll();
  EXPECT_FALSE(sound_.IsBusy(0));
  EXPECT_EQ(Mix(1), (std::vector<int16_t>{0, 0}));
}

struct LawCase {
  // Master and channel volume go in; the expected attenuation in hundredths of a decibel comes
  // out.
  int32_t master, volume, attenuation;
};

class VolumeLaw : public ::testing::TestWithParam<LawCase> {};

// The cases imply a = master × volume / 100, rounded down to a whole number. For example, 50 and
// 50 give 25 and -1000 × ln 4 = -1386, while 1 and 99 give 0, which hits the floor of -10000. A
// volume above 100 acts as 100, and one below 0 as silence, even at INT32_MAX and INT32_MIN.
TEST_P(VolumeLaw, GivesHundredthsOfADecibel) {
  EXPECT_EQ(VolumeToAttenuation(GetParam().master, GetParam().volume), GetParam().attenuation);
}

// trunc(-1000 × ln(100 / a)): ln 2 = 0.6931, ln 4 = 1.3863, ln 10 = 2.3026, ln 100 = 4.6052.
INSTANTIATE_TEST_SUITE_P(Volumes, VolumeLaw,
                         ::testing::Values(LawCase{100, 100, 0}, LawCase{100, 50, -693}, LawCase{100, 10, -2302},
                                           LawCase{100, 1, -4605}, LawCase{50, 50, -1386}, LawCase{10, 10, -4605},
                                           LawCase{100, 0, -10000}, LawCase{0, 100, -10000},
                                           LawCase{1, 99, -10000}, LawCase{100, -5, -10000},
                                           LawCase{100, 150, 0}, LawCase{100, INT32_MAX, 0},
                                           LawCase{100, INT32_MIN, -10000}));

TEST_F(SoundSystemTest, MasterAndChannelVolumesReachTheOutput) {
  PlayNow(kShort, kShort, 0, 50);
  // 10000 × 10^(-693/2000) = 4502.98
  EXPECT_EQ(Mix(1)[0], 4503);
  sound_.SetMasterVolume(50);
  EXPECT_EQ(sound_.GetMasterVolume(), 50);
  // a = 25: -1386, 10000 × 10^(-1386/2000) = 2027.68
  EXPECT_EQ(Mix(1)[0], 2028);
  sound_.SetVolume(kShort, 100);  // a = 50: -693
  EXPECT_EQ(Mix(1)[0], 4503);
  EXPECT_EQ(sound_.channel(0).sound->volume, 100);

  // Master volume is clamped to 0..100 when set. At 0 the attenuation is -10000, and 10000 ×
  // 10^(-10000/2000) = 0.1 rounds to 0.
  sound_.SetMasterVolume(250);
  EXPECT_EQ(sound_.GetMasterVolume(), 100);
  sound_.SetMasterVolume(-3);
  EXPECT_EQ(sound_.GetMasterVolume(), 0);
  EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(SoundSystemTest, SetVolumeReachesQueuedRequestsAndChannelsByAsset) {
  PlayNow(kObjectA, kShort, 0, 100);
  sound_.QueueSound(kRamp, kRamp, 0, 100, 0);
  // Reaches the queued request through its key kRamp; its volume reads 100 afterwards, not 150.
  sound_.SetVolume(kRamp, 150);
  EXPECT_EQ(sound_.queued()[0].volume, 100);
  sound_.SetVolume(kShort, -20);  // the channel's asset is kShort
  // -20 is stored as 0, which silences the output.
  EXPECT_EQ(sound_.channel(0).sound->volume, 0);
  EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(SoundSystemTest, AnUndecodableSoundHoldsTheChannelWithoutABuffer) {
  PlayNow(kBroken, kBroken, 0, 70);
  ASSERT_TRUE(sound_.channel(0).sound.has_value());
  EXPECT_FALSE(sound_.channel(0).sound->has_buffer);
  EXPECT_EQ(sound_.channel(0).key, kBroken);
  // A sound without a buffer leaves the channel free and uncounted. SetVolume, PauseAll and
  // ResumeAll pass over it without making it busy.
  EXPECT_FALSE(sound_.IsBusy(0));
  EXPECT_EQ(sound_.CountPlaying(kBroken), 0);
  sound_.SetVolume(kBroken, 30);
  sound_.PauseAll();
  sound_.ResumeAll();
  EXPECT_EQ(sound_.CountPlaying(kBroken), 0);
  std::vector<SoundPageRow> rows = sound_.PageRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, kBroken);
  EXPECT_FALSE(rows[0].busy);
  // The failure is kept with the asset: it is not decoded again.
  auto* form = dynamic_cast<DecodedSound*>(assets_.Get(kBroken)->decoded.get());
  ASSERT_NE(form, nullptr);
  // pcm is null, and reason keeps why decoding failed.
  EXPECT_EQ(form->pcm, nullptr);
  EXPECT_FALSE(form->reason.empty());
}

TEST_F(SoundSystemTest, AMissingAssetIsAFatalErrorAndTheRestStillPlays) {
  sound_.QueueSound(kMissing, kMissing, 0, 100, 0);
  sound_.QueueSound(kRamp, kRamp, 0, 100, 0);
  // The missing asset reports one fatal error and takes no channel, so the next request gets
  // channel 0.
  sound_.PlayQueuedSounds();
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "Sound attempting to use asset 99 which does not exist.");
  EXPECT_EQ(sound_.channel(0).key, kRamp);
  EXPECT_EQ(BusyChannels(), 1);
}

TEST_F(SoundSystemTest, RequestsForUncataloguedAssetsAreFatalAndNotQueued) {
  // The asset is checked against the loaded definitions before anything is queued. On failure this
  // returns false and reports the error.
  EXPECT_FALSE(sound_.QueueCatalogued(kMissing, kMissing, 1, 100, 0));
  ASSERT_EQ(sink_.errors.size(), 1u);
  EXPECT_EQ(sink_.errors[0], "Sound attempting to use asset 99 which does not exist.");
  EXPECT_TRUE(sound_.queued().empty());
  EXPECT_TRUE(sound_.QueueCatalogued(kObjectA, kRamp, 1, 100, kSoundStopSameKey));
  ASSERT_EQ(sound_.queued().size(), 1u);
  EXPECT_EQ(sound_.queued()[0].key, kObjectA);
  EXPECT_EQ(sound_.queued()[0].flags, kSoundStopSameKey);
  // Catalogued is enough: the bytes are read only when it plays.
  EXPECT_EQ(assets_.LoadedCount(), 0u);
}

TEST_F(SoundSystemTest, ReplayUsesTheSamplesKeptWithTheAsset) {
  PlayNow(kRamp, kRamp, 1);
  LoadedAsset* asset = assets_.Get(kRamp);
  auto* form = dynamic_cast<DecodedSound*>(asset->decoded.get());
  ASSERT_NE(form, nullptr);
  // The asset keeps the decoded samples through a shared pointer, so replays and playing channels
  // can hold the same Pcm.
  std::shared_ptr<const Pcm> first = form->pcm;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(asset->extra_size, 200);  // counted against the asset budget
  PlayNow(kRamp, kRamp, 1);
  // Playing again reuses the same decoded form and the same samples rather than decoding a second
  // time.
  EXPECT_EQ(asset->decoded.get(), form);
  EXPECT_EQ(form->pcm, first);
  // Evicted meanwhile, the playing channel keeps its samples.
  sound_.StopSounds(kRamp);
  PlayNow(kShort, kShort, 0);
  EXPECT_GE(assets_.Evict(0), 1);
  // The short sound was started before the eviction and still mixes its 10000.
  EXPECT_EQ(Mix(1)[0], 10000);
}

TEST_F(SoundSystemTest, PageRowsListChannelsWithAKeyAndASound) {
  PlayNow(kRamp, kRamp, 0, 40);
  PlayNow(kShort, kShort, 1, 60);
  // The stopped channel still appears: rows list every channel holding a key and a sound, in
  // channel order, with its request volume.
  sound_.StopSounds(kShort);
  std::vector<SoundPageRow> rows = sound_.PageRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].key, kRamp);
  EXPECT_EQ(rows[0].asset, kRamp);
  EXPECT_TRUE(rows[0].busy);
  EXPECT_EQ(rows[0].volume, 40);
  EXPECT_EQ(rows[1].key, kShort);
  EXPECT_FALSE(rows[1].busy);
  EXPECT_EQ(rows[1].volume, 60);
}

}  // namespace
}  // namespace vorlax
