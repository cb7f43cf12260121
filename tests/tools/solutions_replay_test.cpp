// Every committed level solution (levels/solutions/<name>.txt, written by build/autoplay) replays
// to a win through the real game binary: `pelloquin --headless --seed N --input FILE` with the
// level-list test on and a one-level list. A map edit or a physics change that breaks a level fails
// here, naming the level. Levels replay in parallel, one process each.
// A sample of them replays with two other seeds too: every shot waits for the cannon ("wait
// ready"), so a random draw that makes the level come to rest sooner or later (a pig's hop, the
// anvil's turn) does not lose the shot.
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
#include <set>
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

// Levels of every world, set and kind (one shot to many, mansions, powers) whose solutions win at
// other seeds too.
const std::set<std::string> kOtherSeedSample = {"new-forest-new-tutorial",
                                                "new-forest-2-easy",
                                                "new-forest-5-med",
                                                "new-forest-10-hard",
                                                "new-forest-15-easy",
                                                "forest-mansion-straw",
                                                "new-cave-3-hard",
                                                "new-cave-7-med",
                                                "new-cave-12-easy",
                                                "new-cave-15-hard",
                                                "cave-mansion-straw",
                                                "new-city-2-med",
                                                "new-city-6-hard",
                                                "new-city-9-easy",
                                                "new-city-12-med",
                                                "new-city-15-hard",
                                                "city-mansion-straw",
                                                "moon-5",
                                                "moon-mansion-brick",
                                                "new-moon-9",
                                                "tropics-3",
                                                "scale-test-2",
                                                "test-3",
                                                "new-forest-1-new"};
constexpr std::uint64_t kOtherSeeds[] = {2, 3};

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
      // At its own seed the win comes at its frame; at another, a while later at most.
      std::vector<std::pair<std::uint64_t, std::uint64_t>> runs = {{sol->seed, sol->wonAt + 240}};
      if (kOtherSeedSample.count(files[i].stem().string()))
        for (std::uint64_t seed : kOtherSeeds) runs.push_back({seed, 2 * sol->wonAt + 1200});
      for (const auto& [seed, frames] : runs) {
        const std::string cmd = "cd '" + dir.string() + "' && '" + PELLOQUIN_GAME_BINARY + "' --no-draw --seed " +
                                std::to_string(seed) + " --input '" + files[i].string() + "' --frames " +
                                std::to_string(frames) + " > out.log 2>&1";
        const int rc = std::system(cmd.c_str());
        const std::string line = firstResultLine(dir / "out.log");
        std::lock_guard l(m);
        if (sol->level != want) failures.push_back(files[i].filename().string() + ": plays " + sol->level);
        if (rc != 0 || line.rfind("test level won: " + sol->level + " ", 0) != 0)
          failures.push_back(files[i].filename().string() + " (seed " + std::to_string(seed) + "): " + line);
      }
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
