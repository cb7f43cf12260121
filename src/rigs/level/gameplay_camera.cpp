/*
 * Chooses what the play camera frames by switching anchors on and off in one CameraFitter.
 * onPreview(), onEnterCannon(), onShootCannon() and onVictory() first clear the old anchors, then
 * switch on those of the new moment. The player steers the same fitter through pan() and
 * zoomKeys(), coroutines that poll the touch sensor once a frame and reach the camera by weak
 * reference. Both zooms end in zoomTo(), whose curScale sizes the anchor of the next cannon
 * entered. setCurCannon() has to come before onEnterCannon(), which frames that cannon.
 */
#include "rigs/level/gameplay_camera.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/thread.hpp"
#include "code/util/util.hpp"
#include "engine/input/touch_sensor.hpp"

namespace game {

GameplayCamera::GameplayCamera() : Element("gameplay camera") {}

// A null anchor is skipped, so callers can pass on a lookup that found nothing, as onPreview()
// does with map ids.
void insertTempAnchor(CameraFitter& fitter, const std::shared_ptr<CameraAnchor>& anchor) {
  if (!anchor) return;
  anchor->setOn(true);
  fitter.insertAnchor(anchor);
}

void removeTempAnchor(CameraFitter& fitter, const std::shared_ptr<CameraAnchor>& anchor) {
  if (!anchor) return;
  anchor->setOn(false);
  fitter.removeAnchor(anchor);
}

lua::Value fitterHandle(const std::shared_ptr<CameraFitter>& f) {
  return f ? lua::Value(lua::Handle::of(kCameraFitterTag, f)) : lua::Value();
}

std::shared_ptr<CameraFitter> fitterOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<CameraFitter>(kCameraFitterTag);
}

void GameplayCamera::anchorOn(const std::shared_ptr<CameraAnchor>& a) { insertTempAnchor(*fitter, a); }
void GameplayCamera::anchorOff(const std::shared_ptr<CameraAnchor>& a) { removeTempAnchor(*fitter, a); }

// The current cannon may also be in the scene's list and so be let go twice; switching off and
// removing must therefore tolerate a repeat. Anchors that others put in through insertTempAnchor()
// stay unless they are among these.
void GameplayCamera::allAnchorsOff() {
  if (auto c = current_.lock()) anchorOff(c->getAnchor());
  if (auto w = def_.wolf.lock()) anchorOff(w->getAnchor());
  if (def_.cannons)
    for (const auto& c : def_.cannons()) anchorOff(c->getAnchor());
  if (!def_.mapAnchor) return;
  for (int id = 1;; ++id) {  // stops at the first gap in the numbering
    auto a = def_.mapAnchor(id);
    if (!a) break;
    anchorOff(a);
  }
}

// Without a preview group nothing changes. With one out of range the old anchors are already off
// and none replaces them. Group 2 reads groups[1].
void GameplayCamera::onPreview() {
  if (!def_.previewGroup) return;
  allAnchorsOff();
  const int i = *def_.previewGroup;
  if (i < 1 || i > static_cast<int>(def_.groups.size())) return;
  group_ = def_.groups[static_cast<std::size_t>(i - 1)];
  if (def_.cannons)
    for (const auto& c : def_.cannons()) {
      // A cannon without an id matches no group.
      const auto id = c->cannonId();
      for (int want : group_->cannons)
        if (id && *id == want) anchorOn(c->getAnchor());
    }
  if (def_.mapAnchor)
    for (int id : group_->anchors) anchorOn(def_.mapAnchor(id));
}

void GameplayCamera::onEnterCannon() {
  allAnchorsOff();
  auto c = current_.lock();
  if (!c) return;
  // Sized before it is switched on, so the fitter frames the cannon at the zoom the player last
  // chose.
  c->expandAnchor(curScale);
  anchorOn(c->getAnchor());
}

void GameplayCamera::onShootCannon(double) {
  allAnchorsOff();
  if (auto w = def_.wolf.lock()) anchorOn(w->getAnchor());
  fitter->setDamping(camera::kFastDamping);
  // Back to framing anchors, as a double tap in pan() does, so the view follows the wolf.
  fitter->setFitMode(eng::FitMode::Anchors);
}

void GameplayCamera::onReset() { fitter->setDamping(camera::kFastDamping); }

void GameplayCamera::onVictory() {
  allAnchorsOff();
  auto w = def_.wolf.lock();
  if (!w) return;
  anchorOn(w->getAnchor());
  // The wolf's place is read once, at the win; the fit location is not updated here if it moves
  // on.
  const auto at = w->getLoc();
  fitter->setFitLoc(at.x, at.y);
  fitter->setFitScale(camera::kVictoryScale);
}

