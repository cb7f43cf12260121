/*
 * Builds scenes and keeps them on a stack, from which it derives the list of layers to draw.
 * loadScene only builds a scene; pushing it is a separate step. Changes to the draw list also
 * raise passesVersion_.
 */
#include "code/elements/navigator.hpp"

#include "code/context.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "engine/engine.hpp"

namespace game {

std::shared_ptr<Scene> Navigator::loadScene(std::string_view file, const Args& args) {
  const SceneBuilder* b = Registry::instance().findScene(file);
  if (!b) raise("cannot open " + std::string(file));
  auto scene = b->make(this);
  if (auto* c = GameContext::current(); c && c->engine) c->engine->clock().requestReset();
  try {
    b->build(*scene, args);
  } catch (...) {
    // A scene that fails half-way leaves nothing behind: its elements are cleaned up.
    scene->cleanUp();
    throw;
  }
  return scene;
}

void Navigator::gotoScene(const std::shared_ptr<Scene>& s) {
  if (!s) return;
  clearStack();
  pushScene(s);
}

void Navigator::pushScene(const std::shared_ptr<Scene>& s) {
  if (!s) return;
  stack_.push_back(s);
  refreshRenderStack(s);
}

void Navigator::pushPopup(const std::shared_ptr<Scene>& p) {
  if (!p) return;
  stack_.push_back(p);
  p->isPopup = true;
  current_ = p;
  if (p->onFocus) p->onFocus();
  addPasses(*p);
}

void Navigator::popScene() {
  if (stack_.empty()) return;
  auto top = stack_.back();
  // The scene is still on the stack while its clean-up parts run.
  top->cleanUp();
  stack_.pop_back();
  if (stack_.empty()) {
    // Nothing is left to show: no current scene and nothing drawn.
    current_.reset();
    passes_.clear();
    ++passesVersion_;
    return;
  }
  refreshRenderStack(stack_.back());
}

void Navigator::swapPopup(const std::shared_ptr<Scene>& s) {
  if (!s) return;
  // Popping first refocuses the scene below, if any, so its onFocus runs before the popup's.
  popScene();
  pushPopup(s);
}

void Navigator::clearStack() {
  flashAnimTable.clear();
  // The list is moved out first, so clean-up parts that reach the navigator see an empty stack.
  auto stack = std::move(stack_);
  stack_.clear();
  for (auto& s : stack) s->cleanUp();
  current_.reset();
  if (runGarbageCollector) runGarbageCollector();
}

void Navigator::addPasses(const Scene& s) {
  for (const auto& l : s.getLayers()) passes_.push_back(l);
  ++passesVersion_;
}

// Rebuilds the draw list from nothing. A popup needs the whole stack, bottom first: with A, P and
// Q stacked, popping Q while P is a popup draws A, then P, then the frame layer.
void Navigator::refreshRenderStack(const std::shared_ptr<Scene>& s) {
  passes_.clear();
  ++passesVersion_;
  if (!s) return;
  current_ = s;
  if (s->isPopup)
    for (const auto& below : stack_) addPasses(*below);
  else
    addPasses(*s);
  if (s->onFocus) s->onFocus();
  if (frameLayer_) passes_.push_back(frameLayer_);
  ++passesVersion_;
}

}  // namespace game
