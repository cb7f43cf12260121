// Content functions run in a scene's environment make and drive elements through the bound
// factories: a background-style script, the real worlds' tile loops, loadRig from set-up code, and
// the errors a bad call gives.
#include "code/content/content_factories.hpp"

#include <gtest/gtest.h>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/start/dev_switches.hpp"
#include "shell/worlds/world_definition.hpp"

namespace {

using lua::Value;

// Fixture for scripts that run in a live scene. ctx holds plain pointers to the members above it,
// and the engine and context are installed as current for the whole process, so a test must not
// replace them without putting them back.
struct Content : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  lua::Runtime rt;
  game::GameContext ctx;
  game::Navigator nav;
  std::shared_ptr<game::Scene> scene;

  Content() {
    eng::Engine::setInstance(&engine);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.lua = &rt;
    game::GameContext::setCurrent(&ctx);
    // World files read node states and types as globals, so the constants have to be in the
    // runtime before a test reads one.
    game::installGameConstants(rt);
    scene = game::Scene::create(&nav);
  }
  ~Content() override {
    // The destructor body runs before the members are destroyed, so the scene is cleaned up while
    // the engine, runtime and context it works with still exist and are still current.
    scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
  game::Environment& env() { return scene->env(); }
  // The args reach the chunk as `...`, and name is what its error messages start with. A name the
  // chunk assigns without `local` stays in the scene's environment, where a later run can read it.
  std::vector<Value> run(const std::string& text, const std::string& name, const std::vector<Value>& args = {}) {
    return rt.runString(text, name, env().contentEnvironment(), args);
  }
  void seconds(double s) {
    // One second is 60 steps. Adding 0.5 rounds to the nearest step: 3.05 - 2.45 comes out just
    // under 0.6 in floating point and would otherwise give 35 steps instead of 36.
    for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) engine.step();
  }
};

// Decorates like the city background: a light on the sky layer, additive, scaled, with a seek;
// the results go back to the scene.
constexpr const char* kBackground = R"(
local layers, remapper, deck = ...
local light = makeSprite()
light:setDeck(deck)
light:setIndex(3)
light:setLoc(-300, 300)
light:setLayer(layers[2])
light:setScl(1, 2)
light:setBlendMode(BLEND_ADD)
light:setPriority(100)
seek = light:seekLoc(100, 300, 1, EASE_LINEAR)
return nil, nil, newColor(11 / 255, 20 / 255, 82 / 255, 1), { light }
)";

TEST_F(Content, BackgroundScriptMakesSpritesInTheScene) {
  auto back = game::makeLayer(env());
  auto sky = game::makeLayer(env());
  auto deck = std::make_shared<eng::QuadListDeck>();
  auto layers = lua::Table::make();
  // Lua counts from 1, so the script's layers[2] is sky, the second entry here.
  layers->array = {Value(game::contentHandle(back)), Value(game::contentHandle(sky))};
  const auto results =
      run(kBackground, "game-backgrounds/city.lua",
          {Value(layers), Value(), Value(game::contentHandle(std::static_pointer_cast<eng::Deck>(deck)))});

  ASSERT_EQ(results.size(), 4u);
  auto clear = results[2].asHandle().as<eng::ColorNode>(game::content::kColor);
  ASSERT_TRUE(clear);
  EXPECT_FLOAT_EQ(clear->value().b, 82.f / 255);
  const Value& spotlight = results[3].at(1);
  auto light = spotlight.asHandle().as<game::Sprite>(game::content::kSprite);
  ASSERT_TRUE(light);
  EXPECT_EQ(light->deck(), deck);
  EXPECT_EQ(light->index(), 3u);
  EXPECT_EQ(light->priority(), 100);
  EXPECT_EQ(light->blendMode(), eng::BlendMode::Add);
  EXPECT_DOUBLE_EQ(light->getScl().y, 2);
  EXPECT_TRUE(sky->contains(light.get()));
  EXPECT_FALSE(back->contains(light.get()));

  // The sprite is the scene's element, after the two layers.
  const auto elements = env().elementsOf(*scene);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[2].get(), static_cast<game::Element*>(light.get()));

  // The seek runs on the engine's clock and ends at its goal.
  seconds(0.5);
  // Halfway through a linear second the sprite has covered 200 of the 400 units from -300 to 100,
  // which gives -100. It moves about 6.7 units a step, so the tolerance allows for roughly two
  // steps.
  EXPECT_NEAR(light->getLoc().x, -100, 15);
  // The script assigned `seek` without `local`, so this second chunk finds it in the same scene
  // environment.
  EXPECT_TRUE(run("return seek:isBusy()", "check.lua")[0].truthy());
  seconds(0.6);
  EXPECT_DOUBLE_EQ(light->getLoc().x, 100);
  EXPECT_FALSE(run("return seek:isBusy()", "check.lua")[0].truthy());

  // The test still holds the sprite and the layer, so both can be queried after the clean-up. The
  // fixture's destructor cleans the scene a second time, which must stay harmless.
  scene->cleanUp();
  EXPECT_FALSE(sky->contains(light.get()));
}

