// The level's score and coin counters on a real layer: their formats, the score's reset that keeps
// the old number on screen, the coin counter following the saved total when overridden, and the gem
// record read live.
#include "rigs/gameplay/hud_counters.hpp"

#include <gtest/gtest.h>

#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "support/res_fixture.hpp"

namespace {

// Each test builds a counter on one layer, drives it through its own methods and reads the drawn
// number back from `text` and, in places, `shadow`. The fixture owns the game state store and
// hangs it on the shell context, so a test can write the saved coins directly and see whether the
// counter follows. A score change is read back at once, while a coin change needs frames stepped
// first unless a mode switch redraws it.
struct HudCounters : restest::ResFixture {
  restest::InRoot root;
  game::GameStateStore store;
  std::shared_ptr<game::Layer> layer;
  HudCounters() {
    ctx.screen.logical.uiScaleX = ctx.screen.logical.uiScaleY = 1;
    game::registerFontsAndSpriteDecks();
    store.gamestate.emplace();
    ctx.state = &store;
    layer = game::makeLayer(env());
  }
};

TEST_F(HudCounters, ScoreShowsFiveDigitsAndItsResetLeavesTheOldNumber) {
  auto c = game::loadScoreCounter(env(), {layer, 256});
  EXPECT_EQ(c->text->text(), "00000");
  EXPECT_DOUBLE_EQ(c->getLoc().y, 256);
  c->addScore(42);
  EXPECT_EQ(c->text->text(), "00042");
  EXPECT_EQ(c->shadow->text(), "00042");
  // 42 + 123414 = 123456 has six digits, so five is a minimum width: a longer number is neither
  // cut nor capped.
  c->addScore(123414);
  EXPECT_EQ(c->text->text(), "123456");
  EXPECT_EQ(c->getScore(), 123456);
  c->resetScore();
  EXPECT_EQ(c->getScore(), 0);
  EXPECT_EQ(c->text->text(), "123456");
  c->setScoreText(0);
  EXPECT_EQ(c->text->text(), "00000");
  EXPECT_EQ(c->getScore(), 0);
  c->addScore(7);
  EXPECT_EQ(c->text->text(), "00007");
}

TEST_F(HudCounters, CoinsShowPlayCoinsOrFollowTheSavedTotal) {
  auto c = game::loadCoinCounter(env(), {layer, 380, 288});
  EXPECT_EQ(c->text->text(), "0000");
  EXPECT_DOUBLE_EQ(c->getLoc().x, 380);
  c->addGameplayCoins(35);
  steps(2);
  EXPECT_EQ(c->text->text(), "0035");  // redrawn the frame after its number changed
  store.gamestate->coins = 12345;
  c->overrideDisplay();
  EXPECT_EQ(c->text->text(), "12345");  // redrawn at the mode's entry
  // A plain write to the saved total, with no call to the counter: while overridden it must notice
  // the change by itself within two frames.
  store.gamestate->coins = 12;
  steps(2);
  EXPECT_EQ(c->text->text(), "0012");
  EXPECT_EQ(c->shadow->text(), "0012");
  c->addGameplayCoins(5);  // play coins count on, unseen while overridden
  steps(2);
  EXPECT_EQ(c->text->text(), "0012");
  // The 5 coins added while overridden join the earlier 35, and leaving the override redraws at
  // once, without a frame in between.
  c->gameplay();
  EXPECT_EQ(c->text->text(), "0040");
  EXPECT_EQ(c->getGameplayCoins(), 40);
}

TEST_F(HudCounters, GemRecordIsLiveAndUnknownKindsCountNothing) {
  auto c = game::loadCoinCounter(env(), {layer, 0, 0});
  // The reference is taken before any gem is added, so the counts read through it below would stay
  // 0 if this were a copy.
  game::GemCounts& gems = c->getGameplayGems();
  c->addGameplayGem("small", 2);
  c->addGameplayGem("jumbo", 1);
  c->addGameplayGem("huge", 9);
  EXPECT_EQ(gems.small, 2);
  EXPECT_EQ(gems.med, 0);
  EXPECT_EQ(gems.large, 0);
  EXPECT_EQ(gems.jumbo, 1);
}

TEST_F(HudCounters, RegistryRigsReturnTheirCounters) {
  const lua::Value l = game::layerHandle(layer);
  auto score = game::Registry::instance().findRig("gameplay-hud-score");
  auto coins = game::Registry::instance().findRig("gameplay-hud-coins");
  ASSERT_TRUE(score && coins);
  auto s = game::scoreCounterOf(game::loadRig(env(), "gameplay-hud-score", {l, -64, 256}).at(0));
  auto c = game::coinCounterOf(game::loadRig(env(), "gameplay-hud-coins", {l, 380, 288}).at(0));
  ASSERT_TRUE(s && c);
  EXPECT_DOUBLE_EQ(s->getLoc().y, 256);
  EXPECT_DOUBLE_EQ(c->getLoc().y, 288);
}

}  // namespace
