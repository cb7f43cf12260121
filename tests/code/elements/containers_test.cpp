// Element containers, rigs and scenes: clean-up and reset order along the chain of containers,
// events, and the navigator's stack and render passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "engine/engine.hpp"
#include "engine/log.hpp"

namespace {

using game::Element;

// A test element that records its clean-ups and resets.
struct Probe : Element {
  Probe(std::string name, std::vector<std::string>* trace) : Element("probe") {
    addCleanUpPart([name, trace] { trace->push_back("clean " + name); });
    resetRig = [name, trace] { trace->push_back("reset " + name); };
  }
};

struct Containers : ::testing::Test {
  eng::Engine engine;
  game::Navigator nav;
  std::vector<std::string> trace;
  Containers() { eng::Engine::setInstance(&engine); }
  ~Containers() override { eng::Engine::setInstance(nullptr); }

  std::shared_ptr<Probe> probe(game::Environment& env, const std::string& name) {
    return env.add(Element::make<Probe>(name, &trace));
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(Containers, CleanUpAndResetFollowCreationOrderAlongTheChain) {
  auto scene = game::Scene::create(&nav);
  auto& env = scene->env();
  auto a = probe(env, "A");
  auto r1 = env.beginRig();
  probe(env, "B");
  probe(env, "C");
  auto r2 = env.beginRig();
  probe(env, "D");

  // Scene: A, R1; R1: B, C, R2; R2: D.
  auto names = [&](const Element& c) {
    std::vector<std::string> out;
    for (auto& e : env.elementsOf(c)) out.push_back(e->kind());
    return out;
  };
  EXPECT_EQ(names(*scene), (std::vector<std::string>{"probe", "rig"}));
  EXPECT_EQ(names(*r1), (std::vector<std::string>{"probe", "probe", "rig"}));
  EXPECT_EQ(names(*r2), (std::vector<std::string>{"probe"}));

  scene->reset();
  EXPECT_EQ(trace, (std::vector<std::string>{"reset A", "reset B", "reset C", "reset D"}));
  trace.clear();
  r1->resetRig();
  EXPECT_EQ(trace, (std::vector<std::string>{"reset B", "reset C", "reset D"}));
  trace.clear();

  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  scene->cleanUp();
  game::log::setResLogsEnabled(false);
  EXPECT_EQ(trace, (std::vector<std::string>{"clean A", "clean B", "clean C", "clean D"}));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{
                             "res:\tcleanUp scene",
                             "res:\t\tcleanUp decorateAsElementContainer",
                             "res:\t\tcleanUp loadRig",
                             "res:\t\tcleanUp decorateAsElementContainer",
                             "res:\t\tcleanUp loadRig",
                             "res:\t\tcleanUp decorateAsElementContainer",
                         }));
  EXPECT_TRUE(scene->elements().empty());

