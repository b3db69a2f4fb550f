// Loading a tile map against reading its file. A PIE file of one
// 1000 x 1000-cell layer (about 4 MB) and a few objects is read from disk
// and parsed into its records (every marker, count and size checked, the
// cells copied out), timed against reading the same file into fresh memory
// alone. The ratio of the two times is the figure that matters: parsing
// should add little to the read. The sides take turns in five rounds and
// each side's figure is the median of its passes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "graphics/pie_file.h"
#include "pass_times.h"
#include "platform/console.h"
#include "platform/file_stream.h"
#include "text/format.h"

namespace {

constexpr int32_t kSide = 1000;
constexpr int kObjects = 20;

struct BenchMap {
  std::filesystem::path folder;
  std::string path;
  size_t bytes = 0;

  BenchMap() {
    folder = std::filesystem::temp_directory_path() / ("vorlax-pie-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    path = (folder / "map.pie").string();
    std::vector<uint8_t> out;
    auto word = [&out](int32_t value) {
      uint8_t b[4];
      std::memcpy(b, &value, 4);
      out.insert(out.end(), b, b + 4);
    };
    auto marker = [&word] { word(static_cast<int32_t>(vorlax::kPieMarker)); };
    marker();
    word(vorlax::kPieVersion);
    word(1);
    word(kObjects);
    for (int i = 0; i < 13; ++i) word(0);
    marker();
    for (int32_t value : {kSide, kSide, 16, 16, 0}) word(value);
    for (int i = 0; i < 11; ++i) word(0);
    marker();
    // Tile ids as a map would hold them: a few kinds, runs and scatter.
    for (int32_t row = 0; row < kSide; ++row)
      for (int32_t column = 0; column < kSide; ++column) word(1000 + (row * 7 + column / 3) % 16);
    marker();
    marker();
    for (int i = 0; i < kObjects; ++i) {
      marker();
      for (int32_t value : {4, 1, i * 40, i * 30, 1, 0, 0, 0, 0, 1}) word(value);
      for (int k = 0; k < 6; ++k) word(0);
      const char text[] = "Coin\0spin";
      out.insert(out.end(), text, text + sizeof text);
    }
    bytes = out.size();
    vorlax::FileStream stream;
    if (stream.Open("", path.c_str(), vorlax::kModeWrite))
      stream.Write(out.data(), static_cast<int64_t>(out.size()));
  }
  ~BenchMap() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
};

BenchMap& Map() {
  static BenchMap map;
  return map;
}

struct Timings {
  vorlax::bench::PassTimes load;
  vorlax::bench::PassTimes read;
};

Timings& Measured() {
  static Timings timings;
  return timings;
}

// The whole file into fresh memory, as the asset cache would hold it.
bool ReadMap(std::vector<uint8_t>& bytes) {
  vorlax::FileStream stream;
  if (!stream.Open("", Map().path.c_str(), vorlax::kModeRead)) return false;
  int64_t size = stream.Size();
  bytes.resize(static_cast<size_t>(size));
  return stream.Read(bytes.data(), size) == size;
}

void BM_ReadFile(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    if (!ReadMap(bytes)) {
      state.SkipWithError("cannot read the bench map");
      return;
    }
    benchmark::DoNotOptimize(bytes.data());
    Measured().read.Record(start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Map().bytes));
}

void BM_ReadAndParse(benchmark::State& state) {
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    if (!ReadMap(bytes)) {
      state.SkipWithError("cannot read the bench map");
      return;
    }
    vorlax::PieParse parse = vorlax::ParsePieFile(bytes);
    if (!parse.file || parse.file->layers[0].cells.size() != size_t{kSide} * kSide) {
      state.SkipWithError("the bench map did not parse");
      return;
    }
    benchmark::DoNotOptimize(parse.file->layers[0].cells.data());
    Measured().load.Record(start);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Map().bytes));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (int round = 1; round <= 5; ++round) {
    std::string suffix = "/round" + std::to_string(round);
    benchmark::RegisterBenchmark(("BM_ReadFile" + suffix).c_str(), BM_ReadFile)->Iterations(20);
    benchmark::RegisterBenchmark(("BM_ReadAndParse" + suffix).c_str(), BM_ReadAndParse)->Iterations(20);
  }
  Map();  // written before timing starts
  benchmark::RunSpecifiedBenchmarks();
  const Timings& t = Measured();
  double load = t.load.Median(), read = t.read.Median();
  if (load > 0 && read > 0 && load < 1e30 && read < 1e30) {
    vorlax::WriteStdout(vorlax::FormatText(
        "loading a %d x %d-cell map (read + parse) / reading its file: %.2f times the time "
        "(%.2f ms against %.2f ms, %.1f MB)\n",
        kSide, kSide, load / read, load * 1e3, read * 1e3, static_cast<double>(Map().bytes) / 1e6));
  }
  benchmark::Shutdown();
  return 0;
}
