// The pickups on the real gameplay scene: the wolf collects a gem once (score, popup, tally), a
// restart stands it up again and the tally keeps counting; a brick passes through; a chest reads
// its contents in the table's order and spills them into the balance; the star ends the level with
// the secret event; the coin and the power-ups.
#include "rigs/gameplay/pickups.hpp"

#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/physics/level_rig_args.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"
#include "shell/game_state_store.hpp"
#include "shell/worlds/game_state_worlds.hpp"
#include "shell/worlds/world_definition.hpp"
#include "support/gameplay_fixture.hpp"

namespace {

struct Pickups : testsupport::GameplayFixture {
  Pickups() { load(); }

  // A point over the level's pig, clear of everything.
  eng::Vec2 above(double dy) {
    const auto at = std::dynamic_pointer_cast<game::PhysicsActor>(s->enemies.front())->location();
    return {at.x, at.y + dy};
  }
  game::CoinCounter& coins() { return *s->coinCounter; }
  // A rig of the level loaded at (x, y) of the world layer, as a tile would load it.
  template <class T>
  std::shared_ptr<T> spawn(const char* rig, double x, double y) {
    game::LevelRigArgs a;
    a.layer = s->worldLayer;
    a.world = s->world;
    a.x = x;
    a.y = y;
    a.wolf = s->wolf;
    a.coinCounter = s->coinCounter;
    auto r = game::loadRig(s->env(), rig, a.toArgs());
    return std::dynamic_pointer_cast<T>(game::levelObjectOf(r.front()));
  }
  // The wolf flung through (x, y): placed there awake and still, one step, then far away.
  void wolfThrough(eng::Vec2 at) {
    auto& body = *s->wolf->physics->body;
    body.setActive(true);
    body.setAwake(true);
    body.setLoc(at.x, at.y);
    body.setLinearVelocity(0, 0);
    step(2);
    body.setLoc(at.x + 5000, at.y + 5000);
    step(1);
  }
};

TEST_F(Pickups, TheWolfTakesAGemOnceAndARestartStandsItUpAgain) {
  ASSERT_TRUE(until(Play::InCannon));
  auto gem = spawn<game::Gem>("gameplay-gem-small", above(150).x, above(150).y);
  ASSERT_NE(gem, nullptr);
  EXPECT_EQ(gem->def->kind, "small");
  const auto at = gem->location();

  // A falling brick passes through: the sensor's mask lets only the wolf touch it.
  auto brick = spawn<game::PhysicsActor>("physics-brick", at.x, at.y + 80);
  step(60);
  EXPECT_FALSE(gem->isDestroyed());
  brick->resetRig = nullptr;  // gone for good, so the restart drops nothing on the pig
  brick->destroy();

  const int before = s->score;
  wolfThrough(at);
  wolfThrough(at);  // leaving and coming back takes nothing more
  EXPECT_TRUE(gem->isDestroyed());
  EXPECT_EQ(s->score - before, game::GEM_SMALL_SCORE);
  EXPECT_EQ(coins().gems.small, 1);
  for (const auto& o : s->world->trackedObjects()) EXPECT_NE(o.get(), static_cast<game::Element*>(gem.get()));

  s->restartLevel();
  step(2);
  EXPECT_FALSE(gem->isDestroyed());
  EXPECT_EQ(gem->location().x, at.x);
  ASSERT_TRUE(until(Play::InCannon));
  wolfThrough(at);
  EXPECT_EQ(s->score, game::GEM_SMALL_SCORE);
  EXPECT_EQ(coins().gems.small, 2);  // the tally outlives the restart
}

TEST_F(Pickups, AChestReadsItsContentsInTableOrder) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> props;
    std::vector<int> want;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{{"coin50", "2"}, {"anything", "1"}}, {game::BOOTY_ANYTHING_RANDOM, game::BOOTY_COIN_50, game::BOOTY_COIN_50}},
      {{{"coin10", "0"}, {"smallgem", "0"}}, {}},
      {{{"largegem", "1"}, {"anycoin", "1"}, {"medgem", "1"}},
       {game::BOOTY_GEM_MED, game::BOOTY_GEM_LARGE, game::BOOTY_COIN_RANDOM}},
      {{{"coin20", "-3"}, {"anygem", "x"}, {"anycoin", "nan"}}, {}},
      {{{"coin10", "1e300"}}, std::vector<int>(1000, game::BOOTY_COIN_10)},
  };
  for (const auto& c : cases) {
    auto t = lua::Table::make();
    for (auto [k, v] : c.props) t->set(std::string(k), lua::Value(std::string(v)));
    EXPECT_EQ(game::treasureContents(lua::Value(t)), c.want);
  }
  // An empty list keeps the single random piece.
  auto chest = spawn<game::TreasureChest>("gameplay-treasure", 0, 0);
  chest->setContents(lua::Value(lua::Table::make()));
  EXPECT_EQ(chest->contents, std::vector<int>{game::BOOTY_ANYTHING_RANDOM});
}

