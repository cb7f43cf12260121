// The twelve mansions' decoration scripts run in a real scene's content environment: the torches
// go into their layer, and the gradient is a repeating one-column grid of three pictures cut from
// the gradient texture, behind the windows, built on every device but left out of its layer on a
// low-end one.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants_lua.hpp"

namespace {

using lua::Value;

struct MansionScripts : ::testing::Test {
  eng::Engine engine;
  eng::ActionManager actions{engine};
  lua::Runtime rt;
  game::GameContext ctx;
  game::Navigator nav;
  std::shared_ptr<game::Scene> scene;

  MansionScripts() {
    eng::Engine::setInstance(&engine);
    ctx.engine = &engine;
    ctx.actions = &actions;
    ctx.lua = &rt;
    game::GameContext::setCurrent(&ctx);
    game::installGameConstants(rt);
  }
  ~MansionScripts() override {
    if (scene) scene->cleanUp();
    game::GameContext::setCurrent(nullptr);
    eng::Engine::setInstance(nullptr);
  }
};

struct Material {
  int rows;
  double gradientY;
};
const std::map<std::string, Material> kMaterials = {
    {"brick", {9, -1049.6}}, {"stick", {8, -768}}, {"straw", {8, -1203.2}}};

TEST_F(MansionScripts, TorchesBurnAndTheGradientHidesOnLowEndDevices) {
  const char* worlds[] = {"forest", "cave", "city", "moon"};
  for (const char* world : worlds)
    for (const auto& [mat, facts] : kMaterials)
      for (bool lowEnd : {false, true}) {
        std::string name = std::string(world) + "-mansion-" + mat;
        SCOPED_TRACE(name + (lowEnd ? " low end" : ""));
        if (scene) scene->cleanUp();
        scene = game::Scene::create(&nav);
        lua::TableRef defEnv = rt.newContentEnvironment();
        defEnv.set("LOW_END_DEVICE", Value(lowEnd));
        Value def = rt.runFile("game-levels/" + name + ".lua", defEnv)[0];

        std::vector<std::shared_ptr<game::Layer>> layers;
        auto list = lua::Table::make();
        for (int i = 0; i < 5; ++i) {
          layers.push_back(game::makeLayer(scene->env()));
          list->array.emplace_back(game::contentHandle(layers.back()));
        }
        lua::FunctionRef script = def.field("backgroundData").field("script").asFunction();
        script.setEnvironment(scene->env().contentEnvironment());
        EXPECT_TRUE(script.call({Value(list)}).empty());

        // The torches stand in their entry's layer: the stick and brick mansions' and the forest
        // and moon straw mansions' in entry 2, the cave and city straw mansions' in entry 3.
        const bool third = mat == "straw" && (std::string(world) == "cave" || std::string(world) == "city");
        EXPECT_GT(layers[third ? 2 : 1]->size(), 0u);
        EXPECT_EQ(layers[third ? 1 : 2]->size(), 0u);

        // The gradient: the last sprite the script made.
        std::shared_ptr<game::Sprite> gradient;
        std::function<void(const game::Element&)> find = [&](const game::Element& container) {
          for (const auto& e : scene->env().elementsOf(container)) {
            if (auto s = std::dynamic_pointer_cast<game::Sprite>(e); s && s->grid()) gradient = s;
            find(*e);
          }
        };
        find(*scene);
        ASSERT_TRUE(gradient);
        const auto& grid = *gradient->grid();
        EXPECT_EQ(grid.width(), 1);
        EXPECT_EQ(grid.height(), facts.rows);
        EXPECT_EQ(grid.cellWidth(), 256);
        EXPECT_EQ(grid.cellHeight(), 512);
        EXPECT_TRUE(grid.repeatsX());
        EXPECT_EQ(grid.cell(1, 1), 3u);
        EXPECT_EQ(grid.cell(1, 2), 3u);
        EXPECT_EQ(grid.cell(1, 3), 2u);
        for (int r = 4; r <= facts.rows; ++r) EXPECT_EQ(grid.cell(1, r), 1u);
        EXPECT_EQ(gradient->priority(), 10);
        EXPECT_DOUBLE_EQ(gradient->getLoc().y, facts.gradientY);
        EXPECT_EQ(layers[0]->contains(gradient.get()), !lowEnd);
        // Picture 2 is the whole image inset by 1/64, upright: its lower-left texture corner at
        // the image's bottom.
        auto deck = std::dynamic_pointer_cast<eng::QuadListDeck>(gradient->deck());
        ASSERT_TRUE(deck);
        ASSERT_EQ(deck->pictureCount(), 3u);
        eng::QuadListDeck::Quad uv, pos;
        ASSERT_TRUE(deck->pairCorners(2, 0, uv, pos));
        EXPECT_DOUBLE_EQ(uv[0].x, 0);
        EXPECT_DOUBLE_EQ(uv[0].y, 1 - 1.0 / 64);
        EXPECT_DOUBLE_EQ(uv[2].x, 1);
        EXPECT_DOUBLE_EQ(uv[2].y, 1.0 / 64);
        EXPECT_DOUBLE_EQ(pos[0].y, 0);
        EXPECT_DOUBLE_EQ(pos[2].y, 512);
      }
}

}  // namespace
