#pragma once
// What the gameplay scene asks of every object it builds from a marked cell of a level map: its
// roles (cannon, enemy, takes settings), the placement correction, the level's shader, and the
// settings a map object on the same cell hands it. The physics object base gives the defaults;
// each kind overrides what it offers. A setting a kind does not offer answers false, so the scene
// can name the map object that asked for it.
//
// Rigs built from tiles hand their object back to the registry's callers as a handle tagged
// kLevelObjectTag (levelObjectHandle / levelObjectOf).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "lua/value.hpp"

namespace eng {
class Shader;
}

namespace game {

class Element;

// A patrol walking an enemy (the patrol AI rig); the enemy stops it when it dies.
class PatrolAI {
 public:
  virtual ~PatrolAI() = default;
  virtual void stop() = 0;
  // Walks again from the enemy's current place (after a relief or a restart).
  virtual void resetAIRig() {}
};

// The cannon side of a spawned object (every cannon rig, the moving cannon included).
class LevelCannon {
 public:
  virtual ~LevelCannon() = default;
  // Set by the scene from the map object: the cannon's number (1 starts current) and its shots.
  std::optional<int> id;
  std::optional<int> initialUses;

  virtual void setUses(int shots) = 0;
  virtual int getRemaining() const = 0;
  // The barrel's rest angle in degrees; none leaves it at 0.
  virtual void setDirection(std::optional<double> degrees) = 0;
  virtual void pushTutorial(int tutorialId) = 0;
  // Shown again, barrel at its rest angle, tutorial cards offered again.
  virtual void reset() = 0;
  virtual void activateSingleMode() = 0;
  virtual void gotoOccupiedState() = 0;
  virtual void resetCostume(const std::string& costume) = 0;
};

class LevelObject {
 public:
  virtual ~LevelObject() = default;

  // The element the object is (for the tracked set, clean-up and identity).
  virtual Element& element() = 0;

  virtual void adjustLoc() {}
  virtual LevelCannon* asCannon() { return nullptr; }
  bool isCannon() { return asCannon() != nullptr; }
  virtual bool isEnemy() const { return false; }
  virtual bool hasProperties() const { return false; }
  virtual bool isSecret() const { return false; }
  virtual void setShader(const std::shared_ptr<eng::Shader>&) {}
  // Enemies: called once when the enemy has died.
  virtual void setDeathCallback(std::function<void()>) {}

  // Settings from the map object on the object's cell; false: the kind offers none such.
  virtual bool setAI(std::shared_ptr<PatrolAI>) { return false; }
  virtual bool setContents(const lua::Value& /*properties*/) { return false; }
  virtual bool setKeyIndex(int) { return false; }
  virtual bool setSpeed(double) { return false; }
  virtual bool setDistance(double) { return false; }
  virtual bool setVector(double, double) { return false; }
};

inline constexpr const char* kLevelObjectTag = "LevelObject";
inline constexpr const char* kPatrolAITag = "PatrolAI";

lua::Value levelObjectHandle(const std::shared_ptr<LevelObject>& object);
// The object of a level rig's first result; nullptr when it is not one.
std::shared_ptr<LevelObject> levelObjectOf(const lua::Value& v);
lua::Value patrolHandle(const std::shared_ptr<PatrolAI>& ai);
std::shared_ptr<PatrolAI> patrolOf(const lua::Value& v);

}  // namespace game
