// Start-up and memory of the whole game, headless on the software rasteriser: the game's own
// process from exec to exit after its first frame, the time from the start chain to the end of
// the first frame inside one process, and the peak memory of runs of 600 and 6000 frames (which
// stays flat once the frames in flight are bounded). Each run plays the headless demo in a folder
// of its own that links the working copy's content.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "shell/start/game.hpp"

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
  double seconds = 0;
  long peakKb = 0;
};

// Runs the game for `frames` frames headless and waits for it.
ProcessRun runGame(const RunFolder& folder, int frames) {
  const std::string game = (buildDir() / "pelloquin").string();
  const std::string count = std::to_string(frames);
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.path.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    ::execl(game.c_str(), game.c_str(), "--headless", "--frames", count.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  ProcessRun r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  r.peakKb = usage.ru_maxrss;
  return r;
}

void BM_ProcessStartToExitAfterFirstFrame(benchmark::State& state) {
  RunFolder folder;
  for (auto _ : state) {
    const ProcessRun r = runGame(folder, 1);
    state.SetIterationTime(r.seconds);
  }
}
BENCHMARK(BM_ProcessStartToExitAfterFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