TEST_F(Pickups, AnOpenedChestSpillsItsCoinsIntoTheBalanceOnce) {
  ASSERT_TRUE(until(Play::InCannon));
  store.gamestate->coins = 10;
  auto chest = spawn<game::TreasureChest>("gameplay-treasure", above(200).x, above(200).y);
  auto props = lua::Table::make();
  props->set(std::string("coin50"), lua::Value(std::string("1")));
  props->set(std::string("coin10"), lua::Value(std::string("2")));
  chest->setContents(lua::Value(props));
  wolfThrough(chest->location());
  EXPECT_TRUE(chest->opened);
  EXPECT_EQ(chest->index(), static_cast<unsigned>(SD_GAMEPLAY2_CHEST_OPEN));
  // The pieces bounce on the floor and are taken at their third bounce.
  EXPECT_TRUE(stepUntil([&] { return store.gamestate->coins == 10 + 50 + 10 + 10; }, 1200)) << store.gamestate->coins;
  // A second touch, before and after a restart, opens nothing again.
  wolfThrough(chest->location());
  s->restartLevel();
  ASSERT_TRUE(until(Play::InCannon));
  wolfThrough(chest->location());
  step(600);
  EXPECT_EQ(store.gamestate->coins, 80);
}

TEST_F(Pickups, AKeyChestStopsTheWorldForItsRevealAndKeepsTheKey) {
  ASSERT_TRUE(until(Play::InCannon));
  auto chest = spawn<game::TreasureKeyChest>("gameplay-treasure-key", above(150).x, above(150).y);
  chest->setKeyIndex(7);
  EXPECT_FALSE(chest->opened);
  wolfThrough(chest->location());
  EXPECT_TRUE(chest->opened);
  step(30);
  EXPECT_TRUE(s->world->isPaused);
  EXPECT_EQ(store.gamestate->keys, 0);
  // About 2.5 s in all, then the world runs again and the key is the player's.
  EXPECT_TRUE(stepUntil([&] { return !s->world->isPaused; }, 200));
  EXPECT_EQ(store.gamestate->keys, 1);
  EXPECT_EQ(store.gamestate->acquiredKeys, std::set<int>{7});
  // Found keys, and key 0, show open and reveal nothing.
  for (int id : {7, 0}) {
    auto other = spawn<game::TreasureKeyChest>("gameplay-treasure-key", above(300).x, above(300).y);
    other->setKeyIndex(id);
    EXPECT_TRUE(other->opened);
    EXPECT_EQ(other->index(), static_cast<unsigned>(SD_GAMEPLAY2_KEYCHEST_OPEN));
    wolfThrough(other->location());
    step(10);
    EXPECT_FALSE(s->world->isPaused);
  }
  EXPECT_EQ(store.gamestate->keys, 1);
}

