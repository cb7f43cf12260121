// The world map's camera clamp and the routes a tap takes along the links, on a scene record
// without its set-up.
#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "code/kinds/camera.hpp"
#include "scenes/overworld/overworld_states.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "shell/constants/game_constants.hpp"

namespace {

struct MapCamera : menutest::MenuFixture {
  std::shared_ptr<game::OverworldScene> s = game::Scene::create<game::OverworldScene>(nav.get());
  MapCamera() {
    s->camera = game::makeCamera(s->env());
    s->camera->setScl(1, 1);
  }
};

TEST_F(MapCamera, TheClampKeepsTheViewInsideTheWorldAndANarrowWorldSitsAtItsRightBound) {
  s->worldWidth = 3072;
  s->worldHeight = 1792;
  // The view is 960 x 640 at scale 1: half-sizes 480 and 320.
  EXPECT_DOUBLE_EQ(s->clampCamera(0, 0).x, 480);
  EXPECT_DOUBLE_EQ(s->clampCamera(0, 0).y, 320);
  EXPECT_DOUBLE_EQ(s->clampCamera(5000, 5000).x, 3072 - 480);
  EXPECT_DOUBLE_EQ(s->clampCamera(5000, 5000).y, 1792 - 320);
  EXPECT_DOUBLE_EQ(s->clampCamera(1000, 900).x, 1000);
  // The scale given, not the camera's: 1.25 shows 1200 x 800.
  EXPECT_DOUBLE_EQ(s->clampCamera(0, 0, 1.25).x, 600);
  // A world narrower than the view: the upper bound comes last.
  s->worldWidth = 600;
  EXPECT_DOUBLE_EQ(s->clampCamera(0, 1000).x, 600 - 480);
}

TEST_F(MapCamera, ATapRoutesAlongALinkOrFlipsStraightToTheNode) {
  auto node = [&](int id, double x) {
    auto n = std::make_shared<game::worlds::MapNode>();
    n->id = id;
    n->type = game::OVERWORLD_NODE_TYPE_LEVEL;
    n->x = x;
    s->nodes[id] = n;
    return n;
  };
  auto a = node(1, 100), b = node(2, 300), c = node(3, 500);
  a->nodeRight = game::worlds::WorldLink{2, game::OVERWORLD_MOVE_TYPE_JUMP};
  s->currentNode = a;
  // A neighbour: the link's leg, its move and direction.
  EXPECT_EQ(game::overworld::routeTo(*s, 2), b);
  EXPECT_EQ(b->anim, game::OVERWORLD_MOVE_TYPE_JUMP);
  EXPECT_EQ(s->currentDirection, game::overworld::OVERWORLD_DIR_RIGHT);
  // No link reaches node 3: a flip straight there, the direction kept.
  EXPECT_EQ(game::overworld::routeTo(*s, 3), c);
  EXPECT_EQ(c->anim, game::OVERWORLD_MOVE_TYPE_FLIP);
  EXPECT_EQ(s->currentDirection, game::overworld::OVERWORLD_DIR_RIGHT);
  // A waypoint between: the leg goes to the waypoint that leads on to the tapped node.
  b->type = game::OVERWORLD_NODE_TYPE_WAYPOINT;
  b->nodeRight = game::worlds::WorldLink{3, game::OVERWORLD_MOVE_TYPE_WALK};
  EXPECT_EQ(game::overworld::resolveWaypoints(*s, b, game::overworld::OVERWORLD_DIR_RIGHT), c);
  EXPECT_EQ(game::overworld::routeTo(*s, 3), b);
  EXPECT_EQ(game::overworld::routeTo(*s, 2), nullptr);  // a waypoint is never a destination
  // A ring of waypoints ends instead of recursing for ever.
  c->type = game::OVERWORLD_NODE_TYPE_WAYPOINT;
  c->nodeRight = game::worlds::WorldLink{2, game::OVERWORLD_MOVE_TYPE_WALK};
  EXPECT_NE(game::overworld::resolveWaypoints(*s, b, game::overworld::OVERWORLD_DIR_RIGHT), nullptr);
}

}  // namespace
