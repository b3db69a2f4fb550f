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
//
// The sides take turns in five rounds, so that other work on the machine
// cannot fall on one side only, and each side's figure is the median of its
// passes, which such work moves less than a total or a best pass.
//
// The blocks of large payloads are shared with the asset manager's helper
// thread, so loading uses two cores where the plain reads use one;
// descrambling costs about as much as reading.
//
// How warm the heap is moves the reference a lot: glibc hands out blocks of a
// few megabytes as fresh mappings at first, and page faults then dominate
// both sides. GLIBC_TUNABLES=glibc.malloc.mmap_threshold=33554432:
// glibc.malloc.trim_threshold=4294967295 keeps freed memory in the heap from
// the start, the harder case for the loader.
//
// VORLAX_DESCRAMBLE_PATH=scalar|avx2|avx512bw|vbmi forces how pack bytes are
// descrambled (default auto: the fastest the processor has), so that each
// path can be measured on a machine that would pick another. A path the
// processor lacks ends the run with an error. The path that ran is printed
// with the ratios, and with its speed on a block in the cache against the
// scalar path's.
#include <benchmark/benchmark.h>

#include "pass_times.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/asset_manager.h"
#include "assets/substitution_table.h"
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

// Every pass of each side, in seconds.
using Side = vorlax::bench::PassTimes;

struct Timings {
  Side load;
  Side read;
  Side kept;
  Side block_scalar;
  Side block_active;
};

Timings& Measured() {
  static Timings timings;
  return timings;
}

void RecordPass(Side& side, std::chrono::steady_clock::time_point start) {
  side.Record(start);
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
    RecordPass(Measured().load, start);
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
    RecordPass(Measured().read, start);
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
    RecordPass(Measured().kept, start);
  }
  state.SetBytesProcessed(state.iterations() * pack.payload_bytes);
}

// Descrambling alone, on a block that stays in the first-level cache: the
// path in use against the scalar path, without the file and memory costs
// around it.
constexpr size_t kBlockBytes = 16 * 1024;
constexpr int kBlocksPerPass = 64;

void BM_DescrambleBlock(benchmark::State& state) {
  const bool scalar = state.range(0) != 0;
  const vorlax::DescramblePath active = vorlax::ActiveDescramblePath();
  if (scalar) vorlax::ForceDescramblePath(vorlax::DescramblePath::kScalar);
  const vorlax::SubstitutionTable table = vorlax::MakeSubstitutionTable("bench");
  std::vector<uint8_t> block(kBlockBytes);
  std::mt19937 random(1);
  for (uint8_t& b : block) b = static_cast<uint8_t>(random());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBlocksPerPass; ++i) {
      vorlax::Descramble(table, block.data(), block.size());
      benchmark::ClobberMemory();
    }
    RecordPass(scalar ? Measured().block_scalar : Measured().block_active, start);
  }
  vorlax::ForceDescramblePath(active);
  state.SetBytesProcessed(state.iterations() * kBlocksPerPass * static_cast<int64_t>(kBlockBytes));
}

constexpr int kRounds = 5;

void RegisterRounds() {
  for (int round = 1; round <= kRounds; ++round) {
    std::string suffix = "/round:" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_PlainFileStreamReads" + suffix).c_str(), BM_PlainFileStreamReads)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_PlainReadsIntoKeptBuffers" + suffix).c_str(), BM_PlainReadsIntoKeptBuffers)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(("BM_LoadThroughAssetManager" + suffix).c_str(), BM_LoadThroughAssetManager)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(2);
    benchmark::RegisterBenchmark(("BM_DescrambleBlock" + suffix).c_str(), BM_DescrambleBlock)
        ->ArgName("scalar")
        ->Arg(1)
        ->Arg(0)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.2);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (const char* name = std::getenv("VORLAX_DESCRAMBLE_PATH")) {
    vorlax::DescramblePath path;
    if (!vorlax::ParseDescramblePath(name, path)) {
      vorlax::WriteStderr(vorlax::FormatText("VORLAX_DESCRAMBLE_PATH: unknown path %s\n", name));
      return 1;
    }
    if (!vorlax::ForceDescramblePath(path)) {
      vorlax::WriteStderr(vorlax::FormatText("VORLAX_DESCRAMBLE_PATH: this processor cannot run %s\n", name));
      return 1;
    }
  }
  RegisterRounds();
  Pack();  // built before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const Timings& t = Measured();
  const char* path = vorlax::DescramblePathName(vorlax::ActiveDescramblePath());
  double megabytes = Pack().payload_bytes / 1e6;
  vorlax::WriteStdout(vorlax::FormatText("descramble path: %s\n", path));
  // A side that did not run keeps an infinite time and a rate of 0.
  double load_rate = megabytes / t.load.Median();
  double read_rate = megabytes / t.read.Median();
  double kept_rate = megabytes / t.kept.Median();
  if (load_rate > 0 && read_rate > 0) {
    vorlax::WriteStdout(vorlax::FormatText(
        "pack loading / plain reading into one buffer: %.2f (%.0f MB/s against %.0f MB/s; %zu assets, %.0f MB)\n",
        load_rate / read_rate, load_rate, read_rate, Pack().ids.size(), megabytes));
  }
  if (load_rate > 0 && kept_rate > 0) {
    vorlax::WriteStdout(vorlax::FormatText(
        "pack loading / plain reading into kept memory: %.2f (%.0f MB/s against %.0f MB/s; target 0.8)\n",
        load_rate / kept_rate, load_rate, kept_rate));
  }
  double block_megabytes = kBlocksPerPass * kBlockBytes / 1e6;
  double active_rate = block_megabytes / t.block_active.Median();
  double scalar_rate = block_megabytes / t.block_scalar.Median();
  if (active_rate > 0 && scalar_rate > 0) {
    vorlax::WriteStdout(
        vorlax::FormatText("descrambling a block in the cache, %s / scalar: %.2f (%.0f MB/s against %.0f MB/s)\n", path,
                           active_rate / scalar_rate, active_rate, scalar_rate));
  }
  benchmark::Shutdown();
  return 0;
}
