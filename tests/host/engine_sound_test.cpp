// The engine's sound: the boot's sound step and its status, the frame
// step's queue, and the audio dump of a headless run in virtual time,
// compared sample for sample with what the mixing rules give.
//
// Timing: with a 16 ms tick the clock reads 16 k ms at frame step k, so the
// dump holds P(k) = floor(16 k × 44100 / 1000) frames after it: P(1) = 705,
// P(2) = 1411, P(3) = 2116, P(4) = 2822. A sound the boot queues starts at
// step 1's queue, so at frame 705; whatever step k changes is heard from P(k).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/class_files.h"
#include "host/engine.h"
#include "messages/messages.h"
#include "platform/paths.h"
#include "sound/sound_test_support.h"
#include "support/temp_folder.h"

namespace vorlax {
namespace {

constexpr size_t kP1 = 705, kP2 = 1411, kP3 = 2116, kP4 = 2822;

// A PCM WAV file of the samples (8-bit values are stored as given).
std::string Wav(int channels, uint32_t rate, int bits, const std::vector<int>& samples) {
  std::vector<uint8_t> data;
  for (int s : samples) {
    if (bits == 8) data.push_back(static_cast<uint8_t>(s));
    else testing::Put16(data, static_cast<uint16_t>(static_cast<int16_t>(s)));
  }
  const auto format = testing::FormatBody(1, static_cast<uint16_t>(channels), rate, static_cast<uint16_t>(bits));
  std::vector<uint8_t> wav = testing::Wav({testing::Chunk("fmt ", format), testing::Chunk("data", data)});
  return std::string(wav.begin(), wav.end());
}

std::vector<int> Samples(size_t count, const std::function<int(size_t)>& sample) {
  std::vector<int> out;
  for (size_t i = 0; i < count; ++i) out.push_back(sample(i));
  return out;
}

// A value scaled by the gain of an attenuation: 10^(A/2000), rounded.
int16_t Scaled(int value, int32_t attenuation) {
  const float gain = static_cast<float>(std::pow(10.0, attenuation / 2000.0));
  return static_cast<int16_t>(std::lround(static_cast<float>(value) * gain));
}

struct Frame {
  int16_t left = 0;
  int16_t right = 0;
  bool operator==(const Frame&) const = default;
};

class EngineSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
    SetPathVariable("userINI", temp / "game.ini");
    previous_folder = CurrentFolder();
    ASSERT_TRUE(SetCurrentFolder(temp.path()));
  }
  void TearDown() override {
    SetCurrentFolder(previous_folder);
    Messages::Instance().Reset();
    PathVariables::Instance().Clear();
  }

  void AddSound(int id, const std::string& wav) {
    const std::string name = "sound" + std::to_string(id) + ".wav";
    temp.Write(name, wav);
    definitions += "#define S" + std::to_string(id) + " (SAssetID)(" + std::to_string(id) + ") // LUMP_WAV " +
                   (temp / name) + "\n";
  }

  // Runs a game whose boot script runs `boot` and then, in frame step k,
  // the code of `steps[k]` (vasm), for `frame_steps` steps in virtual time
  // with the audio dump on; returns what the console printed.
  std::string Run(const std::string& boot, const std::map<int, std::string>& steps, int frame_steps,
                  std::unique_ptr<platform::AudioDevice> device = nullptr) {
    temp.Write("Assets.def", definitions);
    std::string source = ".class Main\n.static INT32 frame = 0\n.method \"boot()V\" static script\n" + boot +
                         "next:\n  breakhere\n  push_static frame\n  push_int8 1\n  add_int\n  pop_static frame\n";
    for (const auto& [step, code] : steps) {
      const std::string skip = "skip" + std::to_string(step);
      source += "  push_static frame\n  push_int8 " + std::to_string(step) + "\n  eq_int\n  if_neq " + skip + "\n" +
                code + skip + ":\n";
    }
    source += "  jump next\n.end\n";
    temp.Write("Main.zcl", testing::AssembleClassText(source, "Main"));

    Engine engine;
    engine.pack_mode = false;
    engine.search_path = temp.path();
    engine.UseVirtualTime();
    engine.DumpAudioTo(temp / "out.wav");
    if (device) engine.UseAudioDevice(std::move(device));
    engine.debug_mode = 2;
    std::string printed;
    ConsoleStreams streams;
    streams.write = [&printed](std::string_view text) { printed += text; };
    streams.read_line = [](std::string&) { return false; };
    engine.UseConsoleDebugger(std::make_unique<ConsoleHost>(std::move(streams)));
    engine.Initialise();
    engine.Boot("Main", "");
    for (int i = 0; i < frame_steps; ++i) engine.FrameStep();
    status = engine.user_settings.Get("Status", "Sound", "").value_or("");
    enabled = engine.sound() && engine.sound()->enabled();
    engine.Teardown();
    engine.ReleaseConsoleDebugger();
    return printed;
  }

