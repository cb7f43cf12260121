/*
 * Builds a cannon that rides a moving platform, and registers the rig that makes it.
 * loadMovingCannon loads the floating cannon and the platform, hangs the cannon and its camera
 * anchor on the platform, and gives the cannon a PlatformCarrier, through which the platform's
 * location is read and its distance and vector are set.
 */
#include "rigs/physics/moving_cannon.hpp"

#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_cannon_themes.hpp"
#include "rigs/physics/moving_platforms.hpp"

namespace game {
namespace {

// The platform as the cannon's carrier; the cannon owns it, the platform stays the scene's.
class PlatformCarrier : public CannonCarrier {
 public:
  // The weak pointer keeps the carrier from prolonging the platform's life: once that is gone,
  // carrierLoc gives a default vector and both setters give false.
  explicit PlatformCarrier(std::weak_ptr<MovingPlatform> p) : platform_(std::move(p)) {}
  eng::Vec2 carrierLoc() const override {
    auto p = platform_.lock();
    return p ? p->location() : eng::Vec2{};
  }
  bool setDistance(double d) override {
    auto p = platform_.lock();
    return p && p->setDistance(d);
  }
  bool setVector(double x, double y) override {
    auto p = platform_.lock();
    return p && p->setVector(x, y);
  }

 private:
  std::weak_ptr<MovingPlatform> platform_;
};

}  // namespace

MovingCannon loadMovingCannon(Environment& env, const LevelRigArgs& a) {
  // The plain floating cannon, made at the origin and then carried.
  const CannonTheme* floating = findCannonTheme("gameplay-cannon-float");
  if (!floating) raise("physics-movingcannon: no cannon theme gameplay-cannon-float");
  auto cannon = loadThemedCannon(env, *floating, {a.layer, 0, 0, a.fitter});
  MovingCannon m;
  m.cannon = cannon;
  m.platform = loadMovingPlatform(env, &kCannonPlatform, a);
  cannon->setParent(m.platform);
  // Counts from the platform, by now the parent: a platform at (500, 300) puts the cannon at (500,
  // 396).
  cannon->setLoc(0, kMovingCannonRise);
  // The qualified call runs the engine anchor's own setParent, past any override in a derived
  // class.
  if (auto anchor = cannon->getAnchor()) anchor->eng::CameraAnchor::setParent(cannon);
  cannon->carrier = std::make_shared<PlatformCarrier>(m.platform);
  return m;
}

namespace {
const bool registered = [] {
  // physics-movingcannon(layer, world, x, y, camera fitter)
  Registry::instance().addRig("physics-movingcannon", [](Environment& env, const Args& a) -> Results {
    auto m = loadMovingCannon(env, LevelRigArgs::from(a));
    return {levelObjectHandle(m.cannon)};
  });
  return true;
}();
}  // namespace

}  // namespace game
