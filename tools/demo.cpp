// The headless demo that scripts/run shows on a machine without a display: a fresh game played the
// way a new player plays it — the title, Play, the forest on world select, node 1 on the map, the
// tutorial level won with its committed solution, the success popup, and back on the map — with a
// frame written every few frames and a contact sheet of thumbnails, so the game shows at a glance.
//   demo [--out DIR] [--every N] [--solution FILE]
// Run from the repository root; the game plays in a fresh working folder (its save never touches
// the one beside the sources). Writes DIR/frame-NNNN.png and DIR/contact-sheet.png (DIR: out) and
// exits 0 once the map shows again, 1 when a screen never came.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/res/resource_registry.hpp"
#include "code/util/util.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "rigs/gameplay/cannon_aim.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_menu_world.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "shell/start/game.hpp"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSolution = "levels/solutions/new-forest-new-tutorial.txt";

// One finger's gesture of a solution: a press, its moves and the release, frames counted from the
// press.
struct Gesture {
  struct Touch {
    int frame;
    eng::TouchEvent::Kind kind;
    double x, y;
  };
  std::vector<Touch> touches;
  bool tap() const { return touches.size() == 2 && touches[0].x == touches[1].x && touches[0].y == touches[1].y; }
  // A shot's elevation (degrees) and pull (0 to 1), from the solution's "# shot K: elevation E,
  // pull P" line before it.
  std::optional<std::pair<double, double>> shot;
};

std::vector<Gesture> readSolution(const std::string& path) {
  std::ifstream in(path);
  std::vector<Gesture> out;
  std::string line;
  int start = 0;
  std::optional<std::pair<double, double>> shot;
  while (std::getline(in, line)) {
    double e = 0, p = 0;
    if (std::sscanf(line.c_str(), "# shot %*d: elevation %lf, pull %lf", &e, &p) == 2) shot = std::pair{e, p};
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    int frame = 0;
    std::string what;
    double x = 0, y = 0;
    if (!(l >> frame >> what >> x >> y)) continue;
    eng::TouchEvent::Kind kind;
    if (what == "down")
      kind = eng::TouchEvent::Kind::Down;
    else if (what == "move")
      kind = eng::TouchEvent::Kind::Move;
    else if (what == "up")
      kind = eng::TouchEvent::Kind::Up;
    else
      continue;
    if (kind == eng::TouchEvent::Kind::Down) {
      out.emplace_back();
      start = frame;
      if (!(x == 0 && y == 0) && shot) out.back().shot = shot;
    }
    if (!out.empty()) out.back().touches.push_back({frame - start, kind, x, y});
  }
  return out;
}

struct Demo {
  eng::Host& host;
  game::Game& game;
  std::string failure;

