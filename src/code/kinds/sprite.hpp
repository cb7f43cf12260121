#pragma once
// The Sprite element: an engine prop (deck, index, location, rotation, scale, colour, priority,
// parent, grid) with the GroupChild and VisibleObject mixins, and, depending on the factory, a
// Button (polling the touch on its own thread) and a PhysicsObject (a body with its fixtures).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "code/kinds/prop_element.hpp"
#include "code/mixins/button.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/mixins/physics_object.hpp"

namespace game {

class Environment;
class Thread;

class Sprite : public PropElement<eng::Prop> {
 public:
  Sprite();

  // Present when the factory added the mixin.
  std::unique_ptr<ButtonBehaviour> button;
  std::unique_ptr<PhysicsObject> physics;
  std::unique_ptr<FlashAnim> flash;
  // The Button mixin's polling thread.
  std::shared_ptr<Thread> buttonThread;

  // With a body, the sprite's location and rotation are the body's: setting them moves the body, and
  // the picture follows the body each step. Without one (or once it is destroyed) they are the
  // sprite's own. Code that sees the sprite as an engine prop sees its own values.
  eng::Vec2 getLoc() const;
  void setLoc(double x, double y);
  double getRot() const;
  void setRot(double degrees);

  // The element's own location, rotation and scale, whatever a body does (getPropLoc & co).
  eng::Vec2 getPropLoc() const { return eng::Prop::getLoc(); }
  void setPropLoc(double x, double y) { PropElement<eng::Prop>::setLoc(x, y); }
  double getPropRot() const { return eng::Prop::getRot(); }
  void setPropRot(double degrees) { eng::Prop::setRot(degrees); }
  eng::Vec2 getPropScl() const { return eng::Prop::getScl(); }
  void setPropScl(double sx, double sy) { PropElement<eng::Prop>::setScl(sx, sy); }

  // A value the owner may attach; given to nothing by the framework.
  std::shared_ptr<void> data;

  // Applies the Button mixin: a polling thread made through env, registered before the sprite.
  void decorateAsButton(Environment& env);
  // For a sprite that its owner has cleaned up and thrown away for good (a replaced queue icon):
  // its button's thread stops, and the sprite and that thread leave their container.
  void releaseFrom(Environment& env);
  void decorateAsPhysicsObject();
  // Applies the FlashAnim mixin (flash_anim.cpp); its loads make their elements through env.
  void decorateAsFlashAnim(Environment& env);
};

// The factories of the sprite kinds (each registers the sprite in env's current container).
std::shared_ptr<Sprite> makeSprite(Environment& env);
std::shared_ptr<Sprite> makeSpriteButton(Environment& env);
std::shared_ptr<Sprite> makeSpriteWithPhysics(Environment& env);

}  // namespace game
