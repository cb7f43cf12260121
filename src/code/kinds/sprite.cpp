/*
 * Reads and writes a sprite's location and rotation through its physics body while that body is
 * live, and through the prop otherwise, and attaches the optional button and physics behaviour.
 * The body is checked again at each access, so a destroyed body needs no extra step to hand
 * control back to the prop. The button sees the sprite only through hooks and runs as a coroutine
 * on its own thread, which has to be released along with the sprite.
 */
#include "code/kinds/sprite.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/thread.hpp"
#include "code/log.hpp"
#include "engine/input/touch_sensor.hpp"

namespace game {

namespace {
// Gives null without a physics object, without a body, or once the body is gone, so callers need a
// single test.
const eng::Body* liveBody(const std::unique_ptr<PhysicsObject>& physics) {
  return physics && physics->body && !physics->body->isGone() ? physics->body.get() : nullptr;
}
}  // namespace

eng::Vec2 Sprite::getLoc() const {
  if (const auto* b = liveBody(physics)) return b->getLoc();
  return getPropLoc();
}

void Sprite::setLoc(double x, double y) {
  if (liveBody(physics))
    physics->setLoc(x, y);
  else
    setPropLoc(x, y);
}

double Sprite::getRot() const {
  if (const auto* b = liveBody(physics)) return b->getRot();
  return getPropRot();
}

void Sprite::setRot(double degrees) {
  if (liveBody(physics))
    physics->setRot(degrees);
  else
    setPropRot(degrees);
}

Sprite::Sprite() : PropElement<eng::Prop>("sprite") {
  addCleanUpPart([] { log::res("cleanUp sprite"); });
  addGroupChildPart();
  addVisiblePart();
}

void Sprite::decorateAsButton(Environment& env) {
  ButtonBehaviour::Hooks hooks;
  hooks.touch = [] {
    TouchState t;
    auto* c = GameContext::current();
    // Without a context or touch sensor the button polls a default TouchState rather than failing.
    if (!c || !c->touch) return t;
    t.wentDown = c->touch->down();
    t.isDown = c->touch->isDown();
    const auto p = c->touch->position();
    t.x = p.x;
    t.y = p.y;
    return t;
  };
  hooks.toWorld = [this](double x, double y) -> std::optional<std::pair<double, double>> {
    auto layer = getLayer();
    // The window point is converted by the sprite's layer, so a sprite on no layer has no world
    // point to offer.
    if (!layer) return std::nullopt;
    const auto w = layer->wndToWorld(x, y);
    return std::make_pair(w.x, w.y);
  };
  hooks.inside = [this](double x, double y) { return inside(x, y); };
  hooks.data = [this] { return data; };
  button = std::make_unique<ButtonBehaviour>(*this, std::move(hooks));
  buttonThread = makeThread(env);
  buttonThread->run(button->run());
  addCleanUpPart([this] {
    log::res("\tcleanUp decorateAsButton");
    if (button) button->disarm();
  });
}

void Sprite::releaseFrom(Environment& env) {
  if (buttonThread) {
    // The thread's coroutine was started from the button that this sprite owns, so it is stopped
    // before the container lets go of the sprite.
    buttonThread->stop();
    env.release(*buttonThread);
  }
  env.release(*this);
}

void Sprite::decorateAsPhysicsObject() {
  physics = std::make_unique<PhysicsObject>(*this);
  addCleanUpPart([this] {
    log::res("\tcleanUp decorateAsPhysicsObject");
    if (physics) physics->release();
  });
}

std::shared_ptr<Sprite> makeSprite(Environment& env) { return env.add(Element::make<Sprite>()); }

std::shared_ptr<Sprite> makeSpriteButton(Environment& env) {
  auto s = Element::make<Sprite>();
  s->decorateAsButton(env);
  return env.add(s);
}

std::shared_ptr<Sprite> makeSpriteWithPhysics(Environment& env) {
  auto s = Element::make<Sprite>();
  s->decorateAsPhysicsObject();
  return env.add(s);
}

}  // namespace game
