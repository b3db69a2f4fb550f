// Presenting one 640 x 480 RGB565 frame through the SDL display (texture
// upload, scaled copy, present) against a plain memcpy of the frame's
// 614,400 bytes in the same run. The ratio says how many frame copies one
// presentation costs; the absolute times depend on the machine and driver.
//
// Without an X11 or Wayland display the benchmark uses SDL's offscreen
// driver (software rendering into memory). When SDL cannot open a window at
// all it says why and exits successfully.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/environment.h"

namespace {

using vorlax::platform::Display;

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr size_t kFrameBytes = size_t{kWidth} * kHeight * 2;

std::unique_ptr<Display> g_display;
// Seconds per iteration, by the wall clock and in processor time (the
// process's, so a driver's helper threads count too). On a busy machine the
// processor time is the steadier figure.
struct Timing {
  double wall = 0;
  double cpu = 0;
};
Timing g_present;
Timing g_memcpy;

class Stopwatch {
 public:
  Timing PerIteration(const benchmark::State& state) const {
    if (state.iterations() == 0) return {};
    const double n = static_cast<double>(state.iterations());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
    double cpu = static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
    return {wall / n, cpu / n};
  }

 private:
  std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
  std::clock_t cpu_ = std::clock();
};

std::vector<uint16_t> TestFrame() {
  std::vector<uint16_t> frame(kFrameBytes / 2);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  return frame;
}

void BM_MemcpyFrame(benchmark::State& state) {
  std::vector<uint16_t> frame = TestFrame();
  std::vector<uint16_t> target(frame.size());
  Stopwatch watch;
  for (auto _ : state) {
    std::memcpy(target.data(), frame.data(), kFrameBytes);
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  g_memcpy = watch.PerIteration(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

void BM_PresentFrame(benchmark::State& state) {
  std::vector<uint16_t> frame = TestFrame();
  Stopwatch watch;
  for (auto _ : state) {
    frame[0] ^= 1;  // a frame that changes, as a game's does
    g_display->Present(frame.data(), kWidth * 2);
  }
  g_present = watch.PerIteration(state);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kFrameBytes));
}

BENCHMARK(BM_MemcpyFrame);
BENCHMARK(BM_PresentFrame);

bool IsSet(const char* name) {
  std::optional<std::string> value = vorlax::GetEnvironmentVariable(name);
  return value && !value->empty();
}

}  // namespace

int main(int argc, char** argv) {
  if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !IsSet("SDL_VIDEODRIVER")) {
    vorlax::SetEnvironmentVariable("SDL_VIDEODRIVER", "offscreen");
  }
  std::string driver = vorlax::GetEnvironmentVariable("SDL_VIDEODRIVER").value_or("SDL's choice for this display");
  g_display = vorlax::platform::CreateSdlDisplay();
  if (!g_display->Open({"present_bench", kWidth, kHeight, 0, 0, {}})) {
    std::printf("present_bench: SDL could not open a %dx%d window (video driver: %s); nothing measured\n", kWidth,
                kHeight, driver.c_str());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_display.reset();
  if (g_present.wall > 0 && g_memcpy.wall > 0 && g_memcpy.cpu > 0) {
    std::printf("video driver: %s\n", driver.c_str());
    std::printf("wall clock: present %.1f us/frame, memcpy of %zu bytes %.1f us; present / memcpy = %.1f\n",
                g_present.wall * 1e6, kFrameBytes, g_memcpy.wall * 1e6, g_present.wall / g_memcpy.wall);
    std::printf("processor:  present %.1f us/frame, memcpy %.1f us; present / memcpy = %.1f\n", g_present.cpu * 1e6,
                g_memcpy.cpu * 1e6, g_present.cpu / g_memcpy.cpu);
  }
  return 0;
}
