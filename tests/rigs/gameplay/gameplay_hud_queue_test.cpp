// The power-up queue on the real gameplay scene of a fixture level whose list is fire twice, an
// unknown name and a rocket: the row it builds, loading by a tap, giving back by a tap on the power
// icon or on another icon, the use at the shot, the grey row in flight, and what addItem takes.
#include "rigs/gameplay/gameplay_hud_queue.hpp"

#include <gtest/gtest.h>

#include "code/kinds/sprite.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/physics/level_rig_args.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "support/play_scene.hpp"

namespace {

using Play = game::PlayMachine::Play;

struct QueueScene : testsupport::PlayScene {
  std::vector<std::pair<std::string, int>> events;
  QueueScene() : PlayScene("tests/fixtures/levels/power-level.lua") {
    s->wolf->services.logEvent = [this](const std::string& n, const eng::Json& d) {
      events.emplace_back(n, d.at("power").get<int>());
    };
  }
  game::PowerUpQueue& q() { return *s->queue; }
  // In the cannon with the queue on and its pulse over.
  void ready() {
    ASSERT_TRUE(until(Play::InCannon));
    for (int i = 0; i < 900 && (q().isDisabled() || q().isPulsing()); ++i) frames(1);
    ASSERT_FALSE(q().isDisabled());
  }
  void tapAt(eng::Vec2 w) {
    touch.queueTouch({eng::TouchEvent::Kind::Down, 1, w.x, w.y, 1});
    frames(2);
    touch.queueTouch({eng::TouchEvent::Kind::Up, 1, w.x, w.y, 1});
    frames(40);  // the icon's flight and the row's slide
  }
  void tapItem(int k) {
    auto at = q().tapPoint(k);
    ASSERT_TRUE(at.has_value()) << "item " << k;
    tapAt(*at);
  }
  void tapPowerIcon() { tapAt(s->wolf->powerIcon->getLoc()); }
  // The item each slot holds, and the x of each waiting icon.
  std::vector<int> row() {
    std::vector<int> out;
    for (const auto& slot : q().slots()) out.push_back(slot.item);
    return out;
  }
  double iconX(int k) { return q().items()[static_cast<std::size_t>(k)].icon->getLoc().x; }
};

TEST_F(QueueScene, BuildsOneIconPerKnownEntryAtTheNextPlaces) {
  ASSERT_EQ(q().items().size(), 3u);
  EXPECT_EQ(q().items()[0].name, "fire");
  EXPECT_EQ(q().items()[1].name, "fire");
  EXPECT_EQ(q().items()[2].name, "rocket");
  EXPECT_EQ(q().items()[2].icon->index(), static_cast<unsigned>(SD_GAMEPLAY_POWERUP_ROCKET));
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(iconX(k), 72.0 * k, 1e-6);
  EXPECT_EQ(q().getItemCount(), 3);
  EXPECT_TRUE(q().isDisabled());  // until the machine turns it on in the cannon
}

TEST_F(QueueScene, LoadsGivesBackAndSwapsByTaps) {
  ready();
  tapItem(1);
  EXPECT_EQ(s->wolf->power, game::POWER_FLAME);
  EXPECT_EQ(q().loadedItem(), 1);
  EXPECT_EQ(row(), (std::vector<int>{0, 2, -1}));
  EXPECT_NEAR(iconX(2), 72, 1e-6);
  EXPECT_EQ(q().getItemCount(), 3);
  const auto iconAt = s->wolf->powerIcon->getLoc();
  EXPECT_NEAR(iconAt.x, cannon->getIconLoc().x, 1e-6);
  EXPECT_EQ(s->wolf->powerIcon->index(), static_cast<unsigned>(SD_GAMEPLAY_POWERUP_FLAME));

  // The power icon at the cannon gives it back to the end of the row.
  tapPowerIcon();
  EXPECT_EQ(s->wolf->power, 0);
  EXPECT_EQ(q().loadedItem(), -1);
  EXPECT_EQ(row(), (std::vector<int>{0, 2, 1}));
  EXPECT_NEAR(iconX(1), 144, 1e-6);
  EXPECT_EQ(s->wolf->powerIcon->index(), 0u);

  // With the second fire loaded, a tap on the first gives the second back first, then loads it.
  tapItem(1);
  tapItem(0);
  EXPECT_EQ(q().loadedItem(), 0);
  EXPECT_EQ(row(), (std::vector<int>{2, 1, -1}));
  EXPECT_NEAR(iconX(2), 0, 1e-6);
  EXPECT_NEAR(iconX(1), 72, 1e-6);
  const std::vector<std::pair<std::string, int>> want = {
      {"powChoose", 2}, {"powCancel", 2}, {"powChoose", 2}, {"powCancel", 2}, {"powChoose", 2}};
  EXPECT_EQ(events, want);
}

TEST_F(QueueScene, FiringUsesTheLoadedItemUpAndTheRowGreysInFlight) {
  ready();
  tapItem(1);
  shoot(120, 0);
  ASSERT_TRUE(until(Play::Flight, 10));
  EXPECT_TRUE(q().items()[1].used);
  EXPECT_EQ(q().getItemCount(), 2);
  EXPECT_EQ(row(), (std::vector<int>{0, 2}));
  EXPECT_TRUE(q().isDisabled());
  frames(2);
  EXPECT_FLOAT_EQ(q().items()[0].icon->color().r, 0.5f);
  // A tap in flight does nothing to the row.
  const auto first = q().tapPoint(0);
  ASSERT_TRUE(first.has_value());
  tapAt(*first);
  EXPECT_EQ(row(), (std::vector<int>{0, 2}));
  // The next power-up goes to the place after the two left.
  auto icon = q().addItem("steering");
  ASSERT_TRUE(icon);
  EXPECT_NEAR(icon->getLoc().x, 144, 1e-6);
  EXPECT_EQ(q().getItemCount(), 3);
  EXPECT_FALSE(q().addItem("portal"));
  EXPECT_EQ(q().getItemCount(), 3);
}

TEST_F(QueueScene, AShotWithoutAPowerLeavesTheRowAsItWas) {
  ready();
  shoot(120, 0);
  ASSERT_TRUE(until(Play::Flight, 10));
  EXPECT_EQ(q().getItemCount(), 3);
  EXPECT_EQ(row(), (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(q().isDisabled());
  EXPECT_TRUE(events.empty());
}

TEST_F(QueueScene, ARestartRebuildsTheRowFromTheLevelsList) {
  ready();
  tapItem(0);
  shoot(120, 0);
  q().addItem();
  EXPECT_EQ(q().items().size(), 4u);
  s->restartLevel();
  EXPECT_EQ(q().items().size(), 3u);
  EXPECT_EQ(q().getItemCount(), 3);
  EXPECT_EQ(row(), (std::vector<int>{0, 1, 2}));
  EXPECT_DOUBLE_EQ(q().nextPlace(), 216);
  EXPECT_TRUE(q().isDisabled());
  EXPECT_EQ(s->wolf->power, 0);
}

}  // namespace

namespace {

// A power picked from the row, fired and set off in flight by the scripted touches a tool gives,
// the same a player makes.
TEST_F(QueueScene, ARocketFromTheRowBoostsTheFlightOnAHeldTouch) {
  ready();
  const auto rocket = q().findWaiting("rocket");
  ASSERT_TRUE(rocket.has_value());
  touch.queueScript(q().loadTouches(*rocket, touch.stepIndex()));
  frames(40);
  EXPECT_FALSE(q().isLoading());
  ASSERT_EQ(s->wolf->power, game::POWER_ROCKET);
  shoot(120, -60);
  ASSERT_TRUE(until(Play::Flight, 10));
  frames(5);
  ASSERT_TRUE(s->wolf->powerReady());
  const double before =
      std::hypot(s->wolf->physics->body->getLinearVelocity().x, s->wolf->physics->body->getLinearVelocity().y);
  touch.queueScript(s->wolf->powerTouches(touch.stepIndex(), 2));
  frames(3);
  const auto v = s->wolf->physics->body->getLinearVelocity();
  EXPECT_GT(std::hypot(v.x, v.y), before + 0.9 * game::Wolf::kRocketBoost / *s->wolf->baseMass());
  EXPECT_TRUE(s->wolf->mainFixture->rocket);
  EXPECT_FALSE(s->wolf->powerReady());
  EXPECT_TRUE(q().items()[static_cast<std::size_t>(*rocket)].used);
  const std::vector<std::pair<std::string, int>> want = {{"powChoose", 7}, {"itemFire", 7}};
  EXPECT_EQ(events, want);
}

}  // namespace

namespace {

// The rig by name, as content loads it: entries without a power-up name or with an amount of 0 or
// less give no icon, an absent amount gives one.
TEST_F(QueueScene, TheRigByNameTakesOnlyTheEntriesThatNameAPowerUp) {
  auto entry = [](lua::Value name, lua::Value amount) {
    auto t = lua::Table::make();
    t->set(std::string("powerup"), std::move(name));
    if (!amount.isNil()) t->set(std::string("amount"), std::move(amount));
    return lua::Value(t);
  };
  auto list = lua::Table::make();
  list->array = {entry("fire", -2),  entry("bomb", lua::Value()), entry(5, 3),
                 entry("portal", 2), entry("rocket", 0),          entry("steering", 2)};
  const auto r = game::loadRig(s->env(), "gameplay-hud-queue",
                               {game::layerHandle(s->hudLayer), lua::Value(list), game::wolfHandle(s->wolf),
                                lua::Value(), game::fitterHandle(s->fitter)});
  auto other = game::powerUpQueueOf(r.at(0));
  ASSERT_TRUE(other);
  std::vector<std::string> names;
  for (const auto& item : other->items()) names.push_back(item.name);
  EXPECT_EQ(names, (std::vector<std::string>{"bomb", "steering", "steering"}));
  EXPECT_DOUBLE_EQ(other->nextPlace(), 216);
}

}  // namespace

namespace {

// With the pause menu open when the view reaches the cannon, the queue stays off and does not
// pulse; the menu turns it on as it closes.
TEST_F(QueueScene, ThePauseMenuKeepsTheQueueOffUntilItCloses) {
  s->onPause();
  frames(10);
  ASSERT_TRUE(s->pauseMenuOpen());
  ASSERT_TRUE(until(Play::InCannon));
  for (int i = 0; i < 900 && s->playCamera->fitter->getFitDistance() >= 15; ++i) frames(1);
  frames(30);
  EXPECT_TRUE(q().isDisabled());
  EXPECT_FALSE(q().isPulsing());
  EXPECT_NEAR(q().items()[0].icon->getScl().x, 1, 1e-9);
  EXPECT_FLOAT_EQ(q().items()[0].icon->color().r, 0.5f);
  s->pauseMenu->forceClose();
  frames(30);
  EXPECT_FALSE(s->pauseMenuOpen());
  EXPECT_FALSE(q().isDisabled());
  tapItem(0);
  EXPECT_EQ(s->wolf->power, game::POWER_FLAME);
}

}  // namespace
