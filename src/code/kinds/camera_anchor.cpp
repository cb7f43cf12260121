/*
 * Hangs an engine anchor under a transform that the object holds itself, and can show the anchor's
 * rectangle on screen. For that view, showDebug makes a sprite and runs a coroutine on a new
 * thread element, which copies the anchor's world rectangle and on/off state to the sprite each
 * frame.
 */
#include "code/kinds/camera_anchor.hpp"

#include "code/elements/environment.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/log.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/task.hpp"

namespace game {

CameraAnchor::CameraAnchor(bool) : Element("camera anchor") {
  eng::CameraAnchor::setParent(private_);
  setRect(-64, -64, 64, 64);
  setOn(false);
  addCleanUpPart([this] {
    log::res("cleanUp cameraAnchor");
    // A fresh transform instead of null, because setLoc and getLoc dereference private_ without a
    // check.
    private_ = std::make_shared<eng::Transform>();
  });
}

namespace {

// A unit square of the whole picture, scaled to the anchor's rectangle.
std::shared_ptr<eng::QuadDeck> debugQuad(const char* path) {
  auto q = std::make_shared<eng::QuadDeck>();
  q->setTexture(resTexture(path));
  q->setRect(-0.5, -0.5, 0.5, 0.5);
  q->setUVRect(0, 1, 1, 0);
  return q;
}

eng::Task<> followAnchor(std::weak_ptr<CameraAnchor> anchor, std::weak_ptr<Sprite> sprite,
                         std::shared_ptr<eng::QuadDeck> on, std::shared_ptr<eng::QuadDeck> off) {
  for (;;) {
    auto a = anchor.lock();
    auto s = sprite.lock();
    // The view ends by itself: the coroutine returns on the first frame on which either object can
    // no longer be locked.
    if (!a || !s) co_return;
    const eng::Rect r = a->worldRect();
    s->setPropLoc(r.centerX(), r.centerY());
    // The quad is one unit wide, so the scale is simply the rectangle's size: -64 to 64 gives 128.
    s->setPropScl(r.width(), r.height());
    s->setDeck(a->isOn() ? on : off);
    co_await eng::nextFrame();
  }
}

}  // namespace

void CameraAnchor::showDebug(Environment& env, const std::shared_ptr<Layer>& layer) {
  auto sprite = makeSprite(env);
  sprite->setLayer(layer);
  auto self = std::static_pointer_cast<CameraAnchor>(Element::self());
  makeThread(env)->run(
      followAnchor(self, sprite, debugQuad("resources/anchor-on.png"), debugQuad("resources/anchor-off.png")));
}

std::shared_ptr<CameraAnchor> makeCameraAnchor(Environment& env, bool parented) {
  return env.add(Element::make<CameraAnchor>(parented));
}

}  // namespace game
