// Sounds that are still being decoded while they play: the mixer plays only
// decoded frames (real-time output waits at the last one, clock-driven
// output waits for the decoder), ends and loops only once the length is
// final; the background decoder gives the same samples as decoding at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "sound/background_decoder.h"
#include "sound/mixer.h"
#include "sound/ogg_decode.h"
#include "sound/ogg_test_encoder.h"
#include "sound/sound_system.h"
#include "sound/sound_test_support.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

std::vector<int16_t> Both(std::initializer_list<int> values) {
  std::vector<int16_t> out;
  for (int value : values) out.insert(out.end(), {static_cast<int16_t>(value), static_cast<int16_t>(value)});
  return out;
}

// A 16-bit mono stream of `capacity` frames whose frame i will hold 100 × (i + 1).
struct HandmadeStream {
  explicit HandmadeStream(size_t capacity, uint32_t rate = 44100) {
    stream = std::make_shared<PcmStream>(capacity, 2);
    auto made = std::make_shared<Pcm>();
    made->bits = 16;
    made->channels = 1;
    made->rate = rate;
    made->stream = stream;
    pcm = made;
  }
  // Writes frames up to `frames` and publishes them.
  void DecodeUntil(size_t frames) {
    for (size_t i = written; i < frames; ++i) {
      auto value = static_cast<int16_t>(100 * (i + 1));
      std::memcpy(stream->WriteAt(i), &value, 2);
    }
    written = frames;
    stream->Publish(frames);
  }
  std::shared_ptr<PcmStream> stream;
  std::shared_ptr<const Pcm> pcm;
  size_t written = 0;
};

std::vector<int16_t> MixFrames(Mixer& mixer, size_t frames, bool wait = false) {
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.Mix(out.data(), frames, wait);
  return out;
}

TEST(StreamedMixing, RealTimeOutputWaitsAtTheLastDecodedFrameThenGoesOn) {
  HandmadeStream source(6);
  source.DecodeUntil(3);
  Mixer mixer(1);
  ASSERT_TRUE(mixer.Load(0, source.pcm));
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 5), Both({100, 200, 300, 0, 0}));
  EXPECT_TRUE(mixer.IsPlaying(0)) << "waiting for the decoder is not the end";
  EXPECT_EQ(mixer.Position(0), 3u);
  source.DecodeUntil(6);
  source.stream->Finish();
  EXPECT_EQ(MixFrames(mixer, 4), Both({400, 500, 600, 0}));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(StreamedMixing, LoopsOnlyOnceTheLengthIsFinal) {
  // The stream claims 6 frames but will end after 4.
  HandmadeStream source(6);
  source.DecodeUntil(2);
  Mixer mixer(1);
  mixer.Load(0, source.pcm);
  mixer.Play(0, true);
  // Decoded up to where it will end, not yet known to end: it waits there.
  source.DecodeUntil(4);
  EXPECT_EQ(MixFrames(mixer, 5), Both({100, 200, 300, 400, 0}));
  source.stream->Finish();
  EXPECT_EQ(MixFrames(mixer, 3), Both({100, 200, 300}));
  EXPECT_TRUE(mixer.IsPlaying(0));
}

