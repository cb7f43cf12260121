#pragma once
// The static ground of a level: `physics-boundary` (a rectangle between two corners; a line of zero
// width or height blocks along its length, as an edge) and `physics-polygon` (a terrain outline).
// Both put one bare static body into the world (no picture, not tracked, no reset) whose fixtures
// count as boundaries for every other rig, a ceiling included. A kill boundary publishes EVENT_KILL
// at every post-solve step the wolf touches it; any other gives the wolf a dust cloud and the
// landing sound when it lands harder than 0.5.
#include <memory>
#include <vector>

#include "code/elements/element.hpp"
#include "code/mixins/event_publisher.hpp"
#include "lua/value.hpp"

namespace eng {
class Body;
}

namespace game {

class Environment;
class GameplayWorld;
class Layer;
class Sound;
struct PhysicsFixture;

struct BoundaryDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // two corners, in either order
  bool kill = false;
};

struct PolygonDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  std::vector<double> vertices;  // x1, y1, x2, y2, ... in world units
  bool kill = false;
};

class Boundary : public Element, public EventPublisher {
 public:
  static constexpr int EVENT_KILL = 0;
  // The wolf's landing impulse above which the dust and the sound come.
  static constexpr double kLandingImpulse = 0.5;

  Boundary();
  // Collides as a ceiling from now on: category PHYSICS_CATEGORY_CEILING, every category as mask.
  void ceilingFilter();
  bool isKill() const { return kill_; }
  const std::shared_ptr<eng::Body>& body() const { return body_; }
  const std::vector<std::shared_ptr<PhysicsFixture>>& fixtures() const { return fixtures_; }

 private:
  friend std::shared_ptr<Boundary> buildBoundary(Environment&, const std::shared_ptr<Layer>&,
                                                 const std::shared_ptr<GameplayWorld>&, bool,
                                                 const std::vector<std::vector<double>>&, bool);
  std::shared_ptr<eng::Body> body_;
  std::vector<std::shared_ptr<PhysicsFixture>> fixtures_;
  std::shared_ptr<Sound> landing_;
  std::weak_ptr<Layer> layer_;
  bool kill_ = false;
};

std::shared_ptr<Boundary> loadBoundary(Environment& env, const BoundaryDef& def);
// Raises an error naming what is wrong with an outline of fewer than 3 distinct points or one
// that crosses itself; duplicate points are dropped and a concave outline is cut into convex pieces.
std::shared_ptr<Boundary> loadPolygon(Environment& env, const PolygonDef& def);

// A polygon's points as the physics world gets them: consecutive duplicates (the closing point
// too) dropped. Raises when fewer than 3 distinct points remain.
std::vector<double> cleanOutline(const std::vector<double>& vertices);

lua::Value boundaryHandle(const std::shared_ptr<Boundary>& b);
std::shared_ptr<Boundary> boundaryOf(const lua::Value& v);

}  // namespace game
