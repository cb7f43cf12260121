#pragma once
// Stand-ins for the rigs a level loads that are not built yet (the shot's cannons and blocks, the
// HUD and popups), registered under their names only while no real rig has the name: a cannon that
// keeps its settings, dynamic boxes for bricks and pigs (the pig an enemy), and rigs that make nothing.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "code/elements/registry.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/physics/level_rig_args.hpp"
#include "rigs/physics/physics_object.hpp"
#include "shell/levels/tile_kinds.hpp"

namespace testsupport {

struct StandInCannon : game::PhysicsActor, game::LevelCannon {
  int uses = 3, occupied = 0, resets = 0;
  bool single = false;
  std::optional<double> direction;
  std::vector<int> tutorials;
  game::LevelCannon* asCannon() override { return this; }
  bool hasProperties() const override { return true; }
  void setUses(int n) override { uses = n >= 1 && n <= 5 ? n : 5; }
  int getRemaining() const override { return uses; }
  void setDirection(std::optional<double> d) override { direction = d; }
  void pushTutorial(int id) override { tutorials.push_back(id); }
  void reset() override { ++resets; }
  void activateSingleMode() override { single = true; }
  void gotoOccupiedState() override { ++occupied; }
  void resetCostume(const std::string&) override {}
};

struct StandInEnemy : game::PhysicsActor {
  std::function<void()> death;
  std::shared_ptr<game::PatrolAI> patrol;
  bool isEnemy() const override { return true; }
  bool hasProperties() const override { return true; }
  void setDeathCallback(std::function<void()> f) override { death = std::move(f); }
};

inline std::shared_ptr<game::PhysicsActor> block(game::Environment& env, const game::LevelRigArgs& r, bool enemy) {
  std::shared_ptr<game::PhysicsActor> o;
  if (enemy)
    o = game::makePhysicsActor<StandInEnemy>(env, {r.world, false});
  else
    o = game::makePhysicsActor<game::PhysicsActor>(env, {r.world, false});
  o->physics->setBodyType(eng::BodyType::Dynamic);
  o->physics->setLoc(r.x, r.y);
  o->physics->addRect({64, 64});
  return o;
}

// The names this process has stood in, so a test can tell the real rigs from the stand-ins.
inline std::set<std::string>& standInNames() {
  static std::set<std::string> names;
  return names;
}

inline void standIn(const char* name, game::RigBuilder b) {
  if (game::Registry::instance().findRig(name)) return;
  game::Registry::instance().addRig(name, std::move(b));
  standInNames().insert(name);
}

inline void registerGameplayStandIns() {
  static const bool once = [] {
  // One name a line, so that helpers taking names off do not collide.
  for (const char* name : {"gameplay-hud-queue",
                           "sound-ambient"})
    standIn(name, [](game::Environment&, const game::Args&) -> game::Results { return {}; });
  standIn("physics-brick", [](game::Environment& env, const game::Args& a) -> game::Results {
    return {game::levelObjectHandle(block(env, game::LevelRigArgs::from(a), false))};
  });
  standIn("physics-pig", [](game::Environment& env, const game::Args& a) -> game::Results {
    return {game::levelObjectHandle(block(env, game::LevelRigArgs::from(a), true))};
  });
  return true;
  }();
  (void)once;
}


// Beside those, a plain stand-in for the rig of every tile kind that has no real rig yet: cannons for
// the cannon kinds, enemies for the pigs and the boar, blocks for the rest.
inline void registerLevelStandIns() {
  registerGameplayStandIns();
  static const bool once = [] {
    for (const auto& row : game::levels::tileRigTable()) {
      const std::string name(row.rig);
      const bool enemy = row.kind == "pig" || row.kind == "pig-armor" || row.kind == "pig-shield" || row.kind == "boar";
      if (row.kind.find("cannon") != std::string_view::npos) {
        standIn(name.c_str(), [](game::Environment& env, const game::Args& a) -> game::Results {
          const auto r = game::LevelRigArgs::from(a);
          auto c = game::makePhysicsActor<StandInCannon>(env, {r.world, false});
          c->setPropLoc(r.x, r.y);
          return {game::levelObjectHandle(c)};
        });
      } else {
        standIn(name.c_str(), [enemy](game::Environment& env, const game::Args& a) -> game::Results {
          return {game::levelObjectHandle(block(env, game::LevelRigArgs::from(a), enemy))};
        });
      }
    }
    return true;
  }();
  (void)once;
}

// The forest cannon of the autoplay fixture level as the real cannon, until the cannon themes give
// the rig its own looks; with the HUD and popup stand-ins above.
inline void registerRealCannonStandIn() {
  registerGameplayStandIns();
  standIn("gameplay-cannon-stand-forest", [](game::Environment& env, const game::Args& a) -> game::Results {
    const auto r = game::LevelRigArgs::from(a);
    game::CannonDef d;
    d.layer = r.layer;
    d.x = r.x;
    d.y = r.y;
    d.fitter = game::fitterOf(r.fitter);
    d.barrel = {"gameplay", 1};
    d.plunger = {"gameplay", 2};
    d.spring = {"gameplay", 3};
    return {game::levelObjectHandle(game::loadGameplayCannon(env, d))};
  });
}

}  // namespace testsupport
