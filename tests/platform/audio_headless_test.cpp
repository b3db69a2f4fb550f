// The headless audio output: it pulls exactly the frames the engine's clock
// asks for, writes them to the dump as a 16-bit stereo 44,100 Hz WAV file,
// and keeps only what was committed when it closes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <string>
#include <vector>

#include "platform/audio_device.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

uint32_t Read32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
  return value;
}
uint16_t Read16(const std::string& bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

// Frame n holds left = n, right = -n - 1000.
struct Counter {
  int16_t next = 0;
  std::vector<size_t> pulls;
  platform::AudioPull Pull() {
    return [this](int16_t* out, size_t frames) {
      pulls.push_back(frames);
      for (size_t i = 0; i < frames; ++i, ++next) {
        out[2 * i] = next;
        out[2 * i + 1] = static_cast<int16_t>(-next - 1000);
      }
    };
  }
};

TEST(HeadlessAudio, DumpHoldsTheCommittedFramesUnderAWavHeader) {
  testing::TempFolder folder;
  const std::string path = folder / "out.wav";
  auto audio = platform::CreateHeadlessAudio(path);
  EXPECT_STREQ(audio->Name(), "headless");
  EXPECT_FALSE(audio->RealTime());
  Counter counter;
  ASSERT_TRUE(audio->Open(counter.Pull()));
  audio->ProduceUntil(3);
  audio->ProduceUntil(2);  // behind what was produced: nothing
  audio->Commit();
  audio->ProduceUntil(5);
  audio->Commit();
  audio->ProduceUntil(9);  // a step that never completed
  audio->Close();
  audio->Close();
  EXPECT_EQ(counter.pulls, (std::vector<size_t>{3, 2, 4}));

  const std::string wav = testing::TempFolder::ReadFile(path);
  ASSERT_EQ(wav.size(), 44u + 5 * 4);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(Read32(wav, 4), 36u + 20);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Read32(wav, 16), 16u);
  EXPECT_EQ(Read16(wav, 20), 1);       // PCM
  EXPECT_EQ(Read16(wav, 22), 2);       // stereo
  EXPECT_EQ(Read32(wav, 24), 44100u);  // rate
  EXPECT_EQ(Read32(wav, 28), 176400u); // bytes a second
  EXPECT_EQ(Read16(wav, 32), 4);       // block
  EXPECT_EQ(Read16(wav, 34), 16);      // bits
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Read32(wav, 40), 20u);
  for (size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(static_cast<int16_t>(Read16(wav, 44 + 4 * n)), static_cast<int16_t>(n)) << n;
    EXPECT_EQ(static_cast<int16_t>(Read16(wav, 46 + 4 * n)), static_cast<int16_t>(-1000 - static_cast<int>(n))) << n;
  }
}

TEST(HeadlessAudio, WithoutADumpItStillPullsInPiecesAndAnUnwritableDumpFailsToOpen) {
  auto audio = platform::CreateHeadlessAudio("");
  Counter counter;
  ASSERT_TRUE(audio->Open(counter.Pull()));
  audio->ProduceUntil(10000);
  EXPECT_EQ(counter.pulls, (std::vector<size_t>{4096, 4096, 1808}));
  audio->Close();
  audio->ProduceUntil(20000);  // closed: nothing more is pulled
  EXPECT_EQ(counter.pulls.size(), 3u);

  testing::TempFolder folder;
  auto unwritable = platform::CreateHeadlessAudio(folder / "no-such-folder/out.wav");
  EXPECT_FALSE(unwritable->Open(counter.Pull()));
}

TEST(HeadlessAudio, TheHeadlessSettingsChooseIt) {
  // The test programs run with VORLAX_HEADLESS=1 and the dummy SDL driver.
  EXPECT_STREQ(platform::CreateAudioDevice("")->Name(), "headless");
}

}  // namespace
}  // namespace vorlax

namespace vorlax {
namespace {

// SDL's dummy driver (the test programs set SDL_AUDIODRIVER=dummy) plays
// nothing but calls back from its own thread as a device would.
TEST(SdlAudio, TheDeviceThreadPullsStereoFramesUntilClosed) {
  auto audio = platform::CreateSdlAudio();
  EXPECT_STREQ(audio->Name(), "sdl");
  EXPECT_TRUE(audio->RealTime());
  std::atomic<size_t> pulled{0};
  std::atomic<bool> closed{false};
  std::atomic<bool> pulled_after_close{false};
  if (!audio->Open([&](int16_t* out, size_t frames) {
        if (closed) pulled_after_close = true;
        for (size_t i = 0; i < frames * 2; ++i) out[i] = 0;
        pulled += frames;
      })) {
    GTEST_SKIP() << "SDL has no audio driver here";
  }
  for (int i = 0; i < 500 && pulled == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  audio->Close();
  closed = true;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GT(pulled.load(), 0u);
  EXPECT_FALSE(pulled_after_close);
  audio->ProduceUntil(1000000);  // means nothing to a device
  audio->Close();
}

}  // namespace
}  // namespace vorlax
