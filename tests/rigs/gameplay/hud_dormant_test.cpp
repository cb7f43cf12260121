// The two dormant HUD parts, which no scene loads: the inventory bar (counts from the game state's
// `items`, using and giving back an item, the extra shot, the slides and the bounce of a count that
// grew) and the lives row.
#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/hud_inventory.hpp"
#include "rigs/gameplay/hud_lives.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "support/temp_dir.hpp"

namespace {

using Bar = game::InventoryBar;

// The fixture sets up a wolf, a cannon and a game state whose `items` table the tests fill, and
// each bar test builds a bar over them. Touches go straight to the bar's hit handler at an icon's
// position, and the results are read from the saved counts, the wolf, the cannon and the sprites.
// The slides and the bounce are checked by running a set number of frames between calls. The lives
// row needs none of the saved items and is driven by one refresh.
struct DormantHud : testing_level::RigPhysics {
  game::GameStateStore store;
  testsupport::TempDir tmp{"inventory"};
  std::shared_ptr<game::Wolf> wolf;
  std::shared_ptr<game::GameplayCannon> cannon;
  DormantHud() {
    engine.clock().setMode(eng::StepMode::Fixed60);
    store.gamestate.emplace();
    // Using an item writes the save, so the folder points at a temporary directory, where a test
    // then looks for `game-state.lua`.
    store.services.saveFolder = [this] { return std::optional<std::string>(tmp.path()); };
    ctx.state = &store;
    wolf = game::loadWolf(env(), {layer, nullptr, world});
    game::CannonDef d;
    d.layer = layer;
    d.barrel = {"gameplay", SD_GAMEPLAY_CANNON_BARREL};
    cannon = game::loadGameplayCannon(env(), d);
  }
  void items(std::initializer_list<std::pair<const char*, int>> counts) {
    auto t = lua::Table::make();
    for (auto [k, n] : counts) t->set(std::string(k), lua::Value(n));
    // The whole extra table is replaced, so counts from an earlier call do not carry over: an item
    // left out of the new list has no entry at all.
    store.gamestate->extra = lua::Table::make();
    store.gamestate->extra->set(std::string("items"), lua::Value(t));
  }
  int saved(const char* item) {
    const auto& v = store.gamestate->extra->get("items").field(item);
    // -1 marks a missing entry, which keeps it apart from an item that was used down to 0.
    return v.isNumber() ? static_cast<int>(v.asNumber()) : -1;
  }
  void touchIcon(Bar& b, int slot) {
    // The icon's world position is used, so the touch lands on the slot wherever the bar currently
    // stands.
    const auto p = b.icons[static_cast<std::size_t>(slot)]->getWorldLoc();
    b.iconInside(p.x, p.y);
  }
  // Relies on the digit sprites having consecutive indices, so n must be from 0 to 9.
  unsigned digit(int n) { return static_cast<unsigned>(SD_GAMEPLAY_SCORE_DIGIT_SMALL_0 + n); }
};

TEST_F(DormantHud, TheBarShowsTheSavedCountsAndAnEmptySlotDoesNothing) {
  items({{"caffeine", 3}, {"flame", 12}, {"bowling", 4}});
  const auto r = game::loadRig(env(), "gameplay-hud-inventory", {game::layerHandle(layer), 100, 50});
  ASSERT_EQ(r.size(), 2u);
  auto b = game::inventoryBarOf(r[0]);
  ASSERT_TRUE(b);
  EXPECT_DOUBLE_EQ(b->getLoc().x, 100);
  EXPECT_DOUBLE_EQ(b->bar->getScl().x, 21);
  EXPECT_TRUE(b->isHidden());
  EXPECT_EQ(b->phase, Bar::Phase::None);  // not started
  EXPECT_EQ(b->digits[0]->index(), digit(3));
  EXPECT_EQ(b->digits[1]->index(), digit(0));  // no "float" entry
  EXPECT_EQ(b->digits[2]->index(), digit(9));  // capped
  EXPECT_EQ(b->digits[4]->index(), 0u);        // no icon, no digit
  // The bar's content is placed relative to its centre: the icon is at -184 and its digit at -160,
  // 24 to the right.
  EXPECT_DOUBLE_EQ(b->icons[1]->getLoc().x, 72 - 256);
  EXPECT_DOUBLE_EQ(b->digits[1]->getLoc().x, 72 - 232);
  // Touching a slot without an entry must not create one either: the saved value stays missing
  // instead of turning into 0 or -1 as a number.
  touchIcon(*b, 1);
  EXPECT_FALSE(b->pickedMode);
  EXPECT_EQ(saved("float"), -1);
  // Without any items table every count is 0.
  store.gamestate->extra.reset();
  EXPECT_EQ(b->count(0), 0);
}

TEST_F(DormantHud, APowerIsUsedIntoTheWolfAndTheSameIconGivesItBack) {
  items({{"flame", 2}, {"caffeine", 1}});
  auto b = game::loadInventoryBar(env(), {layer, 0, 0, wolf});
  // Entering the cannon takes effect over the next frames, so the state is asserted before the
  // icon is touched.
  wolf->gotoInCannonState(cannon);
  frames(2);
  ASSERT_TRUE(wolf->isInCannon());
  touchIcon(*b, 2);
  EXPECT_EQ(saved("flame"), 1);
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(tmp.path()) / "game-state.lua"));
  EXPECT_EQ(b->digits[2]->index(), digit(1));
  EXPECT_EQ(wolf->power, game::POWER_FLAME);
  EXPECT_EQ(wolf->powerIcon->index(), static_cast<unsigned>(SD_GAMEPLAY_POWERUP_FLAME));
  EXPECT_TRUE(b->pickedMode);
  EXPECT_EQ(b->icons[2]->color(), (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(b->icons[0]->color(), (eng::Color{0.5f, 0.5f, 0.5f, 1}));
  // In picked mode another icon does nothing; the picked one gives the item back.
  touchIcon(*b, 0);
  // The caffeine count of 1 would be 0 had the dimmed icon still spent its item.
  EXPECT_EQ(saved("caffeine"), 1);
  // The second touch undoes the first completely: the count goes from 1 back to 2, the wolf loses
  // its power and icon, and the other slots brighten again.
  touchIcon(*b, 2);
  EXPECT_EQ(saved("flame"), 2);
  EXPECT_EQ(wolf->power, 0);
  EXPECT_EQ(wolf->powerIcon->index(), 0u);
  EXPECT_FALSE(b->pickedMode);
  EXPECT_EQ(b->icons[0]->color(), (eng::Color{1, 1, 1, 1}));
}

TEST_F(DormantHud, TheCannonItemGivesTheCurrentCannonAShot) {
  items({{"cannon", 1}});
  auto b = game::loadInventoryBar(env(), {layer, 0, 0, wolf});
  cannon->setUses(2);
  b->setCurCannon(cannon);
  touchIcon(*b, 3);
  EXPECT_EQ(cannon->getRemaining(), 3);
  EXPECT_EQ(saved("cannon"), 0);
  // The shot is spent at once instead of being held as a pick, so touching the icon again cannot
  // return it. With the count now 0, the second touch leaves the cannon at 3.
  EXPECT_FALSE(b->pickedMode);
  touchIcon(*b, 3);  // none left
  EXPECT_EQ(cannon->getRemaining(), 3);
}

TEST_F(DormantHud, TheBarSlidesInAndOutAndACountThatGrewBounces) {
  items({{"float", 1}});
  auto b = game::loadInventoryBar(env(), {layer, -600, 0, wolf});
  b->toggle();
  frames(10);
  // Had this call counted, the bar would be on its way back to -600 instead of resting at -24
  // after 40 frames in all.
  b->toggle();  // ignored while it slides
  frames(30);
  EXPECT_FALSE(b->isHidden());
  EXPECT_NEAR(b->getLoc().x, -24, 1e-6);
  b->forceClose();
  frames(40);
  EXPECT_TRUE(b->isHidden());
  EXPECT_NEAR(b->getLoc().x, -600, 1e-6);

  // Both counts grow, float from 1 to 2 and caffeine from none to 1, so the check below can tell
  // which of two grown slots gets the bounce.
  items({{"float", 2}, {"caffeine", 1}});
  b->update();
  EXPECT_EQ(b->digits[1]->index(), digit(2));
  // Six frames catch the bounce while the icon is enlarged, and the 30 after them let it settle
  // back to scale 1.
  frames(6);
  EXPECT_GT(b->icons[1]->getScl().x, 1.2);  // the last slot that grew bounces
  EXPECT_DOUBLE_EQ(b->icons[0]->getScl().x, 1);
  frames(30);
  EXPECT_NEAR(b->icons[1]->getScl().x, 1, 1e-6);
  b->displayMode();
  EXPECT_DOUBLE_EQ(b->getLoc().y, 279);
  EXPECT_EQ(b->digits[0]->priority(), 107);
}

TEST_F(DormantHud, TheLivesRowCrossesTheLostHeads) {
  const auto r = game::loadRig(env(), "gameplay-hud-lives", {game::layerHandle(layer), 10, 20});
  auto row = game::livesRowOf(r.at(0));
  ASSERT_TRUE(row);
  ASSERT_EQ(row->heads.size(), 6u);
  EXPECT_DOUBLE_EQ(row->heads[2]->getWorldLoc().x, 10 + 128);
  for (const auto& h : row->heads) EXPECT_EQ(h->isVisible(), std::optional<bool>(false));
  // The first number is how many heads show and the second how many of those are left uncrossed:
  // with 3 and 1, head 0 is plain, heads 1 and 2 are crossed and the last three stay hidden.
  row->refresh(3, 1);
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(row->heads[static_cast<std::size_t>(i)]->isVisible(), std::optional<bool>(i < 3)) << i;
  EXPECT_EQ(row->heads[0]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD));
  EXPECT_EQ(row->heads[1]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD_X));
  EXPECT_EQ(row->heads[2]->index(), static_cast<unsigned>(SD_GAMEPLAY_WOLFHEAD_X));
}

}  // namespace
