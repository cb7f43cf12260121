// The content build's map export: every map source under levels/ turned into the game's Lua form
// (goal for a fresh build of all of them: under 30 s), and one 200 x 160-cell moon map alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/tmx_export.hpp"

namespace {

const std::string kRoot = PELLOQUIN_SOURCE_DIR;

std::vector<std::string> sources() {
  std::vector<std::string> out;
  if (std::filesystem::is_directory(kRoot + "/levels"))
    for (const auto& dir : std::filesystem::directory_iterator(kRoot + "/levels"))
      if (dir.is_directory())
        for (const auto& f : std::filesystem::directory_iterator(dir.path()))
          if (f.path().extension() == ".tmx") out.push_back(f.path().generic_string());
  return out;
}

void BM_ExportEveryMap(benchmark::State& state) {
  const auto files = sources();
  if (files.empty()) state.SkipWithError("no map sources under levels/");
  std::size_t bytes = 0;
  for (auto _ : state)
    for (const auto& f : files) bytes += tmx::exportMap(f, kRoot).size();
  state.counters["maps"] = static_cast<double>(files.size());
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_ExportEveryMap)->Unit(benchmark::kMillisecond);

void BM_ExportOneMoonMap(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(tmx::exportMap(kRoot + "/levels/small/moon-5.tmx", kRoot));
}
BENCHMARK(BM_ExportOneMoonMap)->Unit(benchmark::kMillisecond);

}  // namespace
