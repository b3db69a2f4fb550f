// Pack loading against plain reading of the same file. Loading every asset
// of a 200 MB pack by id through the AssetManager (finding the entry,
// allocating, reading, descrambling, evicting under a budget) is timed
// against reading the same byte ranges with plain FileStream reads. The
// ratio of the two throughputs is the figure that matters; the absolute
// times depend on the machine.
//
// Two references are printed. Reading into memory that is kept under the same
// budget does the same memory work as the cache (fresh pages for every asset)
// and is the comparison the loader is held to (target: at least 0.8).
// Reading again and again into one hot buffer shows the upper bound of the
// file layer alone; on machines where page faults are slow it is many times
// faster than any loader that keeps what it reads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "tbpack/pack_writer.h"
#include "platform/console.h"
#include "platform/file_stream.h"
#include "text/format.h"

namespace {

constexpr int64_t kPackBytes = 200ll << 20;
constexpr int32_t kBudget = 64 << 20;

struct BenchPack {
  std::filesystem::path folder;
  std::string path;
  std::vector<vorlax::AssetId> ids;
  std::vector<std::pair<int64_t, uint32_t>> ranges;  // payload offset and size
  int64_t payload_bytes = 0;

  BenchPack() {
    folder = std::filesystem::temp_directory_path() / ("vorlax-pack-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "bench-000000.tb").string();
    vorlax::PackWriter writer;
    if (!writer.Open(path)) return;
    // Sizes from 200 KB to about 3 MB, a fixed sequence so runs compare.
    uint32_t state = 12345;
    std::vector<uint8_t> payload;
    for (vorlax::AssetId id = 1; payload_bytes < kPackBytes; ++id) {
      state = state * 1103515245u + 12345u;
      uint32_t size = 200 * 1024 + (state >> 8) % (2900 * 1024);
      payload.resize(size);
      for (uint32_t i = 0; i < size; ++i) payload[i] = static_cast<uint8_t>(i * 31 + id);
      std::string name = "asset" + std::to_string(id) + ".dat";
      writer.WriteAsset(id, 1000, name, "ASSET_" + std::to_string(id), payload);
      ids.push_back(id);
      payload_bytes += size;
    }
    writer.Close();
    vorlax::AssetManager manager;
    manager.ScanPack(path, 0);
    for (const vorlax::AssetEntry& entry : manager.catalogue().entries()) ranges.emplace_back(entry.offset, entry.size);
  }
  ~BenchPack() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

BenchPack& Pack() {
  static BenchPack pack;
  return pack;
}

struct Timings {
  double load_seconds = 0;
  double read_seconds = 0;
  double kept_seconds = 0;
  int load_runs = 0;
  int read_runs = 0;
  int kept_runs = 0;
};

Timings& Measured() {
  static Timings timings;
  return timings;
}

void BM_LoadThroughAssetManager(benchmark::State& state) {
  BenchPack& pack = Pack();
  for (auto _ : state) {
    vorlax::AssetManager manager;
    manager.SetBudget(kBudget);
    if (manager.ScanPack(pack.path, 0) != 0) {
      state.SkipWithError("cannot scan the bench pack");
      return;
    }
    auto start = std::chrono::steady_clock::now();
    for (vorlax::AssetId id : pack.ids) {
      vorlax::LoadedAsset* asset = manager.Get(id);
      if (!asset) {
        state.SkipWithError("an asset did not load");
        return;
      }
      benchmark::DoNotOptimize(asset->bytes()[asset->size / 2]);
    }
    Measured().load_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++Measured().load_runs;
  }
  state.SetBytesProcessed(state.iterations() * pack.payload_bytes);
}

void BM_PlainFileStreamReads(benchmark::State& state) {
  BenchPack& pack = Pack();
  std::vector<uint8_t> buffer;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vorlax::FileStream stream;
    if (!stream.Open("", pack.path.c_str(), vorlax::kModeRead)) {
      state.SkipWithError("cannot open the bench pack");
      return;
    }
    for (const auto& [offset, size] : pack.ranges) {
      buffer.resize(size);
      stream.Seek(offset, vorlax::SeekOrigin::kStart);
      if (stream.Read(buffer.data(), size) != size) {
        state.SkipWithError("short read");
        return;
      }
      benchmark::DoNotOptimize(buffer[size / 2]);
    }
    Measured().read_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++Measured().read_runs;
  }
  state.SetBytesProcessed(state.iterations() * pack.payload_bytes);
}

// The same reads, each into a buffer of its own that is kept until the same
// byte budget drops it, as any loader that hands out the bytes must: this
// includes the cost of fresh memory, which reading into one reused buffer
// never pays.
void BM_PlainReadsIntoKeptBuffers(benchmark::State& state) {
  BenchPack& pack = Pack();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vorlax::FileStream stream;
    if (!stream.Open("", pack.path.c_str(), vorlax::kModeRead)) {
      state.SkipWithError("cannot open the bench pack");
      return;
    }
    std::deque<std::pair<std::unique_ptr<uint8_t[]>, uint32_t>> kept;
    int64_t kept_bytes = 0;
    for (const auto& [offset, size] : pack.ranges) {
      while (!kept.empty() && kept_bytes > kBudget) {
        kept_bytes -= kept.front().second;
        kept.pop_front();
      }
      std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
      stream.Seek(offset, vorlax::SeekOrigin::kStart);
      if (stream.Read(buffer.get(), size) != size) {
        state.SkipWithError("short read");
        return;
      }
      benchmark::DoNotOptimize(buffer[size / 2]);
      kept_bytes += size;
      kept.emplace_back(std::move(buffer), size);
    }
    Measured().kept_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++Measured().kept_runs;
  }
  state.SetBytesProcessed(state.iterations() * pack.payload_bytes);
}

BENCHMARK(BM_PlainFileStreamReads)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PlainReadsIntoKeptBuffers)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadThroughAssetManager)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  Pack();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const Timings& t = Measured();
  double megabytes = Pack().payload_bytes / 1e6;
  if (t.load_runs > 0 && t.read_runs > 0) {
    double load_rate = t.load_runs * megabytes / t.load_seconds;
    double read_rate = t.read_runs * megabytes / t.read_seconds;
    vorlax::WriteStdout(vorlax::FormatText(
        "pack loading / plain reading into one buffer: %.2f (%.0f MB/s against %.0f MB/s; %zu assets, %.0f MB)\n",
        load_rate / read_rate, load_rate, read_rate, Pack().ids.size(), megabytes));
    if (t.kept_runs > 0) {
      double kept_rate = t.kept_runs * megabytes / t.kept_seconds;
      vorlax::WriteStdout(vorlax::FormatText(
          "pack loading / plain reading into kept memory: %.2f (%.0f MB/s against %.0f MB/s; target 0.8)\n",
          load_rate / kept_rate, load_rate, kept_rate));
    }
  }
  benchmark::Shutdown();
  return 0;
}
