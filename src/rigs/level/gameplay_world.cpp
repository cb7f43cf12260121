/*
 * Keeps a weak list of tracked objects beside the physics world and passes the world to rigs as a
 * tagged handle. Adding looks through the list first, so an object stands in it once. Expired
 * entries stay until a removal sweeps them out; the readers skip them.
 */
#include "rigs/level/gameplay_world.hpp"

#include <algorithm>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "rigs/level/physics_units.hpp"

namespace game {

GameplayWorld::GameplayWorld(eng::Engine& engine, bool lowGravity) : Box2DWorld(engine) {
  setGravity(physics::kGravityX, lowGravity ? physics::kLowGravityY : physics::kGravityY);
  setIterations(physics::kLoadIterations, physics::kLoadIterations);
  addCleanUpPart([this] { tracked_.clear(); });
}

void GameplayWorld::addTrackedObject(const ElementPtr& object) {
  // Adding an object again keeps its first place in the order.
  if (!object || isTracked(object.get())) return;
  tracked_.push_back(object);
}

void GameplayWorld::removeTrackedObject(const Element* object) {
  std::erase_if(tracked_, [object](const std::weak_ptr<Element>& w) {
    auto p = w.lock();
    return !p || p.get() == object;
  });
}

bool GameplayWorld::isTracked(const Element* object) const {
  return std::any_of(tracked_.begin(), tracked_.end(), [object](const std::weak_ptr<Element>& w) {
    auto p = w.lock();
    return p && p.get() == object;
  });
}

std::vector<ElementPtr> GameplayWorld::trackedObjects() const {
  // The result holds strong references, so the objects live while the caller keeps it.
  std::vector<ElementPtr> out;
  for (const auto& w : tracked_)
    if (auto p = w.lock()) out.push_back(std::move(p));
  return out;
}

std::shared_ptr<GameplayWorld> makeGameplayWorld(Environment& env, bool lowGravity) {
  return env.add(Element::make<GameplayWorld>(*ctx().engine, lowGravity));
}

lua::Value gameplayWorldHandle(const std::shared_ptr<GameplayWorld>& w) {
  return lua::Value(lua::Handle::of(kGameplayWorldTag, w));
}

std::shared_ptr<GameplayWorld> gameplayWorldOf(const lua::Value& v) {
  // A value of another kind gives nullptr before asHandle is reached.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<GameplayWorld>(kGameplayWorldTag);
}

}  // namespace game
