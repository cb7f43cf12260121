// The particle effects: building the gameplay scene's whole table of 44 effects (as every level
// load does, decks already in the resource cache), and a frame that steps and draws 2,000 live
// particles beside a frame of 2,000 plain props with the same deck. Run from the repository (or a
// folder inside it): the decks are read from resources/.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/particles.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"
#include "engine/particles/particle_driver.hpp"
#include "lua/runtime.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "rigs/particles/particle_table.hpp"

namespace {

constexpr int kCount = 2000;

// The repository root: the first folder up from here with the generated decks.
bool enterRoot() {
  for (auto p = std::filesystem::current_path(); !p.empty(); p = p.parent_path()) {
    if (std::filesystem::exists(p / "resources/PQGameplayDeck.fla.lua")) {
      std::filesystem::current_path(p);
      return true;
    }
    if (p == p.parent_path()) break;
  }
  return false;
}

// One window for the process: textures in the resource cache are uploaded under its context, and
// the benchmark library runs each benchmark more than once.
eng::Window* window() {
  static std::unique_ptr<eng::Window> w = eng::Window::open({480, 320, "bench", true});
  return w.get();
}

struct Game {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  eng::ParticleDriver driver{engine};
  lua::Runtime lua;
  game::GameContext ctx;
  std::shared_ptr<game::Navigator> nav = std::make_shared<game::Navigator>();
  std::shared_ptr<game::Scene> scene;
  bool ok = enterRoot();

  Game() {
    eng::Engine::setInstance(&engine);
    engine.clock().setMode(eng::StepMode::Fixed60);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.lua = &lua;
    ctx.nav = nav;
    game::GameContext::setCurrent(&ctx);
    if (!game::res().has("spritedeck")) game::registerFontsAndSpriteDecks();
    scene = game::Scene::create(nav.get());
  }
  ~Game() {
    scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  std::shared_ptr<game::Layer> layer() {
    auto l = game::makeLayer(scene->env());
    auto vp = std::make_shared<eng::Viewport>();
    vp->setSize(480, 320);
    vp->setScale(960, 640);
    l->setViewport(vp);
    return l;
  }
};

void BM_BuildGameplayParticleTable(benchmark::State& state) {
  Game g;
  if (!g.ok) return state.SkipWithError("run from the repository: resources/ not found");
  // The first level load reads the decks; the ones after find them in the cache.
  g.scene->particleTable = game::buildParticleTable(g.scene->env(), game::kGameplayParticleEffects);
  for (auto _ : state) {
    auto s = game::Scene::create(g.nav.get());
    s->particleTable = game::buildParticleTable(s->env(), game::kGameplayParticleEffects);
    benchmark::DoNotOptimize(s->particleTable.size());
    state.PauseTiming();
    s->cleanUp();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildGameplayParticleTable)->Unit(benchmark::kMillisecond);

// 16 confetti effects of 125 live pieces each (they live 5 to 6 s), refilled as pieces die.
void BM_FrameOf2000Particles(benchmark::State& state) {
  Game g;
  if (!g.ok) return state.SkipWithError("run from the repository: resources/ not found");
  auto* win = window();
  if (!win) return state.SkipWithError("no GL window");
  auto layer = g.layer();
  std::vector<std::shared_ptr<game::ParticleEffect>> effects;
  const auto* def = game::findParticleEffect("particles-pigfetti");
  for (int i = 0; i < kCount / 125; ++i) {
    effects.push_back(game::loadParticleEffect(g.scene->env(), *def));
    effects.back()->setLayer(layer);
  }
  eng::Renderer renderer(win);
  renderer.addRenderPass(layer);
  std::size_t live = 0;
  for (auto _ : state) {
    live = 0;
    for (std::size_t i = 0; i < effects.size(); ++i) {
      auto& sys = *effects[i]->systems().front();
      while (sys.liveCount() + 24 <= 125) effects[i]->emit(-400 + 50.0 * static_cast<double>(i), -200);
      live += sys.liveCount();
    }
    g.engine.step();
    renderer.drawFrame();
    win->swap();
  }
  state.counters["particles"] = static_cast<double>(live);
  state.counters["quads"] = renderer.lastFrame().quads;
}
BENCHMARK(BM_FrameOf2000Particles)->Unit(benchmark::kMillisecond);

// The same count of plain props with the same deck and pictures, a tenth of them turning.
void BM_FrameOf2000PlainProps(benchmark::State& state) {
  Game g;
  if (!g.ok) return state.SkipWithError("run from the repository: resources/ not found");
  auto* win = window();
  if (!win) return state.SkipWithError("no GL window");
  auto layer = g.layer();
  auto deck = game::spriteDeck("gameplay");
  std::vector<std::shared_ptr<eng::Prop>> props;
  for (int i = 0; i < kCount; ++i) {
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(deck);
    p->setIndex(static_cast<unsigned>(109 + i % 6));
    p->setLoc((i * 37) % 960 - 480, (i * 53) % 640 - 320);
    layer->insertProp(p);
    props.push_back(p);
  }
  eng::Renderer renderer(win);
  renderer.addRenderPass(layer);
  int frame = 0;
  for (auto _ : state) {
    ++frame;
    for (std::size_t i = 0; i < props.size(); i += 10) props[i]->setRot(frame + static_cast<double>(i));
    g.engine.step();
    renderer.drawFrame();
    win->swap();
  }
  state.counters["quads"] = renderer.lastFrame().quads;
}
BENCHMARK(BM_FrameOf2000PlainProps)->Unit(benchmark::kMillisecond);

}  // namespace