  std::shared_ptr<game::Scene> current() { return game.context().nav->currentScene(); }
  template <class S>
  std::shared_ptr<S> currentAs() {
    return std::dynamic_pointer_cast<S>(current());
  }
  static eng::Task<> frames(int n) {
    for (int i = 0; i < n; ++i) co_await eng::nextFrame();
  }
  // Waits for the predicate at most `limit` frames; false (and the failure named) when it never held.
  eng::Task<bool> until(std::function<bool()> pred, const char* what, int limit = 1800) {
    for (int i = 0; i < limit; ++i) {
      if (pred()) co_return true;
      co_await eng::nextFrame();
    }
    if (pred()) co_return true;
    failure = std::string("never saw ") + what;
    co_return false;
  }
  eng::Task<> tapWindow(eng::Vec2 w) {
    host.touch().queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y});
    co_await frames(3);
    host.touch().queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y});
    co_await frames(3);
  }
  // A point in design units from the screen's centre, y up.
  eng::Task<> tapDesign(double x, double y) {
    const auto& c = game.context();
    eng::Layer l;
    l.setViewport(c.viewport);
    co_await tapWindow(l.worldToWnd(x * c.screen.logical.uiScaleX, y * c.screen.logical.uiScaleY));
  }
  // Plays a gesture of the solution as it was recorded, frame for frame from its press.
  eng::Task<> play(const Gesture& g) {
    int at = 0;
    for (const auto& t : g.touches) {
      co_await frames(t.frame - at);
      at = t.frame;
      host.touch().queueTouch({t.kind, 1, t.x, t.y});
    }
    co_await frames(2);
  }

  // The shot of a gesture as the level stands now: pressed on the plunger, dragged to where the
  // solution's elevation and pull put it (the way the solution was searched), with the gesture's
  // own timing and direction. A gesture without its shot plays as recorded.
  static Gesture aimed(const game::GameplayScene& level, const Gesture& g) {
    auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(level.currentCannon);
    if (!g.shot || !cannon || g.touches.size() < 3) return g;
    const auto pivot = cannon->barrel->getWorldLoc();
    const auto plunger = cannon->plunger->getWorldLoc();
    const bool right = g.touches.back().x <= g.touches.front().x;  // dragged left: fired right
    const double launch = (right ? g.shot->first : 180 - g.shot->first) * std::numbers::pi / 180;
    const double dist = game::cannon::kRestDistance + g.shot->second * game::cannon::kMaxPull;
    const auto from = level.worldLayer->worldToWnd(plunger.x, plunger.y);
    const auto to = level.worldLayer->worldToWnd(pivot.x - dist * std::cos(launch), pivot.y - dist * std::sin(launch));
    Gesture out = g;
    for (std::size_t i = 0; i < out.touches.size(); ++i) {
      out.touches[i].x = i == 0 ? from.x : to.x;
      out.touches[i].y = i == 0 ? from.y : to.y;
    }
    return out;
  }

  eng::Task<bool> script(std::vector<Gesture> solution) {
    // The title, once its intro has ended: Play.
    if (!co_await until(
            [&] {
              auto t = currentAs<game::MenuMainScene>();
              return t && !t->locked;
            },
            "the title"))
      co_return false;
    co_await frames(40);
    co_await tapDesign(0, -250);
    // World select: the forest's picture launches it.
    if (!co_await until([&] { return currentAs<game::MenuWorldScene>() != nullptr; }, "world select")) co_return false;
    co_await frames(40);
    co_await tapDesign(0, 0);
    // The map, once the wolf has flown in and it idles: node 1's play flag.
    auto map = [&] {
      auto m = currentAs<game::OverworldScene>();
      return m && m->machine && m->machine->getState() == m->stIdle ? m : nullptr;
    };
    if (!co_await until([&] { return map() != nullptr; }, "the forest map", 2400)) co_return false;
    co_await frames(60);
    if (auto m = map()) {
      const auto f = m->playFlag->touch->getWorldLoc();
      co_await tapWindow(m->objectLayer->worldToWnd(f.x, f.y));
    }
    // The tutorial level: its cards tapped away, then the solution's shots, each once the cannon
    // takes the pull.
    using Play = game::PlayMachine::Play;
    std::shared_ptr<game::GameplayScene> level;
    if (!co_await until([&] { return (level = currentAs<game::GameplayScene>()) != nullptr; }, "the tutorial level",
                        2400))
      co_return false;
    auto state = [&] { return level->playMachine ? level->playMachine->state() : Play::None; };
    auto aimable = [&] {
      return state() == Play::InCannon && level->playCamera->fitter->getFitDistance() < 15 &&
             !(level->queue && level->queue->isPulsing());
    };
    // The cards are tapped away where the solution tapped them, each once it waits for its tap.
    eng::Vec2 cardTap{0, 0};
    bool haveCardTap = false;
    for (const auto& g : solution)
      if (g.tap() && !haveCardTap) cardTap = {g.touches[0].x, g.touches[0].y}, haveCardTap = true;
    if (!haveCardTap) {
      const auto& c = game.context();
      cardTap = {c.screen.width / 2.0, c.screen.height / 2.0};
    }
    for (const auto& g : solution) {
      if (g.tap()) continue;
      // Ready once the view has come to the cannon and the queue's pulse is over, for a while (the
      // pulse begins only after the view has settled).
      int onCard = 0, steady = 0;
      bool ready = false;
      for (int i = 0; i < 2400 && !(ready = steady >= 45); ++i) {
        steady = aimable() ? steady + 1 : 0;
        onCard = state() == Play::Tutorial ? onCard + 1 : 0;
        if (onCard == 60) {
          co_await tapWindow(cardTap);
          onCard = 0;
        }
        co_await frames(1);
      }
      if (!ready) {
        failure = "never saw the cannon ready to shoot";
        co_return false;
      }
      const auto shot = aimed(*level, g);
      co_await play(shot);
    }
    // The success popup, once its breakdown has counted up: NO to its nickname prompt, then NEXT
    // goes back to the map.
    std::shared_ptr<game::SuccessPopup> popup;
    if (!co_await until(
            [&] {
              popup = level->successPopup;
              return popup && popup->window && popup->window->isVisible().value_or(false);
            },
            "the success popup", 2400))
      co_return false;
    auto tapOn = [&](const std::shared_ptr<game::Sprite>& b) -> eng::Task<> {
      const auto n = b->getWorldLoc();
      if (auto layer = b->getLayer()) co_await tapWindow(layer->worldToWnd(n.x, n.y));
    };
    auto shown = [](const std::shared_ptr<game::Sprite>& b) { return b && b->isVisible().value_or(false); };
    bool back = false;
    for (int i = 0; i < 40 && !(back = map() != nullptr); ++i) {
      co_await frames(90);
      if (map()) continue;
      if (shown(popup->promptNo))
        co_await tapOn(popup->promptNo);
      else if (shown(popup->next))
        co_await tapOn(popup->next);
    }
    level.reset();
    popup.reset();
    if (!back && !co_await until([&] { return map() != nullptr; }, "the map after the level", 600)) co_return false;
    co_await frames(120);
    co_return true;
  }
};