  // A second clean-up only logs; reset after it reaches nothing.
  trace.clear();
  scene->cleanUp();
  scene->reset();
  EXPECT_TRUE(trace.empty());
}

TEST_F(Containers, ElementMadeAfterCleanUpIsCleanedAtOnce) {
  auto scene = game::Scene::create(&nav);
  scene->cleanUp();
  eng::LogCapture log;
  probe(scene->env(), "late");
  EXPECT_EQ(trace, (std::vector<std::string>{"clean late"}));
  EXPECT_TRUE(log.contains("WARNING"));
}

TEST_F(Containers, LiveElementsGoAwayWithTheirScene) {
  const auto before = Element::liveTotal();
  for (int i = 0; i < 3; ++i) {
    auto scene = nav.loadScene("scene-test-empty");
    probe(scene->env(), "x");
    scene->env().beginRig();
    probe(scene->env(), "y");
    nav.pushScene(scene);
    nav.popScene();
  }
  EXPECT_EQ(Element::liveTotal(), before);
}

// A released element leaves its container and the walks; a reset that releases entries before its
// own place (a rebuild dropping what it replaced) still reaches every later element once, and the
// lists of the containers after it keep their elements.
TEST_F(Containers, AReleasedElementLeavesItsContainerAndTheWalks) {
  auto scene = game::Scene::create(&nav);
  auto& env = scene->env();
  std::weak_ptr<Probe> old = probe(env, "old");
  auto rebuilt = env.add(Element::make<Element>("probe"));
  rebuilt->resetRig = [&env, old, this] {
    trace.push_back("reset rebuilt");
    if (auto o = old.lock()) env.release(*o);
  };
  probe(env, "B");
  auto rig = env.beginRig();
  probe(env, "C");
  scene->reset();
  EXPECT_EQ(trace, (std::vector<std::string>{"reset old", "reset rebuilt", "reset B", "reset C"}));
  EXPECT_TRUE(old.expired());  // the container held the last reference
  EXPECT_EQ(env.elementsOf(*scene).size(), 3u);
  ASSERT_EQ(env.elementsOf(*rig).size(), 1u);
  trace.clear();
  scene->reset();
  EXPECT_EQ(trace, (std::vector<std::string>{"reset rebuilt", "reset B", "reset C"}));
  trace.clear();
  env.release(*rig);  // a container never leaves
  scene->cleanUp();
  EXPECT_EQ(trace, (std::vector<std::string>{"clean B", "clean C"}));
}

TEST_F(Containers, PushLayerOfNothingRaises) {
  auto scene = game::Scene::create(&nav);
  eng::LogCapture log;
  EXPECT_THROW(scene->pushLayer(nullptr), game::ScriptError);
  EXPECT_TRUE(log.contains("error: expected layer but got \"nil\" instead"));
}

struct WaitCase {
  const char* name;
  std::optional<int> wanted;
  std::vector<std::pair<int, int>> raises;  // (step, event) raised before that step
  int endsAtStep;                           // -1: still waiting after 10 steps
  std::optional<int> lastEvent;
};

TEST_F(Containers, WaitEventCases) {
  const std::vector<WaitCase> cases = {
      // The waiting thread first runs (and begins its wait) in step 1.
      {"raised before the wait: one frame", 1, {{0, 1}}, 2, 1},
      {"other event pending keeps waiting", 2, {{0, 1}}, -1, 1},
      {"other pending, then the wanted", 2, {{0, 1}, {3, 2}}, 3, 2},
      {"any event", std::nullopt, {{2, 1}}, 2, 1},
      {"two raises in one frame: the second", 2, {{2, 1}, {2, 2}}, 2, 2},
  };
  for (const auto& c : cases) {
    eng::Engine e;
    eng::Engine::setInstance(&e);
    auto scene = game::Scene::create(&nav);
    int ended = -1;
    int stepNo = 0;
    for (auto [at, ev] : c.raises)
      if (at == 0) scene->navEvent(ev);
    e.scheduler().start([](std::shared_ptr<game::Scene> s, std::optional<int> w, int* end, int* step) -> eng::Task<> {
      co_await s->waitEvent(w);
      *end = *step;
    }(scene, c.wanted, &ended, &stepNo));
    for (stepNo = 1; stepNo <= 10 && ended < 0; ++stepNo) {
      for (auto [at, ev] : c.raises)
        if (at == stepNo) scene->navEvent(ev);
      e.step();
    }
    EXPECT_EQ(ended, c.endsAtStep) << c.name;
    EXPECT_EQ(scene->lastEvent, c.lastEvent) << c.name;
    if (c.endsAtStep >= 0) {
      EXPECT_FALSE(scene->pendingEvent().has_value()) << c.name;
    }
    eng::Engine::setInstance(&engine);
  }
}

TEST_F(Containers, WaitOnACleanedSceneEnds) {
  auto scene = game::Scene::create(&nav);
  bool done = false;
  engine.scheduler().start([](std::shared_ptr<game::Scene> s, bool* d) -> eng::Task<> {
    co_await s->waitEvent(1);
    *d = true;
  }(scene, &done));
  steps(2);
  EXPECT_FALSE(done);
  scene->cleanUp();
  steps(1);
  EXPECT_TRUE(done);
}

struct Navigation : Containers {
  std::map<const game::Layer*, std::string> layerNames;
  std::shared_ptr<game::Layer> frame = Element::make<game::Layer>();

