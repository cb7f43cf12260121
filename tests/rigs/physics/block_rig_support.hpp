#pragma once
// LevelPhysics with the content interpreter and the sprite decks, for rigs that draw real
// pictures, run from the repository root.
#include <filesystem>

#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "level_physics_support.hpp"
#include "lua/runtime.hpp"
#include "rigs/level/level_object.hpp"
#include "rigs/level/level_rig_args.hpp"

namespace testing_level {

struct RigPhysics : LevelPhysics {
  lua::Runtime lua;
  std::filesystem::path previous = std::filesystem::current_path();
  RigPhysics() {
    std::filesystem::current_path(PELLOQUIN_SOURCE_DIR);
    ctx.lua = &lua;
    game::registerFontsAndSpriteDecks();
  }
  ~RigPhysics() override { std::filesystem::current_path(previous); }

  // Whole frames: the world's step, then the engine's (threads, anims).
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->step(1.0 / 60);
      engine.step();
    }
  }
  std::shared_ptr<game::Sprite> ground(double top = 0) {
    auto g = game::makeSpriteWithPhysics(env());
    g->physics->setWorld(world);
    g->physics->setBodyType(eng::BodyType::Static);
    g->physics->setLoc(0, top - 10);
    auto f = g->physics->addRect({8000, 20});
    f->setFilter(game::PHYSICS_CATEGORY_BOUNDARY, game::PHYSICS_MASK_BOUNDARY);
    f->fixedType = game::PHYSICS_TYPE_BOUNDARY;
    return g;
  }

  game::Args args(double x, double y) const {
    game::LevelRigArgs a;
    a.layer = layer;
    a.world = world;
    a.x = x;
    a.y = y;
    return a.toArgs();
  }
  // Loads a level rig by name and hands back its object as T.
  template <class T>
  std::shared_ptr<T> load(const std::string& rig, double x, double y) {
    auto r = game::loadRig(env(), rig, args(x, y));
    return std::dynamic_pointer_cast<T>(game::levelObjectOf(r.at(0)));
  }
};

}  // namespace testing_level