  // The dump's frames; checks its header.
  std::vector<Frame> Dump() {
    const std::string wav = temp.Read("out.wav");
    EXPECT_GE(wav.size(), 44u);
    if (wav.size() < 44) return {};
    auto read32 = [&wav](size_t at) {
      uint32_t value = 0;
      for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(wav[at + static_cast<size_t>(i)]);
      return value;
    };
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(read32(24), 44100u);
    EXPECT_EQ(read32(40), wav.size() - 44);
    std::vector<Frame> frames;
    for (size_t at = 44; at + 4 <= wav.size(); at += 4) {
      auto sample = [&wav](size_t i) {
        return static_cast<int16_t>(static_cast<uint8_t>(wav[i]) | static_cast<uint8_t>(wav[i + 1]) << 8);
      };
      frames.push_back(Frame{sample(at), sample(at + 2)});
    }
    return frames;
  }

  // Compares the dump with `expected(n)` frame by frame, reporting the first few differences.
  void ExpectDump(size_t length, const std::function<Frame(size_t)>& expected) {
    std::vector<Frame> frames = Dump();
    ASSERT_EQ(frames.size(), length);
    int reported = 0;
    for (size_t n = 0; n < length && reported < 5; ++n) {
      if (frames[n] == expected(n)) continue;
      ADD_FAILURE() << "frame " << n << ": (" << frames[n].left << ", " << frames[n].right << ") instead of ("
                    << expected(n).left << ", " << expected(n).right << ")";
      ++reported;
    }
  }

  static std::string PlayAsset(int asset, int loops, int volume) {
    return "  push_int8 " + std::to_string(asset) + "\n  push_int8 " + std::to_string(loops) + "\n  push_int8 " +
           std::to_string(volume) + "\n  syscall 80019\n";
  }

  testing::TempFolder temp;
  std::string previous_folder;
  std::string definitions;
  std::string status;
  bool enabled = false;
};

TEST_F(EngineSoundTest, ASoundPlayedOnceIsHeardFromTheStepThatPlaysItToItsEnd) {
  const std::vector<int> s = Samples(1000, [](size_t i) { return 7 * static_cast<int>(i) - 3000; });
  AddSound(1, Wav(1, 44100, 16, s));
  Run(PlayAsset(1, 1, 100), {}, 4);
  EXPECT_EQ(status, "OK");
  EXPECT_TRUE(enabled);
  ExpectDump(kP4, [&](size_t n) {
    if (n < kP1 || n >= kP1 + 1000) return Frame{};
    auto v = static_cast<int16_t>(s[n - kP1]);
    return Frame{v, v};
  });
}

TEST_F(EngineSoundTest, ALoopGoesOnUntilStoppedAndVolumeChangesFromTheStepThatMakesThem) {
  const std::vector<int> s = Samples(100, [](size_t i) { return 100 * static_cast<int>(i); });
  AddSound(2, Wav(1, 44100, 16, s));
  // Volume 50 gives trunc(-1000 ln 2) = -693 hundredths of a decibel.
  Run(PlayAsset(2, 0, 100), {{2, "  push_int8 2\n  push_int8 50\n  syscall 80009\n"}, {3, "  push_int8 2\n  syscall 80007\n"}},
      4);
  ExpectDump(kP4, [&](size_t n) {
    if (n < kP1 || n >= kP3) return Frame{};
    const int v = s[(n - kP1) % 100];
    const int16_t out = n < kP2 ? static_cast<int16_t>(v) : Scaled(v, -693);
    return Frame{out, out};
  });
}