// Box-filtered thumbnails of the frames, `columns` to a row, on a dark sheet.
eng::Image contactSheet(const std::vector<fs::path>& frames, int thumbW, int columns) {
  std::vector<eng::Image> thumbs;
  int thumbH = 0;
  for (const auto& f : frames) {
    auto img = eng::loadImage(f.string());
    if (!img || img->empty()) continue;
    const int h = std::max(1, img->height * thumbW / img->width);
    thumbH = std::max(thumbH, h);
    eng::Image t(thumbW, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < thumbW; ++x) {
        const int x0 = x * img->width / thumbW, x1 = std::max(x0 + 1, (x + 1) * img->width / thumbW);
        const int y0 = y * img->height / h, y1 = std::max(y0 + 1, (y + 1) * img->height / h);
        unsigned sum[4] = {0, 0, 0, 0}, n = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx, ++n)
            for (int k = 0; k < 4; ++k) sum[k] += img->at(xx, yy)[k];
        t.set(x, y, sum[0] / n, sum[1] / n, sum[2] / n, 255);
      }
    thumbs.push_back(std::move(t));
  }
  const int gap = 6;
  const int rows = (static_cast<int>(thumbs.size()) + columns - 1) / columns;
  eng::Image sheet(columns * (thumbW + gap) + gap, std::max(1, rows * (thumbH + gap) + gap));
  sheet.fill(24, 24, 28, 255);
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    const int ox = gap + static_cast<int>(i % columns) * (thumbW + gap);
    const int oy = gap + static_cast<int>(i / columns) * (thumbH + gap);
    const auto& t = thumbs[i];
    for (int y = 0; y < t.height; ++y)
      for (int x = 0; x < t.width; ++x) {
        const auto* p = t.at(x, y);
        sheet.set(ox + x, oy + y, p[0], p[1], p[2], 255);
      }
  }
  return sheet;
}

