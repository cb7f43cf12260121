// The busiest levels played by the real game binary, `--headless` (drawn on the software
// renderer, a fixed 1/60 s step), replaying each level's committed solution for its first 900
// frames: the ratio of the simulated time to the process's wall time (goal: every level at least
// 1.0, the counter `worst_x_real_time`). `cpu_x_real_time` divides by the CPU time the process and
// its rasteriser threads used instead, which a loaded machine distorts less.
//
// The levels are the five that draw the most quads of those measured (the city mansion and the
// scale and city levels with many small tiles, the moon and cave levels with the most layers).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {
namespace fs = std::filesystem;

constexpr const char* kLevels[] = {"city-mansion-brick", "scale-test-4", "new-city-15-hard", "moon-5",
                                   "new-cave-10-med"};
constexpr int kFrames = 900;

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
  bool ok = false;
};

// Runs the game in `dir` and waits for it; the CPU time counts every thread of the child.
Run play(const fs::path& dir, const fs::path& solution, std::uint64_t seed) {
  const std::string binary = PELLOQUIN_GAME_BINARY;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string seedText = std::to_string(seed), frames = std::to_string(kFrames);
    const std::string input = solution.string();
    std::ofstream("out.log");
    ::freopen("out.log", "w", stdout);
    ::freopen("out.log", "a", stderr);
    ::execl(binary.c_str(), binary.c_str(), "--headless", "--seed", seedText.c_str(), "--input", input.c_str(),
            "--frames", frames.c_str(), static_cast<char*>(nullptr));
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
  return r;
}

void BM_BusiestLevelsHeadless(benchmark::State& state) {
  const fs::path root = PELLOQUIN_SOURCE_DIR;
  const double simulated = kFrames / 60.0;
  for (auto _ : state) {
    double worst = 1e9, worstCpu = 1e9;
    for (const char* level : kLevels) {
      const fs::path solution = root / "levels/solutions" / (std::string(level) + ".txt");
      std::ifstream in(solution);
      std::string head;
      std::getline(in, head);
      std::smatch m;
      static const std::regex seedOf(R"(seed (\d+))");
      const std::uint64_t seed = std::regex_search(head, m, seedOf) ? std::stoull(m[1]) : 1;
      const fs::path dir = prepareFolder(root, level);
      const Run r = play(dir, solution, seed);
      fs::remove_all(dir);
      if (!r.ok || r.wall <= 0) {
        state.SkipWithError((std::string(level) + ": the game did not run").c_str());
        return;
      }
      state.counters[std::string(level) + "_x"] = simulated / r.wall;
      worst = std::min(worst, simulated / r.wall);
      worstCpu = std::min(worstCpu, r.cpu > 0 ? simulated / r.cpu : 0);
    }
    state.counters["worst_x_real_time"] = worst;
    state.counters["cpu_x_real_time"] = worstCpu;
  }
}
BENCHMARK(BM_BusiestLevelsHeadless)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