// The shipped worlds' tile loops, on a remapper of 256 slots: slot values over time, looping, and
// stopped with the scene.
TEST_F(Content, WorldTileLoopsDriveRemapperSlots) {
  struct Sample {
    double at;  // seconds after the loop started
    unsigned slot, tile;
  };
  struct Case {
    const char* world;
    std::vector<Sample> samples;
  };
  // A slot that shows its own number is unchanged. In the cave, slot 172 shows tile 84 at 2.15 s
  // and must show it again 3.5 s later, one round of the loop on.
  const Case cases[] = {
      {"cave",
       {{1.0, 172, 172},
        {1.0, 173, 173},
        {2.15, 172, 84},
        {2.45, 173, 102},
        {3.05, 172, 105},
        {3.35, 172, 172},
        {3.5 + 2.15, 172, 84},
        {3.5 + 2.15, 173, 85}}},
      {"city", {{1.0, 68, 68}, {3.0, 68, 110}, {4.5, 68, 94}, {5.5, 68, 68}, {0.9, 126, 124}, {1.3, 126, 126}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    auto s = game::Scene::create(&nav);
    const auto w = game::worlds::readWorldDefinition(rt, std::string("game-worlds/") + c.world + ".lua", {},
                                                     {PELLOQUIN_SOURCE_DIR});
    auto remapper = game::makeDeckRemapper(s->env());
    remapper->reserve(256);
    // Running the function in the environment of s ties its loops to that scene, which is why
    // cleaning s up below has to stop them.
    game::worlds::runInitTileAnimation(w, s->env().contentEnvironment(), Value(game::contentHandle(remapper)));
    std::vector<Sample> samples = c.samples;
    // The engine only steps forward, so samples must be in time order; the city's list has 0.9
    // after 5.5. Samples at the same time follow each other with zero steps between them.
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.at < b.at; });
    double now = 0;
    for (const Sample& x : samples) {
      seconds(x.at - now);
      now = x.at;
      EXPECT_EQ(remapper->remap(x.slot), x.tile) << "slot " << x.slot << " at " << x.at << " s";
    }
    s->cleanUp();
    const unsigned held = remapper->remap(samples.back().slot);
    seconds(2);
    EXPECT_EQ(remapper->remap(samples.back().slot), held);  // the loops stopped with the scene
  }
}

TEST_F(Content, LoadRigPassesArgumentsAndReturnsTheRigsResults) {
  // The registered factory outlives this test body, so it writes to a static rather than to a
  // captured local that would be gone.
  static std::vector<Value> seen;
  // A static initialiser runs once per process, so repeating the test does not register the same
  // rig name twice.
  static const bool registered = [] {
    game::Registry::instance().addRig("content-test-rig", [](game::Environment& e, const game::Args& a) {
      seen = a;
      return game::Results{Value(game::contentHandle(game::makeSprite(e))), Value("second")};
    });
    return true;
  }();
  ASSERT_TRUE(registered);
  auto layer = game::makeLayer(env());
  // In the middle of an argument list `...` yields just its first value, so the rig receives
  // exactly three arguments.
  const auto r = run("local a, b = loadRig('content-test-rig', ..., 150, 'forest') return a, b", "game-worlds/test.lua",
                     {Value(game::contentHandle(layer))});
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].asHandle().as<game::Layer>(game::content::kLayer), layer);
  EXPECT_EQ(seen[1].asNumber(), 150);
  EXPECT_EQ(seen[2].asString(), "forest");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].asString(), "second");
  // The rig is the scene's element and holds the sprite it made.
  auto rig = env().currentContainer();
  ASSERT_NE(rig.get(), static_cast<game::Element*>(scene.get()));
  const auto inRig = env().elementsOf(*rig);
  ASSERT_EQ(inRig.size(), 1u);
  EXPECT_EQ(inRig[0].get(),
            static_cast<game::Element*>(r[0].asHandle().as<game::Sprite>(game::content::kSprite).get()));
}

TEST_F(Content, BadCallsNameTheScriptAndWhatWasWrong) {
  auto remapper = game::makeDeckRemapper(env());
  remapper->reserve(256);
  // A method call passes the object as argument 1, so the wrong first value given to setLoc is
  // reported as #2. Slot 300 lies outside the 256 reserved above.
  const std::pair<const char*, const char*> cases[] = {
      {"makeSprite():setLoc('left', 2)", "bad argument #2 to 'setLoc' (number expected, got string)"},
      {"makeSprite():setLayer(makeSprite())", "bad argument #2 to 'setLayer' (Layer expected"},
      {"makeSprite():wobble()", "wobble"},
      {"makeAnim():addLink(makeAnimCurve(), ..., 300)", "remapper slot"},
      {"makeAnimCurve():addKey(0, 1, 99)", "ease"},
  };
  for (auto [code, what] : cases) {
    SCOPED_TRACE(code);
    try {
      run(code, "game-backgrounds/bad.lua", {Value(game::contentHandle(remapper))});
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const lua::Error& e) {
      const std::string m = e.what();
      EXPECT_NE(m.find("game-backgrounds/bad.lua:1:"), std::string::npos) << m;
      EXPECT_NE(m.find(what), std::string::npos) << m;
    }
  }
}

}  // namespace
