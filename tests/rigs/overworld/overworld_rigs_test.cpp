// The world map's rigs on their own: the wolf's moves and its landing, the mansions' looks, the
// flags, the HUD's numbers and the two dormant rigs.
#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "../../support/res_fixture.hpp"
#include "code/elements/layer_element.hpp"
#include "rigs/overworld/overworld_dormant.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/overworld/overworld_mansions.hpp"
#include "rigs/overworld/overworld_wolf.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/state_constants.hpp"

namespace {

using game::OVERWORLD_MOVE_TYPE_JUMP, game::OVERWORLD_MOVE_TYPE_WARP;

struct MapRigs : menutest::MenuFixture {
  restest::InRoot root;
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  MapRigs() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
    auto& forest = store.gamestate->worlds["forest"];
    forest.nodes.resize(18);
  }
  game::Environment& env() { return scene->env(); }
  // Frames until the wolf's move has ended.
  int framesOfMove(game::MapWolf& w) {
    int n = 0;
    while (w.isMoving.value_or(false) && n < 1000) step(), ++n;
    return n;
  }
};

TEST_F(MapRigs, TheWolfsMovesTakeTheirTimesAndIsMovingIsSetByMove) {
  auto w = game::loadMapWolf(env(), {layer, false});
  step();
  EXPECT_FALSE(w->isMoving.has_value());
  // 1024 units at 512 a second: two seconds.
  w->move(1024, 0);
  EXPECT_TRUE(w->isMoving.value_or(false));
  EXPECT_NEAR(framesOfMove(*w), 120, 2);
  EXPECT_DOUBLE_EQ(w->getLoc().x, 1024);
  // A walk to where the wolf stands ends at once; a jump and a warp take their fixed times.
  w->move(1024, 0);
  EXPECT_LE(framesOfMove(*w), 2);
  w->move(0, 0, OVERWORLD_MOVE_TYPE_JUMP);
  EXPECT_NEAR(framesOfMove(*w), 30, 2);
  w->move(5000, 100, OVERWORLD_MOVE_TYPE_WARP);
  EXPECT_NEAR(framesOfMove(*w), 60, 2);
  EXPECT_DOUBLE_EQ(w->getLoc().x, 5000);
  // At rest the camera target is the node 104 units up.
  step(2);
  EXPECT_DOUBLE_EQ(w->getCameraTargetLoc().y, 100 + 104);
}

TEST_F(MapRigs, TheLandingSpanPastTheFlipbooksEndHoldsTheLastFrame) {
  auto w = game::loadMapWolf(env(), {layer, true});
  w->newWorld();
  // The drop, the wait, then the landing at speed 3 over positions 49 to 57 of 55: when it ends
  // (the wolf turns to idling) the body shows the timeline's last frame.
  int frames = 0;
  while (w->machine->getState() != w->idleState && frames < 300) step(), ++frames;
  ASSERT_LT(frames, 300);
  EXPECT_NEAR(frames, 60 + 32, 4);
  ASSERT_EQ(w->body->flash->frames().size(), 55u);
  EXPECT_EQ(w->body->index(), w->body->flash->frames().back().id);
}

TEST_F(MapRigs, AMansionShowsItsLookByStateAndPaymentAndFallsToRubble) {
  auto& nodes = store.gamestate->worlds["forest"].nodes;
  struct Case {
    std::optional<int> state;
    bool pending, paid;
    bool rubble;
    int front;
  };
  const auto& stick = game::kMansionKinds[1];
  for (const Case& c : {Case{game::LEVEL_STATE_UNLOCKED, false, true, false, stick.openFront},
                        Case{game::LEVEL_STATE_UNLOCKED, false, false, false, stick.lockedFront},
                        Case{game::LEVEL_STATE_COMPLETED_MEDIUM, false, true, false, stick.openFront},
                        Case{game::LEVEL_STATE_COMPLETED_EASY, true, true, false, stick.openFront},
                        Case{game::LEVEL_STATE_COMPLETED_EASY, false, true, true, stick.rubble}}) {
    nodes[11].state = c.state;
    auto m = game::loadMansion(env(), {layer, "forest", 12, &stick});
    m->setState(c.pending);
    if (c.paid) m->unlock();  // in the same frame: the state's look comes next frame
    step(2);
    EXPECT_EQ(m->machine->getState() == m->rubble, c.rubble);
    EXPECT_EQ(m->front->index(), static_cast<unsigned>(c.front));
  }
  // The collapse: the stick roof falls 100, then rests 40 below its place.
  nodes[11].state = game::LEVEL_STATE_COMPLETED_EASY;
  auto m = game::loadMansion(env(), {layer, "forest", 12, &stick});
  m->setPosition(300, 400);
  EXPECT_DOUBLE_EQ(m->getLoc().y, 592);
  m->crumble();
  step(70);
  EXPECT_EQ(m->machine->getState(), m->rubble);
  EXPECT_EQ(m->front->index(), static_cast<unsigned>(stick.rubble));
  EXPECT_EQ(m->roof->index(), static_cast<unsigned>(stick.damagedRoof));
  EXPECT_DOUBLE_EQ(m->roof->getLoc().y, -40);
  EXPECT_FALSE(m->tuftLeft->isVisible().value_or(true));
}

TEST_F(MapRigs, AFlagIsNoTapTargetWhileItUnfurls) {
  auto f = game::loadNodeFlag(env(), {layer, game::FlagKind::Play});
  step();
  EXPECT_FALSE(f->isVisible());
  f->show();
  step(2);
  EXPECT_FALSE(f->isVisible());
  step(60);
  EXPECT_EQ(f->machine->getState(), f->waving);
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->inside(155, 135));
  f->hide();
  step(2);
  EXPECT_TRUE(f->isVisible());  // still showing while it rolls up
  step(60);
  EXPECT_FALSE(f->isVisible());
}

TEST(MapHudNumbers, CoinsShowFourDigitsAtLeastAndScoresFive) {
  EXPECT_EQ(game::coinText(12345), "12345");
  EXPECT_EQ(game::coinText(7), "0007");
  EXPECT_EQ(game::coinText(0), "0000");
  EXPECT_EQ(game::scoreText(42), "00042");
}

TEST_F(MapRigs, TheDormantInventoryShowsCountsAndTheHutFalls) {
  auto items = lua::Table::make();
  items->set(std::string("caffeine"), lua::Value(3));
  store.gamestate->extra = lua::Table::make();
  store.gamestate->extra->set(std::string("items"), lua::Value(items));
  auto p = game::loadInventoryPanel(env(), {layer, 0, 0});
  EXPECT_EQ(p->counts[0]->text(), " X 3");
  EXPECT_EQ(p->counts[1]->text(), "");  // no count of float
  EXPECT_LT(p->icons[1]->color().r, 0.5f);
  EXPECT_EQ(p->counts[4]->text(), "");  // a place for an item without a count
  p->show();
  EXPECT_TRUE(p->isActive());
  step(3);
  tap(0, 0);
  step(2);
  EXPECT_FALSE(p->isActive());

  store.gamestate->worlds["forest"].nodes[5].state = game::LEVEL_STATE_COMPLETED_EASY;
  auto h = game::loadStrawHut(env(), {layer, "forest", 6});
  h->setState(true);
  step(2);
  EXPECT_EQ(h->machine->getState(), h->standing);
  h->crumble();
  step(70);
  EXPECT_EQ(h->machine->getState(), h->rubble);
  EXPECT_DOUBLE_EQ(h->roof->getLoc().y, -100);
}

}  // namespace
