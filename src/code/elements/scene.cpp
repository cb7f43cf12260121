#include "code/elements/scene.hpp"

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "engine/engine.hpp"

namespace game {

Scene::Scene(std::string kind) : Element(std::move(kind)), env_(std::make_shared<Environment>()) {}

Scene::~Scene() = default;

void Scene::attach(Navigator* nav) {
  nav_ = nav;
  env_->nav_ = nav;
  env_->scene_ = selfScene();
  env_->containers_.push_back({this, 0});
  addCleanUpPart([this] { cleanUpOwn(); });
  // The container part runs after the scene's own.
  addCleanUpPart([this] {
    log::res("\tcleanUp decorateAsElementContainer");
    env_->cleanUpFrom(*this);
  });
}

void Scene::cleanUpOwn() {
  log::res("cleanUp scene");
  auto layers = std::move(layers_);
  layers_.clear();
  for (auto& l : layers) l->cleanUp();
  particleTable.clear();
  cleaned_ = true;
  env_->sceneCleaned_ = true;
}

void Scene::pushLayer(const std::shared_ptr<Layer>& layer) {
  if (!layer) raise("expected layer but got \"nil\" instead");
  layers_.push_back(layer);
}

void Scene::navEvent(int event) {
  pending_ = event;
  lastEvent = event;
}

// Yields at least once. While an event is pending the simulation clock is asked to reset (the
// event usually ends a long load). The wait ends on a pending event when the scene has been cleaned
// up, when no event was wanted, or when it is the wanted one; a pending event that is not wanted
// stays pending until the next navEvent replaces it. The pending event is cleared at the end.
eng::Task<> Scene::waitEvent(std::optional<int> wanted) {
  auto self = selfScene();
  for (;;) {
    co_await eng::nextFrame();
    // A scene cleaned up while waiting ends the wait at once: nothing will raise its events now.
    if (cleaned_) break;
    if (pending_) {
      if (auto* c = GameContext::current(); c && c->engine) c->engine->clock().requestReset();
      if (!wanted || *pending_ == *wanted) break;
    }
  }
  pending_.reset();
}

eng::Task<> Scene::navGoto() {
  if (nav_) nav_->gotoScene(selfScene());
  co_await eng::nextFrame();
}

eng::Task<> Scene::navPush() {
  if (nav_) nav_->pushScene(selfScene());
  co_await eng::nextFrame();
}

void Scene::reset() { env_->resetFrom(*this); }

}  // namespace game
