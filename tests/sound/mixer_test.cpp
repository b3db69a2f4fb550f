#include "sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sound/sound_test_support.h"

namespace vorlax {
namespace {

using testing::MakePcm;
using testing::Pcm16;

// `frames` frames of output, left and right interleaved.
std::vector<int16_t> MixFrames(Mixer& mixer, size_t frames) {
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.Mix(out.data(), frames);
  return out;
}

// Output where both sides carry the same values.
std::vector<int16_t> Both(std::initializer_list<int> values) {
  std::vector<int16_t> out;
  for (int value : values) out.insert(out.end(), {static_cast<int16_t>(value), static_cast<int16_t>(value)});
  return out;
}

TEST(Mixer, PlaysOnceThenStopsAtItsStart) {
  Mixer mixer(2);
  ASSERT_TRUE(mixer.Load(1, Pcm16(2, 44100, {1000, -1000, 2000, -2000, 3000, -3000})));
  mixer.Play(1, false);
  EXPECT_EQ(MixFrames(mixer, 5), (std::vector<int16_t>{1000, -1000, 2000, -2000, 3000, -3000, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(1));
  EXPECT_EQ(mixer.Position(1), 0u);
  EXPECT_EQ(MixFrames(mixer, 2), Both({0, 0}));
  // Played again, it starts from the beginning.
  mixer.Play(1, false);
  EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t>{1000, -1000}));
}

TEST(Mixer, LoopsUntilStopped) {
  Mixer mixer(1);
  mixer.Load(0, Pcm16(1, 44100, {1, 2, 3}));
  mixer.Play(0, true);
  EXPECT_EQ(MixFrames(mixer, 7), Both({1, 2, 3, 1, 2, 3, 1}));
  EXPECT_TRUE(mixer.IsPlaying(0));
  EXPECT_EQ(mixer.Position(0), 1u);
}

TEST(Mixer, StopKeepsThePositionAndPlayGoesOnFromIt) {
  Mixer mixer(1);
  mixer.Load(0, Pcm16(1, 44100, {1, 2, 3, 4, 5, 6}));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 2), Both({1, 2}));
  mixer.Stop(0);
  EXPECT_EQ(MixFrames(mixer, 2), Both({0, 0}));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 5), Both({3, 4, 5, 6, 0}));
}

struct FormatCase {
  const char* name;
  std::shared_ptr<const Pcm> pcm;
  std::vector<int16_t> expected;  // the first frames of output
};

class MixerFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(MixerFormats, WidensToSixteenBitStereo) {
  Mixer mixer(1);
  ASSERT_TRUE(mixer.Load(0, GetParam().pcm));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, GetParam().expected.size() / 2), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, MixerFormats,
    ::testing::Values(
        FormatCase{"mono16_to_both_sides", Pcm16(1, 44100, {100, -200, 32767, -32768}),
                   Both({100, -200, 32767, -32768})},
        // (s - 128) × 256
        FormatCase{"mono8", MakePcm(8, 1, 44100, {128, 255, 0, 129}), Both({0, 32512, -32768, 256})},
        FormatCase{"stereo8", MakePcm(8, 2, 44100, {0, 255, 130, 126}), {-32768, 32512, 512, -512}},
        // Half the output rate: every other output frame lies halfway between
        // two source frames; past the last one it is held.
        FormatCase{"mono16_at_22050", Pcm16(1, 22050, {0, 1000, 2000, 3000}),
                   Both({0, 500, 1000, 1500, 2000, 2500, 3000, 3000, 0, 0})},
        FormatCase{"stereo16_at_22050", Pcm16(2, 22050, {0, 800, -400, 0}), {0, 800, -200, 400, -400, 0, -400, 0, 0, 0}},
        // A quarter: three steps between two source frames.
        FormatCase{"mono16_at_11025", Pcm16(1, 11025, {0, 4000, 8000}),
                   Both({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 8000, 8000, 8000, 0})},
        // Twice the output rate: every other source frame.
        FormatCase{"mono16_at_88200", Pcm16(1, 88200, {1, 2, 3, 4, 5, 6}), Both({1, 3, 5, 0})}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(Mixer, ResampledLoopInterpolatesTowardsItsFirstFrame) {
  Mixer mixer(1);
  mixer.Load(0, Pcm16(1, 22050, {0, 1000, 2000, 3000}));
  mixer.Play(0, true);
  EXPECT_EQ(MixFrames(mixer, 10), Both({0, 500, 1000, 1500, 2000, 2500, 3000, 1500, 0, 500}));
  EXPECT_TRUE(mixer.IsPlaying(0));
}

struct GainCase {
  int32_t attenuation;
  int16_t expected;  // of a full-level 10000
};

class MixerGain : public ::testing::TestWithParam<GainCase> {};

TEST_P(MixerGain, ScalesByTenToTheAttenuationOver2000) {
  Mixer mixer(1);
  mixer.Load(0, Pcm16(1, 44100, {10000, -10000}));
  mixer.SetAttenuation(0, GetParam().attenuation);
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 2), Both({GetParam().expected, -GetParam().expected}));
}

