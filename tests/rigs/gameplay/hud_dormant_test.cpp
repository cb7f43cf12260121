// The two dormant HUD parts, which no scene loads: the inventory bar (counts from the game state's
// `items`, using and giving back an item, the extra shot, the slides and the bounce of a count that
// grew) and the lives row.
#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/hud_lives.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "support/temp_dir.hpp"

namespace {

struct DormantHud : testing_level::RigPhysics {
  game::ShellContext shell;
  game::GameStateStore store;
  testsupport::TempDir tmp{"inventory"};
  std::shared_ptr<game::Wolf> wolf;
  std::shared_ptr<game::GameplayCannon> cannon;
  DormantHud() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    store.gamestate.emplace();
    store.services.saveFolder = [this] { return std::optional<std::string>(tmp.path()); };
    shell.state = &store;
    game::ShellContext::setCurrent(&shell);
    wolf = game::loadWolf(env(), {layer, nullptr, world});
    game::CannonDef d;
    d.layer = layer;
    d.barrel = {"gameplay", SD_GAMEPLAY_CANNON_BARREL};
    cannon = game::loadGameplayCannon(env(), d);
  }
  ~DormantHud() override { game::ShellContext::setCurrent(nullptr); }
  void items(std::initializer_list<std::pair<const char*, int>> counts) {
    auto t = lua::Table::make();
    for (auto [k, n] : counts) t->set(std::string(k), lua::Value(n));
    store.gamestate->extra = lua::Table::make();
    store.gamestate->extra->set(std::string("items"), lua::Value(t));
  }
  int saved(const char* item) {
    const auto& v = store.gamestate->extra->get("items").field(item);
    return v.isNumber() ? static_cast<int>(v.asNumber()) : -1;
  }
  unsigned digit(int n) { return static_cast<unsigned>(SD_GAMEPLAY_SCORE_DIGIT_SMALL_0 + n); }
};

TEST_F(DormantHud, TheLivesRowCrossesTheLostHeads) {
  const auto r = game::loadRig(env(), "gameplay-hud-lives", {game::layerHandle(layer), 10, 20});
  auto row = game::livesRowOf(r.at(0));
  ASSERT_TRUE(row);
  ASSERT_EQ(row->heads.size(), 6u);
  EXPECT_DOUBLE_EQ(row->heads[2]->getWorldLoc().x, 10 + 128);
  for (const auto& h : row->heads) EXPECT_EQ(h->isVisible(), std::optional<bool>(false));
  row->refresh(3, 1);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(row->heads[static_cast<std::size_t>(i)]->isVisible(), std::optional<bool>(i < 3)) << i;
  EXPECT_EQ(row->heads[0]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD));
  EXPECT_EQ(row->heads[1]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD_X));
  EXPECT_EQ(row->heads[2]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD_X));
}

}  // namespace