// curScale outlives the current cannon: onEnterCannon() reads it to size the next anchor.
void GameplayCamera::zoomTo(double scale) {
  fitter->setFitScale(scale);
  if (auto w = def_.wolf.lock()) w->scaleAnchor(scale);
  curScale = scale;
}

namespace {

eng::Vec2 worldOf(const std::shared_ptr<Layer>& layer, eng::Vec2 window) {
  if (!layer || !layer->viewport()) return window;
  return layer->wndToWorld(window.x, window.y);
}

// One finger pans, two pinch; it ends a frame after the last finger is lifted, or at a double tap.
eng::Task<> pan(std::weak_ptr<GameplayCamera> self, std::weak_ptr<Layer> layerRef) {
  if (auto s = self.lock()) s->fitter->setDamping(camera::kFastDamping);
  eng::Vec2 start{};
  double previous = 0;
  bool pinching = false;
  bool first = true;
  for (;;) {
    auto s = self.lock();
    auto* touch = ctx().touch;
    if (!s || !touch) co_return;
    auto layer = layerRef.lock();
    const auto active = touch->activeTouches();
    if (active.size() == 1) {
      const auto* t = touch->touch(active[0]);
      if (t->tapCount >= 2) {
        s->fitter->setFitMode(eng::FitMode::Anchors);
        co_return;
      }
      // The first step records the touch that started the thread, so the view moves only by the
      // finger's own movement.
      if (t->wentDown || first) {
        start = t->pos;
      } else if (!pinching) {
        // Both points go through the same view, so their difference is the finger's move in world
        // units. A move of 10 to the right takes 10 off the target's x, and the world seems to
        // follow the finger. While pinching is still set, the one finger left from a pinch does
        // not pan.
        const auto now = worldOf(layer, t->pos), was = worldOf(layer, start);
        const auto target = s->fitter->getFitLoc();
        s->fitter->setFitLoc(target.x - (now.x - was.x), target.y - (now.y - was.y));
        start = t->pos;
      }
    } else if (active.size() == 2) {
      const auto* a = touch->touch(active[0]);
      const auto* b = touch->touch(active[1]);
      const auto pa = worldOf(layer, a->pos), pb = worldOf(layer, b->pos);
      const double distance = std::hypot(pa.x - pb.x, pa.y - pb.y);
      // The first pinch step only records the distance; scaling starts with the next, against a
      // distance really measured.
      if (b->wentDown || !pinching) {
        previous = distance;
        pinching = true;
      } else {
        s->zoomTo(camera::pinchScale(s->fitter->getFitScale(), distance, previous));
        previous = distance;
      }
    } else if (active.empty()) {
      // The frame of the lift only ends the pinch; the next frame without a touch ends the thread.
      if (touch->up())
        pinching = false;
      else
        co_return;
    }
    first = false;
    // Let go before the wait, or the suspended thread would keep the camera alive.
    s.reset();
    co_await eng::nextFrame();
  }
}

// The lock lasts only for this call, so zoomKeys() holds no camera between frames.
void zoomKeyStep(const std::weak_ptr<GameplayCamera>& self) {
  auto s = self.lock();
  auto* touch = ctx().touch;
  if (!s || !touch) return;
  if (touch->keyPressed(eng::Key::ZoomIn))
    s->zoomTo(camera::keyScale(s->fitter->getFitScale(), true));
  else if (touch->keyPressed(eng::Key::ZoomOut))
    s->zoomTo(camera::keyScale(s->fitter->getFitScale(), false));
}

eng::Task<> zoomKeys(std::weak_ptr<GameplayCamera> self) {
  for (;;) {
    zoomKeyStep(self);
    co_await eng::nextFrame();
  }
}

}  // namespace

void GameplayCamera::update(const std::shared_ptr<Layer>& layer) {
  // A plain engine thread that no container holds: it ends by itself.
  util::runInThread(pan(std::static_pointer_cast<GameplayCamera>(self()), layer));
}

std::shared_ptr<GameplayCamera> loadGameplayCamera(Environment& env, const GameplayCameraDef& def) {
  auto c = env.add(Element::make<GameplayCamera>());
  // The copy keeps the callbacks, so cannons and map anchors made later are still found.
  c->def_ = def;
  c->camera = makeCamera(env);
  c->camera->setLoc(500, 0);
  c->fitter = makeCameraFitter(env);
  c->fitter->setCamera(c->camera);
  c->fitter->setViewport(def.viewWidth, def.viewHeight);
  c->fitter->setMinSize(def.minSize);
  c->fitter->setDamping(camera::kFastDamping);
  if (def.desktopKeys) makeThread(env)->run(zoomKeys(c));
  return c;
}

}  // namespace game