// 10000 × 10^(A/2000), rounded: -602 → 5000.35, -693 → 4502.98, -1386 →
// 2027.68, -2000 → 1000, -4000 → 100, -9999 → 0.10.
INSTANTIATE_TEST_SUITE_P(Attenuations, MixerGain,
                         ::testing::Values(GainCase{0, 10000}, GainCase{-602, 5000}, GainCase{-693, 4503},
                                           GainCase{-1386, 2028}, GainCase{-2000, 1000}, GainCase{-4000, 100},
                                           GainCase{-9999, 0}, GainCase{-10000, 0}, GainCase{-20000, 0},
                                           GainCase{500, 10000}));

TEST(Mixer, LoadingResetsTheLevelToFull) {
  Mixer mixer(1);
  mixer.SetAttenuation(0, -2000);
  mixer.Load(0, Pcm16(1, 44100, {10000}));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 1), Both({10000}));
}

TEST(Mixer, SumsChannelsAndSaturates) {
  Mixer mixer(3);
  mixer.Load(0, Pcm16(2, 44100, {20000, -20000, 1000, 30000}));
  mixer.Load(2, Pcm16(2, 44100, {15000, -15000, -3000, 2767}));
  mixer.Load(1, Pcm16(1, 44100, {5, 5}));
  mixer.Play(0, false);
  mixer.Play(2, false);
  // Channel 1 holds a sound but does not play: it adds nothing.
  EXPECT_EQ(MixFrames(mixer, 2), (std::vector<int16_t>{32767, -32768, -2000, 32767}));
}

TEST(Mixer, SilentChannelStillMovesOnAndEnds) {
  Mixer mixer(1);
  mixer.Load(0, Pcm16(1, 44100, {7, 7, 7}));
  mixer.SetAttenuation(0, -10000);
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 3), Both({0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(Mixer, EmptyOrUnplayableSoundsLeaveTheChannelEmpty) {
  Mixer mixer(1);
  for (auto pcm : {std::shared_ptr<const Pcm>(), MakePcm(16, 1, 44100, {}), MakePcm(16, 1, 44100, {1}),
                   MakePcm(12, 1, 44100, {1, 2, 3, 4}), MakePcm(16, 1, 50, {1, 2})}) {
    EXPECT_FALSE(mixer.Load(0, pcm));
    EXPECT_FALSE(mixer.HasSound(0));
    mixer.Play(0, true);
    EXPECT_FALSE(mixer.IsPlaying(0));
    EXPECT_EQ(MixFrames(mixer, 1), Both({0}));
  }
}

TEST(Mixer, ChannelNumbersOutOfRangeAreIgnored) {
  Mixer mixer(2);
  EXPECT_FALSE(mixer.Load(2, Pcm16(1, 44100, {1})));
  EXPECT_FALSE(mixer.Load(-1, Pcm16(1, 44100, {1})));
  mixer.Play(2, true);
  mixer.Stop(-1);
  mixer.SetAttenuation(5, 0);
  EXPECT_FALSE(mixer.IsPlaying(2));
  EXPECT_FALSE(mixer.HasSound(-1));
}

TEST(Mixer, LongMixesGoAcrossBlocksWithoutASeam) {
  // A 1000-frame looping ramp, mixed in one call of 2500 frames: frame j of
  // the output is j mod 1000 on the left and its negation on the right.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 1000; ++i) {
    testing::Put16(samples, static_cast<uint16_t>(i));
    testing::Put16(samples, static_cast<uint16_t>(-i));
  }
  Mixer mixer(1);
  mixer.Load(0, MakePcm(16, 2, 44100, samples));
  mixer.Play(0, true);
  std::vector<int16_t> out = MixFrames(mixer, 2500);
  for (size_t j = 0; j < 2500; ++j) {
    ASSERT_EQ(out[j * 2], static_cast<int16_t>(j % 1000)) << "frame " << j;
    ASSERT_EQ(out[j * 2 + 1], -static_cast<int16_t>(j % 1000)) << "frame " << j;
  }
}

// An audio thread mixes without pause while this thread keeps changing the
// channels; run under the thread sanitizer this shows the handover is free
// of data races. Afterwards the mixer is in the state last set.
TEST(MixerThreads, AudioThreadMixesWhileChannelsChange) {
  Mixer mixer(4);
  std::atomic<bool> done{false};
  std::atomic<int> blocks{0};
  std::thread audio([&] {
    std::vector<int16_t> out(256 * 2);
    while (!done.load()) {
      mixer.Mix(out.data(), 256);
      blocks.fetch_add(1);
    }
  });
  for (int round = 0; round < 2000; ++round) {
    int channel = round % 4;
    mixer.Load(channel, Pcm16(1, round % 2 ? 22050 : 44100, {round, -round, round}));
    mixer.SetAttenuation(channel, -(round % 3000));
    mixer.Play(channel, round % 3 != 0);
    if (round % 5 == 0) mixer.Stop((channel + 1) % 4);
    if (round % 7 == 0) mixer.Unload((channel + 2) % 4);
    (void)mixer.IsPlaying(channel);
  }
  // Let the audio thread mix at least once more after the last change.
  int seen = blocks.load();
  while (blocks.load() < seen + 2) std::this_thread::yield();
  done = true;
  audio.join();

  for (int channel = 0; channel < 4; ++channel) mixer.Unload(channel);
  mixer.Load(0, Pcm16(1, 44100, {9, 8}));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 3), Both({9, 8, 0}));
}

}  // namespace
}  // namespace vorlax
