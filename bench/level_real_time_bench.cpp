// The busiest levels played by the real game binary, `--headless` (drawn on the software
// renderer, a fixed 1/60 s step), replaying each level's committed solution for its first 900
// frames, each level twice:
//  - pinned to two cores (the first two the bench may use, so `taskset -c N,M` picks them) with
//    the rasteriser's own threads, as a player's machine runs it: the wall-time real-time factor
//    (goal: at least 1.0 on an idle machine);
//  - pinned to one core with the rasteriser drawing on the game's own thread (LP_NUM_THREADS=0):
//    its CPU time a frame is then what one core must spend, whatever the rasteriser's threads
//    would share out, and a level within 16.7 ms a frame plays in real time on one core. A loaded
//    machine moves it far less than wall time.
//
// Printed worst first by the one-core CPU, one line a level: the two-core real-time factor, CPU ms
// a frame on one core and its ratio to 16.7 ms, the wall-time real-time factor of that one-core
// run, and the frame's quads, draws and fill (pixels the quads cover, overdraw counted again,
// before depth hides any) from `--frame-stats`. Counters: `worst_x_real_time_two_cores`,
// `worst_cpu_ratio`, `worst_x_real_time` (one core, wall), and each level's `<level>_cpu_ratio`.
//
// The levels are the five that draw the most quads (the city mansion and the scale and city
// levels with many small tiles, the moon and cave levels with the most layers) and the four that
// cost the most CPU a frame in a sweep of the first 300 frames of every solution.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr const char* kLevels[] = {"city-mansion-brick", "scale-test-4", "new-city-15-hard", "moon-5",
                                   "new-cave-10-med",    "moon-16",      "moon-15",          "moon-6",
                                   "cave-mansion-brick"};
constexpr int kFrames = 900;
constexpr double kFrameBudgetMs = 1000.0 / 60;

// A working folder with the source tree linked in and the level-list test on for one level.
fs::path prepareFolder(const fs::path& root, const std::string& level) {
  const fs::path dir = fs::temp_directory_path() / ("pelloquin-bench-" + std::to_string(::getpid()) + "-" + level);
  fs::remove_all(dir);
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || name == "config.lua" || name.rfind("build", 0) == 0 ||
        name.rfind("game-state", 0) == 0)
      continue;
    fs::create_symlink(e.path(), dir / name);
  }
  std::ifstream in(root / "default.config.lua");
  std::ostringstream cfg;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("TEST_GAMEPLAY =", 0) == 0) line = "TEST_GAMEPLAY = true";
    if (line.rfind("TEST_GAMEPLAY_LIST_FILE =", 0) == 0) line = "TEST_GAMEPLAY_LIST_FILE = \"level-list.lua\"";
    cfg << line << "\n";
  }
  std::ofstream(dir / "config.lua") << cfg.str();
  std::ofstream(dir / "level-list.lua") << "return {\n  \"game-levels/" << level << ".lua\",\n}\n";
  return dir;
}

struct Run {
  double wall = 0, cpu = 0;
  std::string frameStats;  // the game's --frame-stats line, from "per frame" on
  bool ok = false;
};

// The first `n` cores this process may run on (fewer when it may use fewer).
std::vector<int> allowedCores(std::size_t n) {
  std::vector<int> out;
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE && out.size() < n; ++c)
      if (CPU_ISSET(c, &set)) out.push_back(c);
  if (out.empty()) out.push_back(0);
  return out;
}

// Runs the game in `dir` on `cores` and waits for it; the CPU time counts every thread of the
// child. With `ownThread` the rasteriser draws on the game's thread, else with its own threads.
Run play(const fs::path& dir, const fs::path& solution, std::uint64_t seed, const std::vector<int>& cores,
         bool ownThread) {
  const std::string binary = PELLOQUIN_GAME_BINARY;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int c : cores) CPU_SET(c, &pinned);
    ::sched_setaffinity(0, sizeof pinned, &pinned);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (ownThread)
      ::setenv("LP_NUM_THREADS", "0", 1);
    else
      ::unsetenv("LP_NUM_THREADS");
    const std::string seedText = std::to_string(seed), frames = std::to_string(kFrames);
    const std::string input = solution.string();
    std::ofstream("out.log");
    ::freopen("out.log", "w", stdout);
    ::freopen("out.log", "a", stderr);
    ::execl(binary.c_str(), binary.c_str(), "--headless", "--seed", seedText.c_str(), "--input", input.c_str(),
            "--frames", frames.c_str(), "--frame-stats", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  Run r;
  int status = 0;
  rusage use{};
  if (pid < 0 || ::wait4(pid, &status, 0, &use) != pid) return r;
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.cpu = static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
          static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream log(dir / "out.log");
  for (std::string line; std::getline(log, line);)
    if (line.rfind("frame stats:", 0) == 0 && line.find("per frame ") != std::string::npos)
      r.frameStats = line.substr(line.find("per frame ") + 10);
  return r;
}

void BM_BusiestLevelsHeadless(benchmark::State& state) {
  const fs::path root = PELLOQUIN_SOURCE_DIR;
  const double simulated = kFrames / 60.0;
  const std::vector<int> one = allowedCores(1), two = allowedCores(2);
  struct Line {
    std::string level;
    double xTwoCores, cpuMs, xRealTime;
    std::string frameStats;
  };
  for (auto _ : state) {
    std::vector<Line> lines;
    for (const char* level : kLevels) {
      const fs::path solution = root / "levels/solutions" / (std::string(level) + ".txt");
      std::ifstream in(solution);
      std::string head;
      std::getline(in, head);
      std::smatch m;
      static const std::regex seedOf(R"(seed (\d+))");
      const std::uint64_t seed = std::regex_search(head, m, seedOf) ? std::stoull(m[1]) : 1;
      const fs::path dir = prepareFolder(root, level);
      const Run shared = play(dir, solution, seed, two, false);
      const Run r = play(dir, solution, seed, one, true);
      fs::remove_all(dir);
      if (!shared.ok || shared.wall <= 0 || !r.ok || r.wall <= 0) {
        state.SkipWithError((std::string(level) + ": the game did not run").c_str());
        return;
      }
      lines.push_back({level, simulated / shared.wall, r.cpu * 1000 / kFrames, simulated / r.wall, r.frameStats});
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.cpuMs > b.cpuMs; });
    std::printf("%-20s %11s %8s %10s %8s  %s (%zu cores, own threads; core %d, LP_NUM_THREADS=0; %d frames)\n", "level",
                "2 cores x", "cpu ms", "/ 16.7 ms", "wall x", "per frame", two.size(), one.front(), kFrames);
    for (const Line& l : lines) {
      std::printf("%-20s %11.2f %8.2f %10.2f %8.2f  %s\n", l.level.c_str(), l.xTwoCores, l.cpuMs,
                  l.cpuMs / kFrameBudgetMs, l.xRealTime, l.frameStats.c_str());
      state.counters[l.level + "_cpu_ratio"] = l.cpuMs / kFrameBudgetMs;
    }
    auto worst = [&](double Line::*of) {
      const Line& w =
          *std::min_element(lines.begin(), lines.end(), [&](const Line& a, const Line& b) { return a.*of < b.*of; });
      return w.*of;
    };
    state.counters["worst_x_real_time_two_cores"] = worst(&Line::xTwoCores);
    state.counters["worst_cpu_ratio"] = lines.front().cpuMs / kFrameBudgetMs;
    state.counters["worst_x_real_time"] = worst(&Line::xRealTime);
  }
}
BENCHMARK(BM_BusiestLevelsHeadless)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
