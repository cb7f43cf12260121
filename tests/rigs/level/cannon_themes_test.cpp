// Every cannon theme by its registered name, as a level's tile spawns it: its deck and pictures,
// where the shots digit, the group, the barrel and the power-up icon end up, its stand sprites,
// what it drops at a shot, and what it hands back.
#include <gtest/gtest.h>

#include "../physics/block_rig_support.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/sprite.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/gameplay_cannon_themes.hpp"

namespace {

struct Row {
  const char* rig;
  const char* deck;
  unsigned barrel;
  double digitY, drop, barrelX, barrelY;
  bool stand, leaves;
  std::size_t results;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.rig; }

const Row kRows[] = {
    {"gameplay-cannon-float", "gameplay", SD_GAMEPLAY_CANNON_BARREL, 200, 0, 0, 0, false, false, 2},
    {"gameplay-cannon-float-left", "gameplay", SD_GAMEPLAY_CANNON_BARREL, 300, 0, 0, 0, false, false, 2},
    {"gameplay-cannon-float-forest", "gameplayForest", SD_GAMEPLAYFOREST_CANNON_BARREL, 200, 0, 0, 0, false, true, 1},
    {"gameplay-cannon-float-cave", "gameplayCave", SD_GAMEPLAYCAVE_CANNON_BARREL, 200, 0, 0, 0, false, false, 1},
    {"gameplay-cannon-float-city", "gameplayCity", SD_GAMEPLAYCITY_CANNON_BARREL, 300, 0, 0, 0, false, false, 1},
    {"gameplay-cannon-stand", "gameplay", SD_GAMEPLAY_CANNON_BARREL, 300, 60, -3, 100, true, false, 1},
    {"gameplay-cannon-stand-forest", "gameplayForest", SD_GAMEPLAYFOREST_CANNON_BARREL, 300, 48, 0, 100, true, true, 1},
    {"gameplay-cannon-stand-cave", "gameplayCave", SD_GAMEPLAYCAVE_CANNON_BARREL, 300, 48, 0, 100, true, false, 1},
    {"gameplay-cannon-stand-city", "gameplayCity", SD_GAMEPLAYCITY_CANNON_BARREL, 300, 48, 0, 100, true, false, 1},
};

struct CannonThemes : testing_level::RigPhysics, ::testing::WithParamInterface<Row> {};

TEST_P(CannonThemes, ASpawnedThemeSitsWhereItsArtAndStandSayAndDropsItsExtra) {
  const Row& row = GetParam();
  const double x = 500, y = 300;
  const auto r = game::loadRig(env(), row.rig, args(x, y));
  ASSERT_EQ(r.size(), row.results);
  auto c = std::dynamic_pointer_cast<game::GameplayCannon>(game::levelObjectOf(r.at(0)));
  ASSERT_TRUE(c);
  c->adjustLoc();  // as the scene does right after spawning

  EXPECT_EQ(c->barrel->deck().get(), static_cast<eng::Deck*>(game::spriteDeck(row.deck).get()));
  EXPECT_EQ(c->barrel->index(), row.barrel);
  EXPECT_EQ(c->plunger->index(), row.barrel + 1);
  EXPECT_EQ(c->spring->index(), row.barrel + 2);
  EXPECT_DOUBLE_EQ(c->digit->getLoc().y, row.digitY);
  EXPECT_DOUBLE_EQ(c->getLoc().x, x);
  EXPECT_DOUBLE_EQ(c->getLoc().y, y - row.drop);
  EXPECT_DOUBLE_EQ(c->getAnchor()->getLoc().y, y);  // the anchor stays at the footprint's centre
  const auto pivot = c->barrel->getWorldLoc();
  EXPECT_DOUBLE_EQ(pivot.x, x + row.barrelX);
  EXPECT_DOUBLE_EQ(pivot.y, y - row.drop + row.barrelY);
  EXPECT_DOUBLE_EQ(c->getIconLoc().y, y - row.drop + (row.stand ? 100 : 0));
  if (row.results == 2) {
    ASSERT_EQ(r[1].kind(), lua::Value::Kind::Handle);
    EXPECT_EQ(r[1].asHandle().as<game::CameraAnchor>("CameraAnchor"), c->getAnchor());
  }

  // The stand: back behind the barrel, front over it, both hidden with an empty cannon.
  std::vector<std::shared_ptr<game::Sprite>> stand;
  for (const auto& child : c->children())
    if (auto s = std::dynamic_pointer_cast<game::Sprite>(child); s && s != c->barrel && s != c->digit)
      stand.push_back(s);
  ASSERT_EQ(stand.size(), row.stand ? 2u : 0u);
  if (row.stand) {
    EXPECT_EQ(stand[0]->priority(), 1);
    EXPECT_DOUBLE_EQ(stand[0]->getLoc().x, 15);
    EXPECT_EQ(stand[1]->priority(), 4);
    EXPECT_EQ(stand[0]->deck().get(), static_cast<eng::Deck*>(game::spriteDeck(row.deck).get()));
  }

  // The shot's extra: leaves at the group (a stand's base, not the barrel) in the forest only.
  const bool themed = std::string(row.deck) != "gameplay";
  EXPECT_EQ(static_cast<bool>(c->emitSpecialParticles), themed);
  if (c->emitSpecialParticles) c->emitSpecialParticles();
  ASSERT_EQ(scene->emits.size(), row.leaves ? 1u : 0u);
  if (row.leaves) {
    EXPECT_EQ(scene->emits[0].key, "leaves");
    EXPECT_DOUBLE_EQ(scene->emits[0].y, y - row.drop);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryTheme, CannonThemes, ::testing::ValuesIn(kRows));

}  // namespace
