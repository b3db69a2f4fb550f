// Decoding a 3-minute stereo 44,100 Hz Ogg Vorbis track (a tone with noise,
// encoded with libvorbisenc when the benchmark starts) through DecodeOgg,
// against bare libvorbisfile decoding the same bytes from memory into one
// buffer of the stream's length. The ratio of the two is the figure that
// matters (target: at most 1.05). The sides take turns in seven rounds and
// each side's figure is the median of its passes.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "pass_clock.h"
#include "platform/console.h"
#include "sound/ogg_decode.h"
#include "sound/ogg_test_encoder.h"
#include "text/format.h"

namespace {

// The track is 180 s at 44,100 Hz, so BareDecode sizes its buffer as 7,938,000 frames × 2 channels
// × 2 bytes = 31,752,000 bytes.
constexpr long kRate = 44100;
constexpr long kSeconds = 180;

// Encoded on first call and kept for the whole run, so every pass of both sides decodes the same
// bytes.
const std::vector<uint8_t>& Track() {
  static const std::vector<uint8_t> track = vorlax::testing::EncodeOgg(2, kRate, kRate * kSeconds, 0.4f);
  return track;
}

// An in-memory source for libvorbisfile, where at is the read cursor shared by Read, Seek and
// Tell.
struct Memory {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Copies at most what is left after the cursor, so a request past the end returns fewer bytes and,
// at the end, 0.
size_t Read(void* out, size_t size, size_t count, void* source) {
  auto* memory = static_cast<Memory*>(source);
  size_t wanted = std::min(size * count, memory->size - memory->at);
  std::memcpy(out, memory->data + memory->at, wanted);
  memory->at += wanted;
  return wanted;
}
// Computes the new cursor from the start, the cursor or the end, as origin asks, and always
// reports success.
int Seek(void* source, ogg_int64_t offset, int origin) {
  auto* memory = static_cast<Memory*>(source);
  ogg_int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<ogg_int64_t>(memory->at)
                                                                 : static_cast<ogg_int64_t>(memory->size);
  memory->at = static_cast<size_t>(base + offset);
  return 0;
}
long Tell(void* source) { return static_cast<long>(static_cast<Memory*>(source)->at); }

// The reference: libvorbisfile alone, nothing checked.
size_t BareDecode(const std::vector<uint8_t>& track) {
  Memory memory{track.data(), track.size(), 0};
  OggVorbis_File file;
  if (ov_open_callbacks(&memory, &file, nullptr, 0, ov_callbacks{Read, Seek, nullptr, Tell}) != 0) return 0;
  // Total PCM frames times channels times two bytes, since ov_read below is asked for 16-bit
  // samples.
  size_t capacity = static_cast<size_t>(ov_pcm_total(&file, -1)) * static_cast<size_t>(ov_info(&file, -1)->channels) * 2;
  std::unique_ptr<char[]> samples(new char[capacity]);
  size_t filled = 0;
  int link = 0;
  while (filled < capacity) {
    // Asks for little-endian, 16-bit, signed samples, in pieces of at most 1 MiB.
    long got = ov_read(&file, samples.get() + filled, static_cast<int>(std::min<size_t>(capacity - filled, 1 << 20)),
                       0, 2, 1, &link);
    // Stops at the end of the stream or on any error, so filled may be less than capacity.
    if (got <= 0) break;
    filled += static_cast<size_t>(got);
  }
  ov_clear(&file);
  // Touches one decoded byte so the decode cannot be optimised away.
  benchmark::DoNotOptimize(samples[filled / 2]);
  return filled;
}

vorlax::bench::TimedPasses g_ours, g_bare;

void BM_DecodeOgg(benchmark::State& state) {
  for (auto _ : state) {
    vorlax::bench::PassClock clock;
    vorlax::Pcm pcm;
    if (!vorlax::DecodeOgg(Track(), pcm)) state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(pcm.bytes.data());
    // Releases the samples inside the timed pass, as BareDecode frees its buffer inside its own.
    pcm.bytes = {};
    clock.Stop(g_ours);
  }
}

void BM_BareVorbisfile(benchmark::State& state) {
  for (auto _ : state) {
    vorlax::bench::PassClock clock;
    if (BareDecode(Track()) == 0) state.SkipWithError("decoding failed");
    clock.Stop(g_bare);
  }
}

// Each round runs three passes of each side, so each median is taken over 21 passes.
constexpr int kRounds = 7;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    std::string suffix = "/round:" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_BareVorbisfile" + suffix).c_str(), BM_BareVorbisfile)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark(("BM_DecodeOgg" + suffix).c_str(), BM_DecodeOgg)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RegisterRounds();
  // Encoding here keeps the encoder's cost out of the first timed pass.
  Track();  // encoded before timing starts
  benchmark::RunSpecifiedBenchmarks();
  // The figure compares processor time; the wall-time ratio is printed beside it.
  double ours = g_ours.processor.Median(), bare = g_bare.processor.Median();
  if (std::isfinite(ours) && std::isfinite(bare)) {
    vorlax::WriteStdout(vorlax::FormatText(
        "DecodeOgg / bare libvorbisfile: %.3f processor time (%.1f ms against %.1f ms; wall %.3f); "
        "%ld s of stereo %ld Hz, %zu bytes of Ogg; target 1.05\n",
        ours / bare, ours * 1e3, bare * 1e3, g_ours.wall.Median() / g_bare.wall.Median(), kSeconds, kRate,
        Track().size()));
  }
  benchmark::Shutdown();
  return 0;
}
