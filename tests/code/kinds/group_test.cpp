// Groups made by the factory: clean-up with their scene, and operations passed to each child's own
// (a tile map among the children shows or hides as a whole map), emitters among the children.
#include "code/kinds/group.hpp"

#include <gtest/gtest.h>

#include "code/elements/layer_element.hpp"
#include "code/kinds/particles.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"
#include "support/kinds_fixture.hpp"

namespace {

struct Groups : testsupport::KindsFixture {};

TEST_F(Groups, MakeGroupRegistersTheGroupSoItIsCleanedUpWithItsScene) {
  auto g = game::makeGroup(env());
  auto a = game::makeSprite(env());
  a->setGroup(g);
  ASSERT_EQ(g->children().size(), 1u);
  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  scene->cleanUp();
  game::log::setResLogsEnabled(false);
  EXPECT_TRUE(log.contains("res:\tcleanUp group"));
  EXPECT_TRUE(g->children().empty());
  EXPECT_EQ(a->getGroup(), nullptr);
}

TEST_F(Groups, ATiledMapChildHidesAndShowsAsAWholeMap) {
  auto layer = game::makeLayer(env());
  auto g = game::makeGroup(env());
  auto map = game::makeTiledMap(env());
  auto tile = game::makeSprite(env());  // stands for one of the map's layer sprites
  auto plain = game::makeSprite(env());
  for (auto* e : {static_cast<game::VisibleObject*>(map.get()), static_cast<game::VisibleObject*>(tile.get()),
                  static_cast<game::VisibleObject*>(plain.get())})
    e->setLayer(layer);
  tile->setGroup(map);
  map->setGroup(g);
  plain->setGroup(g);

  g->setVisible(false);
  EXPECT_FALSE(layer->contains(map.get()));  // the map prop itself
  EXPECT_TRUE(layer->contains(tile.get()));  // its layer sprites as they were
  EXPECT_FALSE(layer->contains(plain.get()));
  g->setVisible(true);
  EXPECT_TRUE(layer->contains(map.get()));
  EXPECT_TRUE(layer->contains(plain.get()));

  // A group inside a group passes the call on to its own children.
  auto outer = game::makeGroup(env());
  auto inner = game::makeGroup(env());
  auto deep = game::makeSprite(env());
  deep->setLayer(layer);
  deep->setGroup(inner);
  inner->setGroup(outer);
  outer->setVisible(false);
  EXPECT_FALSE(layer->contains(deep.get()));
  outer->setPriority(9);
  EXPECT_EQ(deep->priority(), 9);
}

TEST_F(Groups, ParticleEmittersAreGroupChildren) {
  auto g = game::makeGroup(env());
  auto timed = game::makeParticleEmitter(env());
  auto byDistance = game::makeParticleDistanceEmitter(env());
  timed->setGroup(g);
  byDistance->setGroup(g);
  EXPECT_EQ(timed->getGroup(), g);
  EXPECT_EQ(g->children().size(), 2u);
  g->setLoc(10, 20);
  EXPECT_DOUBLE_EQ(timed->getWorldLoc().x, 10);
  EXPECT_DOUBLE_EQ(byDistance->getWorldLoc().y, 20);
  // Re-parenting takes an emitter out of its group.
  timed->setParent(nullptr);
  EXPECT_EQ(timed->getGroup(), nullptr);
  EXPECT_EQ(g->children().size(), 1u);

  game::log::setResLogsEnabled(true);
  eng::LogCapture log;
  byDistance->cleanUp();
  game::log::setResLogsEnabled(false);
  EXPECT_TRUE(log.contains("res:\tcleanUp particlesystem"));
  EXPECT_TRUE(log.contains("res:\t\tcleanUp decorateAsGroupChild"));
  EXPECT_TRUE(g->children().empty());
}

}  // namespace
