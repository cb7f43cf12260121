// Start-up and memory of the whole game, headless on the software rasteriser: the game's own
// process from exec to exit after its first frame, drawn and not drawn, interleaved with a bare
// floor (an empty SDL program that opens the same kind of window and shows one frame) and with
// LÖVE's empty game (goal: the drawn start at most LÖVE's), the time from the start chain to the
// end of the first frame inside one process, and the peak memory of runs of 600 and 6000 frames
// (which stays flat once the frames in flight are bounded). Each run plays the headless demo in a
// folder of its own that links the working copy's content.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "shell/start/game.hpp"
#include "support/on_path.hpp"

namespace fs = std::filesystem;

namespace {

// The build folder (where this benchmark and the game live) and the working copy above it.
fs::path buildDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path sourceDir() { return buildDir().parent_path(); }

struct RunFolder {
  fs::path path;
  fs::path old = fs::current_path();
  RunFolder() {
    std::string t = (fs::temp_directory_path() / "pelloquin-startup-XXXXXX").string();
    if (!::mkdtemp(t.data())) std::abort();
    path = t;
    for (const char* d : {"resources", "game-worlds", "game-levels", "game-backgrounds"})
      if (fs::exists(sourceDir() / d)) fs::create_directory_symlink(sourceDir() / d, path / d);
    fs::copy_file(sourceDir() / "default.config.lua", path / "config.lua");
  }
  ~RunFolder() {
    fs::current_path(old);
    fs::remove_all(path);
  }
};

struct ProcessRun {
  double seconds = 0;     // wall clock, exec to exit
  double cpuSeconds = 0;  // user and system time of the process
  long peakKb = 0;
  bool ok = false;
};

// Runs a program in the folder and waits for it.
ProcessRun runProcess(const RunFolder& folder, const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ProcessRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  auto secs = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6; };
  r.cpuSeconds = secs(usage.ru_utime) + secs(usage.ru_stime);
  r.peakKb = usage.ru_maxrss;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

// Runs the game for `frames` frames headless and waits for it.
ProcessRun runGame(const RunFolder& folder, int frames, const char* mode = "--headless") {
  return runProcess(folder, {(buildDir() / "pelloquin").string(), mode, "--frames", std::to_string(frames)});
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_ProcessStartToExitAfterFirstFrame(benchmark::State& state) {
  RunFolder folder;
  for (auto _ : state) {
    const ProcessRun r = runGame(folder, 1);
    state.SetIterationTime(r.seconds);
  }
}
BENCHMARK(BM_ProcessStartToExitAfterFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Whole processes, start to first frame to exit, interleaved round by round: the game drawing
// its frame, the game with --no-draw, the bare floor and, where LÖVE is installed, LÖVE's empty
// game as it comes (its sound modules find no device here) and without its sound modules (like
// the game's headless run, which opens no sound device), both on SDL's offscreen driver on the
// same software rasteriser. Counters: the medians (ms, wall and CPU), each game run's ratio to the
// floor, and the drawn start's ratios to the two LÖVE runs (goal: `love_ratio` at most 1.0).
void BM_WholeProcessAgainstBareFloor(benchmark::State& state) {
  RunFolder folder;
  const std::string love = benchsupport::onPath("love");
  const fs::path loveGames = sourceDir() / "bench" / "love";
  std::vector<double> drawn, noDraw, floorRun, drawnCpu, noDrawCpu, floorCpu, loveRun, loveCpu, silentRun, silentCpu;
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);  // for LÖVE; the game and the floor choose it themselves
  for (auto _ : state) {
    const ProcessRun a = runGame(folder, 1, "--headless");
    const ProcessRun b = runGame(folder, 1, "--no-draw");
    const ProcessRun c = runProcess(folder, {PELLOQUIN_FLOOR_BINARY});
    if (!a.ok || !b.ok || !c.ok) state.SkipWithError("a run failed");
    drawn.push_back(a.seconds), noDraw.push_back(b.seconds), floorRun.push_back(c.seconds);
    drawnCpu.push_back(a.cpuSeconds), noDrawCpu.push_back(b.cpuSeconds), floorCpu.push_back(c.cpuSeconds);
    if (!love.empty()) {
      const ProcessRun d = runProcess(folder, {love, (loveGames / "empty-game").string()});
      const ProcessRun e = runProcess(folder, {love, (loveGames / "empty-game-silent").string()});
      if (d.ok && e.ok) {
        loveRun.push_back(d.seconds), loveCpu.push_back(d.cpuSeconds);
        silentRun.push_back(e.seconds), silentCpu.push_back(e.cpuSeconds);
      }
    }
    state.SetIterationTime(a.seconds);
  }
  ::unsetenv("SDL_VIDEODRIVER");
  const double f = median(floorRun), fc = median(floorCpu);
  state.counters["drawn_ms"] = median(drawn) * 1e3;
  state.counters["no_draw_ms"] = median(noDraw) * 1e3;
  state.counters["floor_ms"] = f * 1e3;
  state.counters["drawn_cpu_ms"] = median(drawnCpu) * 1e3;
  state.counters["no_draw_cpu_ms"] = median(noDrawCpu) * 1e3;
  state.counters["floor_cpu_ms"] = fc * 1e3;
  state.counters["drawn_ratio"] = f > 0 ? median(drawn) / f : 0;
  state.counters["no_draw_ratio"] = f > 0 ? median(noDraw) / f : 0;
  state.counters["drawn_cpu_ratio"] = fc > 0 ? median(drawnCpu) / fc : 0;
  if (loveRun.empty()) {
    state.SetLabel(love.empty() ? "no LÖVE on PATH: no comparison with it" : "LÖVE's empty game did not run");
    return;
  }
  const double l = median(loveRun), lc = median(loveCpu), sl = median(silentRun), slc = median(silentCpu);
  state.counters["love_ms"] = l * 1e3;
  state.counters["love_cpu_ms"] = lc * 1e3;
  state.counters["love_silent_ms"] = sl * 1e3;
  state.counters["love_silent_cpu_ms"] = slc * 1e3;
  state.counters["love_ratio"] = median(drawn) / l;
  state.counters["love_cpu_ratio"] = median(drawnCpu) / lc;
  state.counters["love_silent_ratio"] = median(drawn) / sl;
  state.counters["love_silent_cpu_ratio"] = median(drawnCpu) / slc;
}
BENCHMARK(BM_WholeProcessAgainstBareFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

void BM_StartChainToEndOfFirstFrame(benchmark::State& state) {
  RunFolder folder;
  fs::current_path(folder.path);
  eng::setLogSink([](std::string_view) {});
  for (auto _ : state) {
    eng::HostOptions o;
    o.headless = true;
    o.frames = 1;
    const auto t0 = std::chrono::steady_clock::now();
    eng::Host host(o);
    game::Game g(host);
    if (!g.start()) state.SkipWithError("the start chain failed");
    g.run();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    host.closeAudioForExit();  // not part of the figure; the next round opens its own
  }
}
BENCHMARK(BM_StartChainToEndOfFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void peakMemory(benchmark::State& state) {
  RunFolder folder;
  ProcessRun r;
  for (auto _ : state) {
    r = runGame(folder, static_cast<int>(state.range(0)));
    state.SetIterationTime(r.seconds);
  }
  state.counters["peak_MB"] = static_cast<double>(r.peakKb) / 1024.0;
}
void BM_PeakMemoryOfAHeadlessRun(benchmark::State& state) { peakMemory(state); }
BENCHMARK(BM_PeakMemoryOfAHeadlessRun)->Arg(600)->Arg(6000)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
