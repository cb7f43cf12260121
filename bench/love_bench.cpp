// Drawing measured against LÖVE 11, headless on the same software rasteriser (SDL's offscreen
// driver, Mesa's llvmpipe):
//  - 16,000 tiny sprites (bench/support/tiny_sprites.hpp): our props on a layer against LÖVE's
//    love.graphics.draw per sprite, which it batches itself (goal: love_ratio at most 1.0);
//  - the busiest level, city-mansion-brick, frozen at one frame in the middle of a shot of its
//    committed solution: our renderer drawing that frame (the scene walked, hidden tiles skipped,
//    hidden pixels left unshaded by depth) against LÖVE drawing the quads our batch recorded for
//    it, run by run in order, each run one mesh with its texture, shader, blend mode and scissor.
//    `shot_all_in_view`: a frame of the second shot recorded with hidden tiles kept, so LÖVE draws
//    every sprite in view, as a LÖVE game draws a scene (goal: love_ratio at most 0.5);
//    `shot_after_our_culling`: the quads ours draws, so LÖVE is spared the tiles ours leaves out
//    and only depth and the rasteriser differ; `preview_all_in_view`: the opening preview, the
//    whole mansion in view, every sprite in view (the level's most quads).
// Each side draws `warm` frames and then times `frames` frames of draw and present, the last of
// each part read back so that every timed frame is finished. Ours runs in a child process of this
// bench (forked before any GL, so it opens its own context), LÖVE in its own; rounds alternate
// ours, LÖVE, ours, LÖVE ... and the counters are medians. Two ways, both sides alike:
//  - "2 cores": the first two cores this bench may use (taskset picks them), llvmpipe with its own
//    threads (one a core), as the issue measured; counters ours_ms, love_ms, love_ratio (wall);
//  - "1 core": the first core, LP_NUM_THREADS=0 (rasterising on the drawing thread, so CPU time is
//    the whole cost); counters ours_1core_ms, love_1core_ms, love_ratio_1core (wall) and
//    love_cpu_ratio_1core (CPU time).
// The level bench also has LÖVE draw the dump once and counts the share of its pixels within 2 of
// ours in every channel (`same_pixels`); PELLOQUIN_KEEP_FRAME_DUMP=1 keeps the dump's folder
// (frame.lua, vertices.bin, ours.png, love.png) to look at.
// Without LÖVE on PATH, or when it cannot open its window, the benches skip saying so.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/internal/batch.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/gfx/window.hpp"
#include "engine/host.hpp"
#include "engine/log.hpp"
#include "lib/autoplay_search.hpp"
#include "lua/data_chunk_writer.hpp"
#include "shell/start/game.hpp"
#include "support/on_path.hpp"
#include "support/tiny_sprites.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int kRounds = 7;
// A side that hangs is ended after this long (the alarm outlives exec).
constexpr unsigned kChildSeconds = 300;

struct FrameTime {
  double wallMs = 0, cpuMs = 0;  // a frame's mean
};

// How both sides are pinned and how the rasteriser spreads its work.
struct Way {
  const char* suffix;  // of the counters
  int cores;
  bool rasteriserThreads;  // llvmpipe's own (one a core); else LP_NUM_THREADS=0
};
constexpr Way kWays[] = {{"", 2, true}, {"_1core", 1, false}};

std::vector<int> allowedCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cores;
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &set)) cores.push_back(c);
  if (cores.empty()) cores.push_back(0);
  return cores;
}

