#pragma once
// A Scene: what the navigator's loadScene builds. It is the first container of its environment,
// holds its layers (drawn in push order, first at the back), its shared particle effects and its
// events. Fields that its builder sets stay readable after clean-up; its elements do not.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "code/elements/element.hpp"
#include "code/elements/environment.hpp"
#include "code/kinds/particle_effect.hpp"
#include "engine/task.hpp"

namespace game {

class Layer;
class Navigator;

class Scene : public Element {
 public:
  // Makes a scene (of a kind derived from Scene, for scenes with fields of their own) and its
  // environment; the scene becomes the environment's first container.
  template <class T = Scene>
  static std::shared_ptr<T> create(Navigator* nav) {
    auto s = Element::make<T>();
    s->attach(nav);
    return s;
  }

  explicit Scene(std::string kind = "scene");
  ~Scene() override;

  Environment& env() const { return *env_; }

  void pushLayer(const std::shared_ptr<Layer>& layer);
  const std::vector<std::shared_ptr<Layer>>& getLayers() const { return layers_; }

  // The scene's particle effects by key, empty when the scene is made; the scene's rigs read them
  // from here. Clean-up drops the table (the effects' systems and emitters are scene elements).
  ParticleTable particleTable;

  // Raises an event: it becomes the pending event and lastEvent.
  void navEvent(int event);
  std::optional<int> lastEvent;
  std::optional<int> pendingEvent() const { return pending_; }
  // Waits frame by frame for the wanted event (any event without one); see the rules in scene.cpp.
  eng::Task<> waitEvent(std::optional<int> wanted = std::nullopt);
  // Makes this the only scene of the navigator's stack, then yields once.
  eng::Task<> navGoto();
  // Pushes this scene over the current one, then yields once.
  eng::Task<> navPush();

  // Restarts every rig of the scene (every element with a resetRig, in creation order).
  void reset();

  bool isPopup = false;
  bool cleaned() const { return cleaned_; }

  // Hooks the builder may set.
  std::function<void()> start;
  std::function<void()> onFocus;

  // The scene's elements (its `elements` list): empty once cleaned up.
  std::vector<ElementPtr> elements() const { return env_->elementsOf(*this); }

  std::shared_ptr<Scene> selfScene() const { return std::static_pointer_cast<Scene>(self()); }

  // Exposes a typed field of the scene's class (S, derived from Scene) to the scene's content
  // environment under a name: content scripts read and assign the field itself. An absent value
  // reads as nil, and nil assigned makes it absent. T is double, bool or std::string.
  template <class S, class T>
  void exposeName(const std::string& name, std::optional<T> S::*field);

 private:
  void attach(Navigator* nav);
  void cleanUpOwn();

  std::shared_ptr<Environment> env_;
  std::vector<std::shared_ptr<Layer>> layers_;
  std::optional<int> pending_;
  bool cleaned_ = false;
  Navigator* nav_ = nullptr;
};

// The scene behind a weak handle while it is live: null once it is gone or cleaned up, so a
// callback or a coroutine that outlives its scene does nothing.
template <class S>
std::shared_ptr<S> lockLive(const std::weak_ptr<S>& weak) {
  static_assert(std::is_base_of_v<Scene, S>);
  auto s = weak.lock();
  return s && !s->cleaned() ? s : nullptr;
}

template <class S, class T>
void Scene::exposeName(const std::string& name, std::optional<T> S::*field) {
  static_assert(std::is_base_of_v<Scene, S>);
  std::weak_ptr<Scene> weak = selfScene();
  auto get = [weak, field]() -> lua::Value {
    auto s = std::static_pointer_cast<S>(weak.lock());
    if (!s || !((*s).*field)) return {};
    return lua::Value(*((*s).*field));
  };
  auto set = [weak, field](const lua::Value& v) {
    auto s = std::static_pointer_cast<S>(weak.lock());
    if (!s) return;
    auto& f = (*s).*field;
    if (v.isNil()) {
      f.reset();
    } else if constexpr (std::is_same_v<T, bool>) {
      f = v.truthy();
    } else if constexpr (std::is_same_v<T, double>) {
      f = v.asNumber();
    } else {
      static_assert(std::is_same_v<T, std::string>, "a number, a truth value or a text");
      f = v.asString();
    }
  };
  env_->exposeName(name, std::move(get), std::move(set));
}

}  // namespace game
