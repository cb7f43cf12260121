#pragma once
// Scene and rig builders, registered by the names content and code load them by.
//
// A name is registered once: registering it again raises an error (two sources claiming one name
// is a mistake that a lookup would otherwise settle silently).
//
// Names: a scene is registered by its file's short name ("scene-gameplay"), a rig by its short name
// ("physics-brick"). Lookups accept the names as the game writes them: "scene-gameplay.lua",
// "rigs/physics-brick.lua", "rigs/physics-brick" and "physics-brick" all find the same builder.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lua/value.hpp"

namespace game {

class Environment;
class Navigator;
class Scene;

using Args = std::vector<lua::Value>;
using Results = std::vector<lua::Value>;

// The short name of a scene or rig path.
std::string shortName(std::string_view path);

struct SceneBuilder {
  // Makes the (empty) scene object; its kind may derive from Scene.
  std::function<std::shared_ptr<Scene>(Navigator*)> make;
  // Fills it: the scene file's body.
  std::function<void(Scene&, const Args&)> build;
};

using RigBuilder = std::function<Results(Environment&, const Args&)>;

class Registry {
 public:
  static Registry& instance();

  template <class S>
  void addScene(const std::string& name, std::function<void(S&, const Args&)> build);
  void addRig(const std::string& name, RigBuilder build);

  const SceneBuilder* findScene(std::string_view path) const;
  const RigBuilder* findRig(std::string_view path) const;

 private:
  void addSceneBuilder(const std::string& name, SceneBuilder b);
  std::vector<std::pair<std::string, SceneBuilder>> scenes_;
  std::vector<std::pair<std::string, RigBuilder>> rigs_;
};

// Runs a rig: a new Rig becomes the environment's current container, then the builder runs with the
// arguments and its results are returned. A missing rig raises an error (the empty Rig stays
// registered and current).
Results loadRig(Environment& env, std::string_view path, const Args& args = {});

}  // namespace game

#include "code/elements/scene.hpp"

namespace game {
template <class S>
void Registry::addScene(const std::string& name, std::function<void(S&, const Args&)> build) {
  SceneBuilder b;
  b.make = [](Navigator* nav) -> std::shared_ptr<Scene> { return Scene::create<S>(nav); };
  b.build = [build = std::move(build)](Scene& s, const Args& a) { build(static_cast<S&>(s), a); };
  addSceneBuilder(name, std::move(b));
}
}  // namespace game
