#pragma once
// What the rigs of a level reach of the gameplay scene: its physics world, its shared particle
// effects, the score and the enemy deaths. The gameplay scene is one; rigs find it through their
// environment's scene (gameplayLevelOf), so they never include the scene's own header.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/transform.hpp"
#include "rigs/level/gameplay_world.hpp"

namespace game {

class Environment;
class Layer;
class ParticleSystem;

class GameplayLevel {
 public:
  virtual ~GameplayLevel() = default;

  std::shared_ptr<GameplayWorld> world;

  // The shared effect under a key of the scene's particle table: points it at the layer, and
  // bursts it at (x, y) of that layer. A key without an effect plays nothing (logged once).
  virtual void setEffectLayer(std::string_view key, const std::shared_ptr<Layer>& layer) = 0;
  virtual void emitEffect(std::string_view key, double x, double y) = 0;

  virtual void addScore(int points) = 0;
  // Keeps the effect under a key emitting from the parent (the wolf's trail follows its body), or
  // stops it with none.
  virtual void followEffect(std::string_view /*key*/, const std::shared_ptr<eng::Transform>& /*parent*/) {}

  // The particle system that the effect under a key bursts into, for rigs that feed it from
  // emitters of their own (the special anvil's trail); none without one.
  virtual std::shared_ptr<ParticleSystem> effectSystem(std::string_view /*key*/) { return nullptr; }

  // Coins collected in play go straight to the player's balance (booty, gems).
  virtual void addCoins(int /*amount*/) {}

  // Where the last enemy died (for the camera and the cheats); absent until one has.
  std::optional<double> flagX, flagY;

  // What the pause menu asks of the level: the restart in place in the menu's order (score, queue,
  // camera, cannons, enemies, every rig's reset, the machines); stopping the world and the fitter
  // before a quit; the cannons' costume after the shops; the level path and difficulty its
  // analytics carry.
  virtual void restartFromPauseMenu() {}
  virtual void onExit() {}
  virtual void changeCannonCostume() {}
  virtual std::pair<std::string, std::optional<std::string>> levelAndDifficulty() const { return {}; }
};

// The level of the environment's scene; nullptr outside a gameplay scene.
GameplayLevel* gameplayLevelOf(Environment& env);

}  // namespace game
