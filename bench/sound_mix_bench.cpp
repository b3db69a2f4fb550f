// The mixer's cost against real time: 16 looping stereo channels of 16-bit
// 44,100 Hz samples (each a different 1.5 s signal, so that every channel
// wraps at its own place), mixed in the 512-frame blocks an audio callback
// asks for. One pass makes one second of output; the figure is the median
// pass's processor time as a share of that second (aim: under 1 % of one
// core). The same with 22,050 Hz mono sources, which are resampled, is
// printed beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "pass_clock.h"
#include "platform/console.h"
#include "sound/mixer.h"
#include "text/format.h"

namespace {

constexpr int kChannels = 16;
constexpr size_t kCallbackFrames = 512;
constexpr size_t kOneSecond = vorlax::Mixer::kOutputRate;

std::shared_ptr<const vorlax::Pcm> Signal(int index, int channels, uint32_t rate) {
  auto pcm = std::make_shared<vorlax::Pcm>();
  pcm->bits = 16;
  pcm->channels = channels;
  pcm->rate = rate;
  const size_t frames = rate * 3 / 2 + static_cast<size_t>(index) * 37;
  for (size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      double value = 6000.0 * std::sin(0.001 * static_cast<double>((index + 1) * (c + 2)) * static_cast<double>(i));
      auto sample = static_cast<int16_t>(value);
      pcm->bytes.push_back(static_cast<uint8_t>(sample));
      pcm->bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
    }
  }
  return pcm;
}

struct Setup {
  int channels;
  uint32_t rate;
  vorlax::bench::TimedPasses passes;
};

Setup g_stereo{2, 44100, {}};
Setup g_resampled{1, 22050, {}};

void MixOneSecond(benchmark::State& state, Setup& setup) {
  vorlax::Mixer mixer(kChannels);
  for (int c = 0; c < kChannels; ++c) {
    mixer.Load(c, Signal(c, setup.channels, setup.rate));
    mixer.SetAttenuation(c, -c * 100);
    mixer.Play(c, true);
  }
  std::vector<int16_t> out(kCallbackFrames * 2);
  for (auto _ : state) {
    vorlax::bench::PassClock clock;
    for (size_t done = 0; done < kOneSecond; done += kCallbackFrames) {
      mixer.Mix(out.data(), std::min(kCallbackFrames, kOneSecond - done));
      benchmark::DoNotOptimize(out.data());
    }
    clock.Stop(setup.passes);
  }
}

void BM_MixStereo44100(benchmark::State& state) { MixOneSecond(state, g_stereo); }
void BM_MixMono22050Resampled(benchmark::State& state) { MixOneSecond(state, g_resampled); }

BENCHMARK(BM_MixStereo44100)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_MixMono22050Resampled)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void Report(const char* what, const Setup& setup) {
  double processor = setup.passes.processor.Median();
  double wall = setup.passes.wall.Median();
  if (!std::isfinite(processor)) return;
  vorlax::WriteStdout(vorlax::FormatText(
      "%s: one second of output costs %.3f%% of one second of one core (%.2f ms processor, %.2f ms wall; aim: under 1%%)\n",
      what, processor * 100.0, processor * 1e3, wall * 1e3));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  Report("16 looping stereo 44,100 Hz channels", g_stereo);
  Report("16 looping mono 22,050 Hz channels (resampled)", g_resampled);
  benchmark::Shutdown();
  return 0;
}