// Pins this process (a child, before it opens GL) the way `way` says.
void enterWay(const Way& way) {
  const std::vector<int> cores = allowedCores();
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < way.cores && i < static_cast<int>(cores.size()); ++i)
    CPU_SET(cores[static_cast<std::size_t>(i)], &set);
  ::sched_setaffinity(0, sizeof set, &set);
  if (way.rasteriserThreads)
    ::unsetenv("LP_NUM_THREADS");
  else
    ::setenv("LP_NUM_THREADS", "0", 1);
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double cpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Runs `work` in a child process set up the way `way` says and waits for it; what the work
// measured, or nullopt when it could not.
std::optional<FrameTime> inChild(const Way& way, const std::function<std::optional<FrameTime>()>& work) {
  int fd[2];
  if (::pipe(fd) != 0) return std::nullopt;
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    std::freopen("/dev/null", "w", stdout);
    eng::setLogSink([](std::string_view) {});
    ::alarm(kChildSeconds);
    enterWay(way);
    const std::optional<FrameTime> t = work();
    if (t && ::write(fd[1], &*t, sizeof *t) != static_cast<ssize_t>(sizeof *t)) ::_exit(1);
    ::_exit(t ? 0 : 1);
  }
  ::close(fd[1]);
  FrameTime t;
  const ssize_t got = pid > 0 ? ::read(fd[0], &t, sizeof t) : -1;
  ::close(fd[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  if (pid <= 0 || got != static_cast<ssize_t>(sizeof t) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return t;
}

// Runs LÖVE on one of the bench's games (bench/love/NAME) with `args`, set up the way `way` says;
// the mean frame it printed ("frame_ms WALL CPU"), or nullopt when it did not run.
std::optional<FrameTime> runLove(const std::string& love, const Way& way, const std::string& game,
                                 const std::vector<std::string>& args) {
  std::vector<std::string> argv = {love, (fs::path(PELLOQUIN_SOURCE_DIR) / "bench" / "love" / game).string()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  for (auto& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  int fd[2];
  if (::pipe(fd) != 0) return std::nullopt;
  std::fflush(stdout);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fd[0]);
    ::dup2(fd[1], 1);
    std::freopen("/dev/null", "w", stderr);
    ::alarm(kChildSeconds);
    enterWay(way);
    ::execv(cargv[0], cargv.data());
    ::_exit(127);
  }
  ::close(fd[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; pid > 0 && (n = ::read(fd[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fd[0]);
  int status = 0;
  if (pid > 0) ::waitpid(pid, &status, 0);
  FrameTime t;
  const std::size_t at = out.find("frame_ms ");
  if (pid <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
      std::sscanf(out.c_str() + at, "frame_ms %lf %lf", &t.wallMs, &t.cpuMs) != 2)
    return std::nullopt;
  return t;
}

// Shows `warm` frames, then times `frames` frames of draw and swap, as LÖVE's side does.
FrameTime timeOurFrames(eng::Renderer& renderer, eng::Window& window, int warm, int frames) {
  auto frame = [&](bool readBack) {
    renderer.drawFrame();
    if (readBack) (void)window.readPixels();
    window.swap();
  };
  for (int i = 0; i < warm; ++i) frame(i == warm - 1);
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = cpuSeconds();
  for (int i = 0; i < frames; ++i) frame(i == frames - 1);
  FrameTime t;
  t.wallMs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() * 1e3 / frames;
  t.cpuMs = (cpuSeconds() - c0) * 1e3 / frames;
  return t;
}

// Rounds of ours and LÖVE's, interleaved, both ways; the medians as counters and one line a way.
void compare(benchmark::State& state, const std::string& love, const std::function<std::optional<FrameTime>()>& ours,
             const std::string& game, const std::vector<std::string>& args) {
  for (const Way& way : kWays) {
    std::vector<double> oursWall, oursCpu, loveWall, loveCpu;
    for (int round = 0; round < kRounds; ++round) {
      const auto a = inChild(way, ours);
      const auto b = runLove(love, way, game, args);
      if (!a || !b) {
        state.SkipWithError(!a ? "our side did not run" : "LÖVE did not run (no window?)");
        return;
      }
      oursWall.push_back(a->wallMs), oursCpu.push_back(a->cpuMs);
      loveWall.push_back(b->wallMs), loveCpu.push_back(b->cpuMs);
    }
    const std::string s = way.suffix;
    const double ow = median(oursWall), lw = median(loveWall), oc = median(oursCpu), lc = median(loveCpu);
    state.counters["ours" + s + "_ms"] = ow;
    state.counters["love" + s + "_ms"] = lw;
    state.counters["love_ratio" + s] = ow / lw;
    state.counters["love_cpu_ratio" + s] = oc / lc;
    std::printf("%s, %d core%s, %s: ours %.2f ms (cpu %.2f), LÖVE %.2f ms (cpu %.2f): love_ratio %.3f, cpu %.3f\n",
                game.c_str(), way.cores, way.cores > 1 ? "s" : "",
                way.rasteriserThreads ? "llvmpipe's own threads" : "LP_NUM_THREADS=0", ow, oc, lw, lc, ow / lw,
                oc / lc);
  }
}

// ---- 16,000 tiny sprites ----

constexpr int kTinyWarm = 30, kTinyFrames = 200;

std::optional<FrameTime> ourTinySprites() {
  using namespace benchsupport;
  auto window = eng::Window::open({kTinyWindowW, kTinyWindowH, "bench", true});
  if (!window) return std::nullopt;
  TinySprites sprites;
  eng::Renderer renderer(window.get());
  renderer.addRenderPass(sprites.layer);
  return timeOurFrames(renderer, *window, kTinyWarm, kTinyFrames);
}

void BM_TinySpritesAgainstLove(benchmark::State& state) {
  const std::string love = benchsupport::onPath("love");
  if (love.empty()) {
    state.SkipWithError("no LÖVE on PATH: nothing to compare with");
    return;
  }
  for (auto _ : state)
    compare(state, love, ourTinySprites, "tiny-sprites", {std::to_string(kTinyWarm), std::to_string(kTinyFrames)});
}
BENCHMARK(BM_TinySpritesAgainstLove)->Iterations(1)->Unit(benchmark::kSecond);

// ---- the busiest level, one frame frozen ----

constexpr const char* kLevel = "city-mansion-brick";
// Frames of its solution (seed 1) held still: the second shot breaking through a brick wall, with
// debris, smoke and stars flying, among the level's busiest frames in play (679 quads in 30
// draws, 1.64 Mpx of quads), and the opening preview with the whole mansion in view.
constexpr std::uint64_t kShotFrame = 1142, kPreviewFrame = 60;
constexpr int kLevelWarm = 10, kLevelFrames = 100;

// The level's solution replayed headless to the frozen frame in a folder of its own, without
// drawing until then; the game is left as it was at the end of that frame.
struct FrozenLevel {
  fs::path folder;
  std::unique_ptr<eng::Host> host;
  std::unique_ptr<game::Game> game;
  bool ok = false;

  explicit FrozenLevel(std::uint64_t frame) {
    const fs::path source = PELLOQUIN_SOURCE_DIR;
    folder = fs::temp_directory_path() / ("pelloquin-love-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    autoplay::prepareWorkFolder(folder, source, {std::string("game-levels/") + kLevel + ".lua"});
    fs::current_path(folder);
    eng::HostOptions o;
    o.headless = true;
    o.seed = 1;
    o.inputFile = (source / "levels/solutions" / (std::string(kLevel) + ".txt")).string();
    o.frames = frame;
    host = std::make_unique<eng::Host>(o);
    std::string error;
    if (!host->loadInputScript(error)) return;
    game = std::make_unique<game::Game>(*host);
    if (!game->start() || !host->renderer() || !host->window()) return;
    host->renderer()->setDrawing(false);
    game->run();
    host->renderer()->setDrawing(true);
    ok = host->frameNumber() == frame;
  }
  ~FrozenLevel() {
    game.reset();
    host.reset();
    std::error_code ec;
    fs::remove_all(folder, ec);
  }
};

std::optional<FrameTime> ourFrozenLevel(std::uint64_t frame) {
  FrozenLevel level(frame);
  if (!level.ok) return std::nullopt;
  return timeOurFrames(*level.host->renderer(), *level.host->window(), kLevelWarm, kLevelFrames);
}

const char* blendName(eng::BlendMode b) {
  switch (b) {
    case eng::BlendMode::Normal: return "normal";
    case eng::BlendMode::Add: return "add";
    case eng::BlendMode::Multiply: return "multiply";
  }
  return "normal";
}

const char* filterName(eng::TextureFilter f) {
  switch (f) {
    case eng::TextureFilter::Nearest: return "nearest";
    case eng::TextureFilter::Linear: return "linear";
    case eng::TextureFilter::Trilinear: return "trilinear";
  }
  return "linear";
}

// Writes what the renderer's last frame drew into `dir` as bench/love/frame-replay reads it:
// frame.lua (the window, the clear colour, the textures and the runs in drawing order) and
// vertices.bin (every run's vertices, four a quad, in window pixels from the top left, as LÖVE's
// meshes take them: x, y, u, v, r, g, b, a as 32-bit floats, colours premultiplied). A texture
// from a PNG file is named by its path; any other gets a PNG of its size. Says what it holds on
// standard error.
bool dumpFrame(eng::Renderer& renderer, eng::Window& window, std::uint64_t frame, const fs::path& dir) {
  const eng::Batch& batch = renderer.batch();
  const int winH = window.height();
  std::map<eng::Texture*, int> textures;
  std::string textureLines, runLines;
  std::vector<eng::Vertex> out;
  out.reserve(batch.vertices().size());
  for (const eng::Batch::Run& run : batch.runs()) {
    auto [it, added] = textures.emplace(run.texture, static_cast<int>(textures.size()) + 1);
    if (added) {
      eng::Texture& t = *run.texture;
      std::string path = t.name();
      if (path.size() < 4 || path.substr(path.size() - 4) != ".png" || !fs::exists(path)) {
        path = (dir / ("texture-" + std::to_string(it->second) + ".png")).string();
        eng::Image blank(t.width(), t.height());
        blank.fill(255, 255, 255, 255);
        if (!eng::savePng(blank, path)) return false;
      }
      // The work folder only links the content in: the file itself, which outlives the folder.
      textureLines += "    {path = " + lua::quotedString(fs::canonical(path).string()) + ", filter = \"" +
                      filterName(t.filter()) + "\", wrap = " + (t.wrap() ? "true" : "false") + "},\n";
    }
    const eng::ViewportBox& vp = run.viewport;
    const std::size_t first = out.size();
    for (std::size_t i = run.firstQuad * 4; i < (run.firstQuad + run.quads) * 4; ++i) {
      eng::Vertex v = batch.vertices()[i];
      v.x = static_cast<float>(vp.x + (v.x + 1.0) / 2 * vp.w);
      v.y = static_cast<float>(winH - (vp.y + (v.y + 1.0) / 2 * vp.h));
      out.push_back(v);
    }
    char line[512];
    std::snprintf(
        line, sizeof line,
        "    {texture = %d, shader = %s, blend = \"%s\", opaque = %s, scissor = {%d, %d, %d, %d}, first = %zu, "
        "count = %zu},\n",
        it->second, lua::quotedString(run.shader->name()).c_str(), blendName(run.blend), run.opaque ? "true" : "false",
        vp.x, winH - vp.y - vp.h, vp.w, vp.h, first, out.size() - first);
    runLines += line;
  }
  const eng::Color c = renderer.clearColor();
  std::ofstream lua(dir / "frame.lua", std::ios::binary | std::ios::trunc);
  char head[256];
  std::snprintf(head, sizeof head, "return {\n  width = %d, height = %d,\n  clear = {%.9g, %.9g, %.9g, %.9g},\n",
                window.width(), window.height(), c.r * c.a, c.g * c.a, c.b * c.a, c.a);
  lua << head << "  textures = {\n" << textureLines << "  },\n  runs = {\n" << runLines << "  },\n}\n";
  std::ofstream bin(dir / "vertices.bin", std::ios::binary | std::ios::trunc);
  bin.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size() * sizeof(eng::Vertex)));
  std::fprintf(stderr, "%s at frame %llu: %zu quads in %zu runs (%d draws), %zu textures, %.2f Mpx of quads\n", kLevel,
               static_cast<unsigned long long>(frame), out.size() / 4, batch.runs().size(),
               renderer.lastFrame().drawCalls, textures.size(), renderer.lastFrame().fill / 1e6);
  return lua.good() && bin.good();
}

// The share of pixels of two pictures of one size whose channels all lie within `tolerance`.
double sharedPixels(const eng::Image& a, const eng::Image& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.empty()) return 0;
  std::size_t same = 0;
  for (std::size_t i = 0; i < a.pixels.size(); i += 4) {
    bool close = true;
    for (std::size_t k = 0; k < 3; ++k) close = close && std::abs(a.pixels[i + k] - b.pixels[i + k]) <= tolerance;
    same += close;
  }
  return static_cast<double>(same) / static_cast<double>(a.pixels.size() / 4);
}

void busiestLevelDrawAgainstLove(benchmark::State& state, std::uint64_t frame, bool everythingInView) {
  const std::string love = benchsupport::onPath("love");
  if (love.empty()) {
    state.SkipWithError("no LÖVE on PATH: nothing to compare with");
    return;
  }
  std::string t = (fs::temp_directory_path() / "pelloquin-love-frame-XXXXXX").string();
  if (!::mkdtemp(t.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const fs::path dump = t;
  // The dump is written by a child too: this process never opens GL, so every child starts clean.
  const auto dumped = inChild(kWays[0], [&]() -> std::optional<FrameTime> {
    FrozenLevel level(frame);
    if (!level.ok) return std::nullopt;
    // The first frames build the shaders, which the frame's opaque runs depend on.
    for (int i = 0; i < 3; ++i) {
      level.host->renderer()->drawFrame();
      level.host->window()->swap();
    }
    level.host->renderer()->setSkipHidden(!everythingInView);
    level.host->renderer()->drawFrame();
    level.host->renderer()->capturePng((dump / "ours.png").string());
    if (!dumpFrame(*level.host->renderer(), *level.host->window(), frame, dump)) return std::nullopt;
    return FrameTime{};
  });
  // LÖVE's picture of the dump against ours: the same frame but for rounding and the pixels that
  // bilinear sampling at a quad's edge reads a little differently.
  const auto lovePicture =
      dumped ? runLove(love, kWays[0], "frame-replay", {dump.string(), "2", "1", (dump / "love.png").string()})
             : std::nullopt;
  const auto ours = eng::loadImage((dump / "ours.png").string()), theirs = eng::loadImage((dump / "love.png").string());
  if (!dumped) {
    state.SkipWithError("the level's frame could not be taken");
  } else if (!lovePicture || !ours || !theirs) {
    state.SkipWithError("LÖVE did not draw the frame (no window?)");
  } else {
    state.counters["same_pixels"] = sharedPixels(*ours, *theirs, 2);
    std::printf("LÖVE's picture of the frame: %.2f %% of its pixels within 2 of ours in every channel\n",
                100 * state.counters["same_pixels"]);
    for (auto _ : state)
      compare(state, love, [frame] { return ourFrozenLevel(frame); }, "frame-replay",
              {dump.string(), std::to_string(kLevelWarm), std::to_string(kLevelFrames)});
  }
  std::error_code ec;
  if (!std::getenv("PELLOQUIN_KEEP_FRAME_DUMP")) fs::remove_all(dump, ec);
}
BENCHMARK_CAPTURE(busiestLevelDrawAgainstLove, shot_all_in_view, kShotFrame, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(busiestLevelDrawAgainstLove, shot_after_our_culling, kShotFrame, false)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(busiestLevelDrawAgainstLove, preview_all_in_view, kPreviewFrame, true)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