TEST_F(Pickups, TheStarEndsTheLevelWithTheSecretEvent) {
  ASSERT_TRUE(until(Play::InCannon));
  auto star = spawn<game::SecretStar>("gameplay-secret", above(150).x, above(150).y);
  EXPECT_TRUE(star->isSecret());
  wolfThrough(star->location());
  EXPECT_TRUE(star->isDestroyed());
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_SECRET);
  EXPECT_EQ(s->livingEnemies, 1);  // with a pig alive and the shot unused
}

TEST_F(Pickups, TheCoinCountsOneAndThePowerUpsGiveTheirPowers) {
  ASSERT_TRUE(until(Play::InCannon));
  auto coin = spawn<game::CoinPickup>("gameplay-coin", above(150).x, above(150).y);
  const double balance = store.gamestate->coins;
  wolfThrough(coin->location());
  EXPECT_EQ(coins().getGameplayCoins(), 1);
  EXPECT_EQ(store.gamestate->coins, balance);  // the balance waits for the win

  auto flame = spawn<game::PowerPickup>("gameplay-powerup-flame", above(250).x, above(250).y);
  s->wolf->power = 0;
  wolfThrough(flame->location());
  EXPECT_EQ(s->wolf->power, game::POWER_FLAME);
  s->wolf->power = 0;
  wolfThrough(flame->location());
  EXPECT_EQ(s->wolf->power, 0);  // spent: once only, and it stays where it was
  EXPECT_FALSE(flame->isDestroyed());
  EXPECT_EQ(flame->index(), 182u);

  auto wings = spawn<game::PowerPickup>("gameplay-powerup-wings", above(350).x, above(350).y);
  wolfThrough(wings->location());
  EXPECT_EQ(s->wolf->power, game::POWER_FLOAT);
  EXPECT_TRUE(wings->isDestroyed());
  auto bowling = spawn<game::PowerPickup>("gameplay-powerup-bowling", above(450).x, above(450).y);
  wolfThrough(bowling->location());
  EXPECT_EQ(s->wolf->power, game::POWER_FLOAT);
  EXPECT_TRUE(bowling->isDestroyed());
}

}  // namespace

namespace {

// Forest node 10 on easy: its level's star ends the level with the secret event and no breakdown,
// and the node's secret exit, run as the scene loop runs it, leaves the saved nodes as they were.
struct ForestSecret : testsupport::GameplayFixture {};

TEST_F(ForestSecret, TheStarOfForestTenEasyTakesTheSecretExit) {
  game::worlds::WorldBindings b;
  b.setAnyNodeGameState = game::worlds::nodeStateSetter(store);
  store.services.worldDefinitions = game::worlds::worldFileSource(lua, b, {PELLOQUIN_SOURCE_DIR});
  game::InitGamestate(store, false);
  const auto forest = game::worlds::readWorldDefinition(lua, "game-worlds/forest.lua", b, {PELLOQUIN_SOURCE_DIR});
  const auto& level = std::get<game::worlds::LevelSet>(*forest.node(10)->level).easy;
  load(level.c_str(), "easy", "A Pig Day Out");
  ASSERT_TRUE(until(Play::InCannon, 3000));
  std::shared_ptr<game::SecretStar> star;
  for (const auto& o : s->objects)
    if (auto t = std::dynamic_pointer_cast<game::SecretStar>(o)) star = t;
  ASSERT_NE(star, nullptr) << level << " has no star";
  auto& body = *s->wolf->physics->body;
  body.setActive(true);
  body.setAwake(true);
  body.setLoc(star->location().x, star->location().y);
  step(2);
  EXPECT_EQ(s->lastEvent, game::GameplayScene::EVENT_SECRET);
  EXPECT_EQ(s->successPopup->phase, game::SuccessPopup::Phase::None);

  const auto before = store.gamestate->worlds.at("forest").nodes.size();
  eng::LogCapture log;
  EXPECT_TRUE(forest.node(10)->onSecret.run("easy"));
  EXPECT_TRUE(log.contains("warning"));  // node 19 is no forest node: nothing opens
  EXPECT_EQ(store.gamestate->worlds.at("forest").nodes.size(), before);
}

}  // namespace