  Navigation() {
    layerNames[frame.get()] = "frame";
    nav.setFrameLayer(frame);
  }
  std::shared_ptr<game::Scene> scene(const std::string& name, int layers) {
    auto s = game::Scene::create(&nav);
    for (int i = 0; i < layers; ++i) {
      auto l = s->env().add(Element::make<game::Layer>());
      layerNames[l.get()] = name + std::to_string(i + 1);
      s->pushLayer(l);
    }
    s->onFocus = [this, name] { trace.push_back("focus " + name); };
    s->addCleanUpPart([this, name] { trace.push_back("clean " + name); });
    return s;
  }
  std::string passes() const {
    std::string out;
    for (auto& l : nav.renderPasses()) out += (out.empty() ? "" : " ") + layerNames.at(l.get());
    return out;
  }
};

TEST_F(Navigation, RenderPassesForScreensShopsAndPopups) {
  auto a = scene("A", 2);
  nav.gotoScene(a);
  EXPECT_EQ(passes(), "A1 A2 frame");

  auto shop = scene("B", 1);
  nav.pushScene(shop);
  EXPECT_EQ(passes(), "B1 frame");
  nav.popScene();
  EXPECT_EQ(passes(), "A1 A2 frame");

  auto p = scene("P", 1);
  nav.pushPopup(p);
  EXPECT_EQ(passes(), "A1 A2 frame P1");
  auto q = scene("Q", 1);
  nav.pushPopup(q);
  EXPECT_EQ(passes(), "A1 A2 frame P1 Q1");
  nav.popScene();
  EXPECT_EQ(passes(), "A1 A2 P1 frame");
  EXPECT_EQ(nav.currentScene(), p);
  EXPECT_EQ(trace, (std::vector<std::string>{"focus A", "focus B", "clean B", "focus A", "focus P", "focus Q",
                                             "clean Q", "focus P"}));

  // A new screen while popups are stacked: everything below is cleaned, bottom first.
  trace.clear();
  bool collected = false;
  nav.runGarbageCollector = [&] { collected = true; };
  nav.flashAnimTable["x"] = nullptr;
  auto c = scene("C", 1);
  nav.gotoScene(c);
  EXPECT_EQ(trace, (std::vector<std::string>{"clean A", "clean P", "focus C"}));
  EXPECT_TRUE(collected);
  EXPECT_TRUE(nav.flashAnimTable.empty());
  EXPECT_EQ(passes(), "C1 frame");

  // Popping the last scene leaves nothing current and nothing drawn.
  nav.popScene();
  EXPECT_EQ(nav.currentScene(), nullptr);
  EXPECT_EQ(passes(), "");
}

TEST_F(Navigation, NavGotoAndNavPushChangeTheStackThenYieldOnce) {
  auto a = scene("A", 1);
  auto b = scene("B", 1);
  int step = 0;
  engine.scheduler().start(
      [](std::shared_ptr<game::Scene> first, std::shared_ptr<game::Scene> second, int* at) -> eng::Task<> {
        co_await first->navGoto();
        *at = 1;
        co_await second->navPush();
        *at = 2;
      }(a, b, &step));
  engine.step();
  EXPECT_EQ(nav.currentScene(), a);
  EXPECT_EQ(step, 0);  // yielded after the change
  engine.step();
  EXPECT_EQ(step, 1);
  EXPECT_EQ(nav.currentScene(), b);
  EXPECT_EQ(nav.stack().size(), 2u);
  EXPECT_EQ(passes(), "B1 frame");
  engine.step();
  EXPECT_EQ(step, 2);
}

TEST_F(Navigation, CallsWithoutASceneDoNothing) {
  nav.gotoScene(nullptr);
  nav.pushScene(nullptr);
  nav.pushPopup(nullptr);
  nav.swapPopup(nullptr);
  EXPECT_TRUE(nav.stack().empty());
}

}  // namespace