TEST(StreamedMixing, AFullBufferIsTheEndEvenBeforeTheDecoderSaysSo) {
  HandmadeStream source(3);
  source.DecodeUntil(3);
  Mixer mixer(1);
  mixer.Load(0, source.pcm);
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 4), Both({100, 200, 300, 0}));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(StreamedMixing, AStreamThatEndsShortEndsTheSoundThere) {
  HandmadeStream source(10);
  source.DecodeUntil(2);
  source.stream->Finish();
  Mixer mixer(1);
  mixer.Load(0, source.pcm);
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 4), Both({100, 200, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

TEST(StreamedMixing, ClockDrivenOutputWaitsForTheDecoderAndMatchesTheWholeSound) {
  // 22,050 Hz: resampled, so that the wait must cover the interpolation's next frame.
  constexpr size_t kFrames = 3000;
  HandmadeStream source(kFrames, 22050);
  source.DecodeUntil(1);
  Mixer mixer(1);
  mixer.Load(0, source.pcm);
  mixer.Play(0, false);
  std::thread decoder([&] {
    for (size_t frames = 1; frames < kFrames; frames = std::min(kFrames, frames + 97)) {
      source.DecodeUntil(std::min(kFrames, frames + 97));
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    source.stream->Finish();
  });
  std::vector<int16_t> streamed = MixFrames(mixer, 2 * kFrames + 10, true);
  decoder.join();

  // The same samples, complete from the start.
  std::vector<uint8_t> bytes(kFrames * 2);
  std::memcpy(bytes.data(), source.stream->data(), bytes.size());
  Mixer whole(1);
  whole.Load(0, testing::MakePcm(16, 1, 22050, bytes));
  whole.Play(0, false);
  EXPECT_EQ(streamed, MixFrames(whole, 2 * kFrames + 10));
  EXPECT_FALSE(mixer.IsPlaying(0));
}

// 3 s of stereo 22,050 Hz: longer than what is decoded whole.
const std::vector<uint8_t>& LongOgg() {
  static const std::vector<uint8_t> bytes = testing::EncodeOgg(2, 22050, 3 * 22050);
  return bytes;
}

TEST(BackgroundDecoding, StartsWithTheFirstPartAndEndsWithTheSameSamplesAsDecodingAtOnce) {
  Pcm whole;
  ASSERT_TRUE(DecodeOgg(LongOgg(), whole));
  ASSERT_GT(whole.Frames(), static_cast<size_t>(22050 * kWholeDecodeSeconds));

  BackgroundDecoder decoder;
  Pcm streamed;
  std::string reason;
  ASSERT_TRUE(decoder.Decode(LongOgg(), streamed, &reason)) << reason;
  ASSERT_NE(streamed.stream, nullptr);
  EXPECT_EQ(streamed.channels, 2);
  EXPECT_EQ(streamed.rate, 22050u);
  EXPECT_GE(streamed.Frames(), static_cast<size_t>(22050 * kFirstPartSeconds));
  EXPECT_TRUE(IsPlayable(streamed));

  PcmStream& stream = *streamed.stream;
  stream.WaitFor(stream.capacity_frames());
  while (!stream.finished()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(streamed.Frames(), whole.Frames());
  EXPECT_EQ(std::memcmp(streamed.Data(), whole.bytes.data(), whole.bytes.size()), 0);
}

TEST(BackgroundDecoding, ShortSoundsAreDecodedWholeAndStopEndsWhatIsStillDecoding) {
  BackgroundDecoder decoder;
  Pcm short_sound;
  ASSERT_TRUE(decoder.Decode(testing::Fixture("tone_stereo_22050.ogg"), short_sound, nullptr));
  EXPECT_EQ(short_sound.stream, nullptr);

  // Several long sounds at once, stopped before they can all be done.
  std::vector<Pcm> sounds(4);
  for (Pcm& pcm : sounds) ASSERT_TRUE(decoder.Decode(LongOgg(), pcm, nullptr));
  decoder.Stop();
  for (Pcm& pcm : sounds) {
    EXPECT_TRUE(pcm.stream->finished());
    EXPECT_GE(pcm.Frames(), static_cast<size_t>(22050 * kFirstPartSeconds));
  }
  // And it starts again for the next one.
  Pcm again;
  ASSERT_TRUE(decoder.Decode(LongOgg(), again, nullptr));
  again.stream->WaitFor(again.stream->capacity_frames());
  EXPECT_EQ(again.Frames(), sounds[0].stream->capacity_frames());
}

TEST(BackgroundDecoding, TheSoundSystemPlaysALongOggAtOnceAndKeepsItsSamplesForTheNextPlay) {
  testing::TempFolder folder;
  folder.Write("long.ogg", std::string(LongOgg().begin(), LongOgg().end()));
  folder.Write("Assets.def", "#define LONG (SAssetID)(1) // LUMP_OGG " + (folder / "long.ogg") + "\n");
  AssetManager assets;
  assets.SetPackMode(false);
  ASSERT_EQ(assets.LoadDefinitions(folder / "Assets.def"), 0);
  SoundSystem sound(assets);
  sound.Start();
  sound.QueueSound(1, 1, 1, 100, 0);
  sound.PlayQueuedSounds();
  EXPECT_TRUE(sound.IsBusy(0));
  EXPECT_EQ(sound.channel(0).sound->sample_count, 3u * 22050u);

  LoadedAsset* asset = assets.Get(1);
  ASSERT_NE(asset, nullptr);
  auto* decoded = dynamic_cast<DecodedSound*>(asset->decoded.get());
  ASSERT_NE(decoded, nullptr);
  const Pcm* first = decoded->pcm.get();
  EXPECT_EQ(asset->extra_size, static_cast<int64_t>(3 * 22050 * 4));

  // Played again while (or after) decoding: the same samples, not decoded anew.
  sound.QueueSound(2, 1, 0, 100, 0);
  sound.PlayQueuedSounds();
  EXPECT_TRUE(sound.IsBusy(1));
  EXPECT_EQ(dynamic_cast<DecodedSound*>(asset->decoded.get())->pcm.get(), first);
  EXPECT_EQ(sound.CountPlaying(1), 2);

  // Mixed by the clock, the once-played copy ends after exactly 3 s.
  std::vector<int16_t> out(2 * 4410);
  for (int i = 0; i < 30; ++i) sound.mixer().Mix(out.data(), 4410, true);
  EXPECT_FALSE(sound.IsBusy(0));
  EXPECT_TRUE(sound.IsBusy(1)) << "the looping copy goes on";
  sound.Stop();
}

}  // namespace
}  // namespace vorlax