int usage() {
  std::fprintf(stderr, "usage: demo [--out DIR] [--every N] [--solution FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "out";
  int every = 20;
  std::string solutionFile = kSolution;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--every" && i + 1 < argc)
      every = std::max(1, std::atoi(argv[++i]));
    else if (a == "--solution" && i + 1 < argc)
      solutionFile = argv[++i];
    else
      return usage();
  }
  const fs::path source = fs::current_path();
  out = fs::absolute(out);
  const auto solution = readSolution(solutionFile);
  if (solution.empty()) {
    std::fprintf(stderr, "demo: no touches in %s\n", solutionFile.c_str());
    return 2;
  }
  fs::create_directories(out);
  for (const auto& e : fs::directory_iterator(out)) {
    const auto name = e.path().filename().string();
    if (name.rfind("frame-", 0) == 0 && e.path().extension() == ".png") fs::remove(e.path());
  }

  // A fresh working folder: the sources' content (linked), the default configuration, no service
  // settings and no save.
  const fs::path work = fs::temp_directory_path() / ("pelloquin-demo-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  for (const auto& e : fs::directory_iterator(source)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || name == "config.lua" || name == "settings.lua" || name == "out" ||
        name.rfind("build", 0) == 0 || name.rfind("game-state", 0) == 0 || name.rfind("apsalar", 0) == 0)
      continue;
    std::error_code ec;
    fs::create_symlink(e.path(), work / name, ec);
  }
  fs::copy_file(source / "default.config.lua", work / "config.lua");
  fs::current_path(work);

  eng::HostOptions o;
  o.headless = true;
  o.host = "linux";
  o.frames = 12000;
  o.seed = 1;
  bool done = false;
  std::string failure;
  std::vector<fs::path> written;
  {
    eng::Host host(o);
    game::Game game(host);
    if (!game.start()) {
      fs::current_path(source);
      fs::remove_all(work);
      std::fprintf(stderr, "demo: the game did not start\n");
      return 1;
    }
    // A frame every `every` frames while the script plays.
    host.engine().addHook(eng::Phase::Late, [&](double) {
      const auto n = host.frameNumber();
      if (n % static_cast<std::uint64_t>(every) != 0) return;
      char name[32];
      std::snprintf(name, sizeof name, "frame-%04zu.png", written.size() + 1);
      written.push_back(out / name);
      host.captureFrame(n, written.back().string());
    });
    Demo demo{host, game, {}};
    game::util::runInThread([](Demo* d, std::vector<Gesture> s, bool* ok) -> eng::Task<> {
      *ok = co_await d->script(std::move(s));
      d->host.quit(0);
    }(&demo, solution, &done));
    game.run();
    failure = demo.failure;
  }
  game::res().runGarbageCollector();
  fs::current_path(source);
  fs::remove_all(work);

  std::vector<fs::path> present;
  for (const auto& f : written)
    if (fs::exists(f)) present.push_back(f);
  // About fifty thumbnails, evenly through the run.
  std::vector<fs::path> picked;
  const std::size_t step = std::max<std::size_t>(1, (present.size() + 47) / 48);
  for (std::size_t i = 0; i < present.size(); i += step) picked.push_back(present[i]);
  if (!present.empty() && picked.back() != present.back()) picked.push_back(present.back());
  const auto sheet = contactSheet(picked, 240, 8);
  std::string error;
  if (!eng::savePng(sheet, (out / "contact-sheet.png").string(), &error))
    std::fprintf(stderr, "demo: %s\n", error.c_str());
  std::printf("demo: %zu frames in %s, contact sheet %s\n", present.size(), out.c_str(),
              (out / "contact-sheet.png").c_str());
  if (!done) {
    std::fprintf(stderr, "demo: %s\n", failure.empty() ? "the run ended early" : failure.c_str());
    return 1;
  }
  return 0;
}