// A scene with nothing in it, for the load/leave cycles.
static const bool registered = [] {
  game::Registry::instance().addScene<game::Scene>("scene-test-empty", [](game::Scene&, const game::Args&) {});
  return true;
}();

#include "code/context.hpp"
#include "lua/runtime.hpp"

namespace {

// Content functions run in the scene's environment share the names the scene's code assigns there,
// see the globals, and leave the globals alone; another scene does not see them.
TEST(SceneContent, NamesAssignedInTheSceneEnvironmentStayInTheScene) {
  eng::Engine engine;
  eng::Engine::setInstance(&engine);
  lua::Runtime lua;
  game::GameContext ctx;
  ctx.lua = &lua;
  game::GameContext::setCurrent(&ctx);
  lua.setGlobal("GLOBAL_CONSTANT", 7);
  game::Navigator nav;
  auto a = game::Scene::create(&nav);
  auto b = game::Scene::create(&nav);
  lua.runString("flagX = GLOBAL_CONSTANT * 2 seen = _M.flagX", "background script", a->env().contentEnvironment());
  EXPECT_EQ(a->env().contentName("flagX").asNumber(), 14);
  EXPECT_EQ(a->env().contentName("seen").asNumber(), 14);
  a->env().setContentName("dialogOn", true);
  EXPECT_TRUE(lua.runString("return dialogOn", "rig", a->env().contentEnvironment())[0].truthy());
  EXPECT_TRUE(b->env().contentName("flagX").isNil());
  EXPECT_TRUE(lua.global("flagX").isNil());
  a->cleanUp();
  b->cleanUp();
  game::GameContext::setCurrent(nullptr);
  eng::Engine::setInstance(nullptr);
}

// Names the rigs of one scene share are typed fields of the scene's class; those exposed by name are
// the same value for a content script of the scene and for its C++ rigs.
struct FlagScene : game::Scene {
  std::optional<double> flagX;
  std::optional<bool> dialogOn;
};

TEST(SceneContent, AnExposedFieldIsOneValueForRigsAndScripts) {
  eng::Engine engine;
  eng::Engine::setInstance(&engine);
  lua::Runtime lua;
  game::GameContext ctx;
  ctx.lua = &lua;
  game::GameContext::setCurrent(&ctx);
  lua.setGlobal("GLOBAL_CONSTANT", 7);
  game::Navigator nav;
  auto a = game::Scene::create<FlagScene>(&nav);
  auto other = game::Scene::create<FlagScene>(&nav);
  auto env = a->env().contentEnvironment();
  lua.runString("flagX = 99 local_name = 1", "early script", env);
  a->exposeName("flagX", &FlagScene::flagX);
  a->exposeName("dialogOn", &FlagScene::dialogOn);

  // Exposing makes the field the one value: an earlier assignment in the environment is gone.
  EXPECT_FALSE(a->flagX);
  EXPECT_TRUE(lua.runString("return flagX", "script", env)[0].isNil());
  a->flagX = 14;
  EXPECT_EQ(lua.runString("return flagX + GLOBAL_CONSTANT", "script", env)[0].asNumber(), 21);
  lua.runString("flagX = flagX * 2 dialogOn = true", "script", env);
  EXPECT_EQ(a->flagX, 28);
  EXPECT_EQ(a->dialogOn, true);
  EXPECT_EQ(a->env().contentName("flagX").asNumber(), 28);
  a->env().setContentName("flagX", lua::Value());
  EXPECT_FALSE(a->flagX);
  // Other names behave as before, and another scene keeps its own values.
  EXPECT_EQ(lua.runString("return local_name", "script", env)[0].asNumber(), 1);
  EXPECT_FALSE(other->flagX);
  EXPECT_TRUE(lua.global("flagX").isNil());
  // A wrong type from a script is an error at the script.
  EXPECT_THROW(lua.runString("flagX = {}", "script", env), lua::Error);

  a->cleanUp();
  other->cleanUp();
  game::GameContext::setCurrent(nullptr);
  eng::Engine::setInstance(nullptr);
}

}  // namespace
