#pragma once
// The level's physics world (`gameplayWorld`): the engine world in the game's units, with the
// tracked set that tells the play machine when a shot has settled and the `isPaused` flag of the
// pickups that freeze it.
//
// The tracked set is keyed by the object itself and kept in the order objects entered it; it holds
// its objects weakly, so a dropped object simply leaves it.
#include <memory>
#include <vector>

#include "code/kinds/box2d_world.hpp"
#include "lua/value.hpp"

namespace game {

class GameplayWorld : public Box2DWorld {
 public:
  // Gravity (0, -6), or (0, -1) with lowGravity; 20 and 20 solver iterations.
  GameplayWorld(eng::Engine& engine, bool lowGravity);

  void addTrackedObject(const ElementPtr& object);
  void removeTrackedObject(const Element* object);
  bool isTracked(const Element* object) const;
  // The live tracked objects, in the order they entered.
  std::vector<ElementPtr> trackedObjects() const;

  // Set while a pickup stops the world for an animation; the play machine does not leave FLIGHT.
  bool isPaused = false;

 private:
  std::vector<std::weak_ptr<Element>> tracked_;
};

std::shared_ptr<GameplayWorld> makeGameplayWorld(Environment& env, bool lowGravity);

// The world as level rigs get it in their second argument.
inline constexpr const char* kGameplayWorldTag = "GameplayWorld";
lua::Value gameplayWorldHandle(const std::shared_ptr<GameplayWorld>& w);
std::shared_ptr<GameplayWorld> gameplayWorldOf(const lua::Value& v);

}  // namespace game
