// Every committed level solution (levels/solutions/<name>.txt, written by build/autoplay) replays
// to a win through the real game binary: `pelloquin --headless --seed N --input FILE` with the
// level-list test on and a one-level list. A map edit or a physics change that breaks a level fails
// here, naming the level. Levels replay in parallel, one process each.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include "lib/autoplay_search.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

struct Solution {
  fs::path file;
  std::string level;
  std::uint64_t seed = 1;
  std::uint64_t wonAt = 0;
};

// The header autoplay writes: "# autoplay: PATH seed N: won in K shots" and "# won at frame F".
std::optional<Solution> readHeader(const fs::path& file) {
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  static const std::regex head(R"(# autoplay: (\S+) seed (\d+): won in \d+ shots)");
  static const std::regex at(R"(# won at frame (\d+))");
  std::smatch m, n;
  if (!std::regex_search(text, m, head) || !std::regex_search(text, n, at)) return std::nullopt;
  return Solution{file, m[1], std::stoull(m[2]), std::stoull(n[1])};
}

std::string firstResultLine(const fs::path& log) {
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("test level ", 0) == 0) return line;
  return "(no result line)";
}

// The solutions are split into shards of every eighth file, which CTest runs side by side.
constexpr std::size_t kShards = 8;
struct SolutionReplay : testing::TestWithParam<std::size_t> {};

TEST_P(SolutionReplay, EveryCommittedSolutionStillWins) {
  const fs::path source = PELLOQUIN_SOURCE_DIR;
  std::vector<fs::path> all, files;
  if (fs::is_directory(source / "levels/solutions"))
    for (const auto& e : fs::directory_iterator(source / "levels/solutions"))
      if (e.path().extension() == ".txt") all.push_back(e.path());
  std::sort(all.begin(), all.end());
  for (std::size_t i = GetParam(); i < all.size(); i += kShards) files.push_back(all[i]);
  if (files.empty()) GTEST_SKIP() << "no solutions committed yet";

  testsupport::TempDir tmp{"replay-" + std::to_string(GetParam())};
  std::vector<std::string> failures;
  std::mutex m;
  std::atomic<std::size_t> next{0};
  const auto started = std::chrono::steady_clock::now();
  auto worker = [&] {
    for (std::size_t i; (i = next++) < files.size();) {
      const auto sol = readHeader(files[i]);
      if (!sol) {
        std::lock_guard l(m);
        failures.push_back(files[i].filename().string() + ": no autoplay header");
        continue;
      }
      // The solution is named after its definition.
      const std::string want = "game-levels/" + files[i].stem().string() + ".lua";
      const fs::path dir = tmp.fsPath() / files[i].stem();
      autoplay::prepareWorkFolder(dir, source, {sol->level});
      const std::string cmd = "cd '" + dir.string() + "' && '" + PELLOQUIN_GAME_BINARY + "' --no-draw --seed " +
                              std::to_string(sol->seed) + " --input '" + files[i].string() + "' --frames " +
                              std::to_string(sol->wonAt + 240) + " > out.log 2>&1";
      const int rc = std::system(cmd.c_str());
      const std::string line = firstResultLine(dir / "out.log");
      std::lock_guard l(m);
      if (sol->level != want) failures.push_back(files[i].filename().string() + ": plays " + sol->level);
      if (rc != 0 || line.rfind("test level won: " + sol->level + " ", 0) != 0)
        failures.push_back(files[i].filename().string() + ": " + line);
    }
  };
  const unsigned n = std::clamp(std::thread::hardware_concurrency() / 4, 1u, 2u);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < n; ++k) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("replayed %zu solutions in %.1f s on %u processes\n", files.size(), secs, n);
  for (const auto& f : failures) ADD_FAILURE() << "no longer wins: " << f;
}

INSTANTIATE_TEST_SUITE_P(Shards, SolutionReplay, testing::Range<std::size_t>(0, kShards));

}  // namespace
