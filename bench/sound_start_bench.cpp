// What starting a long sound costs the frame in which it starts. A frame
// step is modelled as the sound system's share of the engine's frame: the
// queued requests played, then one 60 Hz tick of output mixed (735 frames,
// as the headless output does). Each pass runs 120 frame steps with a fresh
// asset cache; at step 30 it plays a 3-minute stereo 44,100 Hz Ogg Vorbis
// track (encoded with libvorbisenc when the benchmark starts), at step 60
// the same asset again (its samples are cached by then). The reference pass
// plays a 0.1 s WAV at the same steps instead. The figures are the longest
// step of each pass (median over the passes) and their ratio to the
// reference's longest step; the aim is a start that costs under 10 ms
// (a 60 Hz frame lasts 16.7 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "pass_times.h"
#include "platform/console.h"
#include "sound/ogg_test_encoder.h"
#include "sound/sound_system.h"
#include "support/temp_folder.h"
#include "text/format.h"

namespace {

constexpr long kRate = 44100;
constexpr long kSeconds = 180;
constexpr int kSteps = 120;
constexpr int kFirstStart = 30;
constexpr int kReplay = 60;
constexpr size_t kTickFrames = 735;
constexpr vorlax::AssetId kTrack = 1;
constexpr vorlax::AssetId kBlip = 2;

std::vector<uint8_t> ShortWav() {
  std::vector<uint8_t> samples;
  for (long i = 0; i < kRate / 10; ++i) {
    auto value = static_cast<int16_t>(8000.0 * std::sin(0.05 * static_cast<double>(i)));
    samples.push_back(static_cast<uint8_t>(value));
    samples.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
  }
  std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0,
                              1,   0,   1,   0,   0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0,
                              'd', 'a', 't', 'a'};
  const auto size = static_cast<uint32_t>(samples.size());
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(size >> shift));
  out.insert(out.end(), samples.begin(), samples.end());
  return out;
}

class Folder {
 public:
  Folder() {
    const std::vector<uint8_t> track = vorlax::testing::EncodeOgg(2, kRate, kRate * kSeconds, 0.4f);
    const std::vector<uint8_t> blip = ShortWav();
    folder_.Write("track.ogg", std::string(track.begin(), track.end()));
    folder_.Write("blip.wav", std::string(blip.begin(), blip.end()));
    folder_.Write("Assets.def", "#define TRACK (SAssetID)(1) // LUMP_OGG " + (folder_ / "track.ogg") +
                                    "\n#define BLIP (SAssetID)(2) // LUMP_WAV " + (folder_ / "blip.wav") + "\n");
    track_bytes_ = track.size();
  }
  std::string definitions() const { return folder_ / "Assets.def"; }
  size_t track_bytes() const { return track_bytes_; }

 private:
  vorlax::testing::TempFolder folder_;
  size_t track_bytes_ = 0;
};

const Folder& Assets() {
  static const Folder folder;
  return folder;
}

struct Longest {
  vorlax::bench::PassTimes start;   // the step that starts the sound
  vorlax::bench::PassTimes replay;  // the step that starts it again
  vorlax::bench::PassTimes other;   // every other step
};
Longest g_track, g_blip;

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void RunSteps(benchmark::State& state, vorlax::AssetId asset, Longest& into) {
  std::vector<int16_t> out(kTickFrames * 2);
  for (auto _ : state) {
    vorlax::AssetManager assets;
    assets.SetPackMode(false);
    if (assets.LoadDefinitions(Assets().definitions()) != 0) state.SkipWithError("no definitions");
    vorlax::SoundSystem sound(assets);
    sound.Start();
    double start = 0, replay = 0, other = 0;
    for (int step = 0; step < kSteps; ++step) {
      if (step == kFirstStart || step == kReplay) sound.QueueSound(asset, asset, 1, 100, 0);
      auto begin = std::chrono::steady_clock::now();
      sound.PlayQueuedSounds();
      sound.mixer().Mix(out.data(), kTickFrames);
      double took = Seconds(begin);
      if (step == kFirstStart) start = took;
      else if (step == kReplay) replay = took;
      else other = std::max(other, took);
    }
    benchmark::DoNotOptimize(out.data());
    into.start.passes.push_back(start);
    into.replay.passes.push_back(replay);
    into.other.passes.push_back(other);
    sound.Stop();
  }
}

void BM_StartLongOgg(benchmark::State& state) { RunSteps(state, kTrack, g_track); }
void BM_StartShortWav(benchmark::State& state) { RunSteps(state, kBlip, g_blip); }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Assets();  // encoded before timing starts
  for (int round = 1; round <= 3; ++round) {
    const std::string suffix = "/round:" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_StartShortWav" + suffix).c_str(), BM_StartShortWav)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_StartLongOgg" + suffix).c_str(), BM_StartLongOgg)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  const double reference = g_blip.start.Median();
  const double track_start = g_track.start.Median();
  vorlax::WriteStdout(vorlax::FormatText(
      "Longest frame step starting a %ld s Ogg (%zu bytes): %.2f ms, %.1f x the step that starts a 0.1 s WAV "
      "(%.3f ms); replaying it: %.3f ms; other steps at most %.3f ms (WAV run: %.3f ms); aim: under 10 ms\n",
      kSeconds, Assets().track_bytes(), track_start * 1e3, track_start / reference, reference * 1e3,
      g_track.replay.Median() * 1e3, g_track.other.Median() * 1e3, g_blip.other.Median() * 1e3));
  benchmark::Shutdown();
  return 0;
}