TEST_F(EngineSoundTest, ChannelsAreSummedAndSaturatedAndEverySourceFormatIsWidened) {
  AddSound(3, Wav(2, 44100, 16, Samples(100, [](size_t i) { return i % 2 == 0 ? 20000 : -20000; })));
  AddSound(4, Wav(2, 44100, 16, Samples(100, [](size_t i) { return i % 2 == 0 ? 20000 : 1000; })));
  AddSound(5, Wav(1, 44100, 8, std::vector<int>(30, 200)));     // (200 - 128) × 256 = 18432
  // Half the rate: halfway values between, the last held (8 frames: a
  // "data" chunk under 16 bytes would be skipped).
  AddSound(6, Wav(1, 22050, 16, Samples(8, [](size_t i) { return 1000 * static_cast<int>(i); })));
  Run(PlayAsset(3, 1, 100) + PlayAsset(4, 1, 100), {{2, PlayAsset(5, 1, 100)}, {3, PlayAsset(6, 1, 100)}}, 4);
  ExpectDump(kP4, [&](size_t n) {
    if (n >= kP1 && n < kP1 + 50) return Frame{32767, -19000};  // 40000 saturated; -20000 + 1000
    if (n >= kP2 && n < kP2 + 30) return Frame{18432, 18432};
    if (n >= kP3 && n < kP3 + 16) {
      auto v = static_cast<int16_t>(std::min<size_t>(500 * (n - kP3), 7000));
      return Frame{v, v};
    }
    return Frame{};
  });
}

TEST_F(EngineSoundTest, MasterVolumeScalesAndPauseHoldsThePositionUntilResumed) {
  const std::vector<int> s = Samples(1000, [](size_t i) { return 10 * static_cast<int>(i); });
  AddSound(7, Wav(1, 44100, 16, s));
  // Master 50 with volume 50: a = 25, trunc(-1000 ln 4) = -1386.
  Run("  push_int8 50\n  syscall 80024\n" + PlayAsset(7, 1, 50),
      {{2, "  push_int8 0\n  syscall 80030\n"}, {3, "  push_int8 0\n  syscall 80031\n"}}, 4);
  // Frames 0..705 play until step 2, the rest (706..999) from step 3.
  ExpectDump(kP4, [&](size_t n) {
    size_t frame;
    if (n >= kP1 && n < kP2) frame = n - kP1;
    else if (n >= kP3 && n < kP3 + (1000 - (kP2 - kP1))) frame = n - kP3 + (kP2 - kP1);
    else return Frame{};
    const int16_t out = Scaled(s[frame], -1386);
    return Frame{out, out};
  });
}

TEST_F(EngineSoundTest, SoundOffInTheSettingsIsDisabledAndWritesNoDump) {
  temp.Write("game.ini", "[General]\r\nSound=0\r\n");
  AddSound(1, Wav(1, 44100, 16, {1000, 1000}));
  Run(PlayAsset(1, 1, 100), {}, 2);
  EXPECT_EQ(status, "Disabled");
  EXPECT_FALSE(enabled);
  EXPECT_EQ(temp.Read("out.wav"), "");
}

// An output that cannot open, as a machine without a sound card.
class NoDevice : public platform::AudioDevice {
 public:
  const char* Name() const override { return "none"; }
  bool RealTime() const override { return true; }
  bool Open(platform::AudioPull) override { return false; }
  void Close() override {}
};

TEST_F(EngineSoundTest, WithoutADeviceStartUpSaysSoAndTheGameRunsSilent) {
  AddSound(1, Wav(1, 44100, 16, {1000, 1000}));
  // The queued request counts until the queue is played (after the scripts
  // of step 1), which drops it.
  const std::string printed = Run(PlayAsset(1, 1, 100) + "  push_int8 1\n  syscall 80008\n  debugprint\n",
                                  {{1, "  push_int8 1\n  syscall 80008\n  debugprint\n"},
                                   {2, "  push_int8 1\n  syscall 80008\n  debugprint\n"}},
                                  3, std::make_unique<NoDevice>());
  EXPECT_EQ(printed, "SYS: Using local Assets\nSYS: Sound System failed to initialize\n110");
  EXPECT_EQ(status, "Failed");
  EXPECT_FALSE(enabled);
  EXPECT_EQ(temp.Read("out.wav"), "");
}

}  // namespace
}  // namespace vorlax
