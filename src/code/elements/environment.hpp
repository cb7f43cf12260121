#pragma once
// A scene's environment: the place where its scene builder, every rig it loads and every content
// function run in it make their elements, and where the names they share live.
//
// Containers form a chain: the Scene is the first current container; each loadRig makes a new Rig
// current for good, and that Rig is itself an element of the container that was current before.
// Because the current container only moves forward, every container's list ends with the next
// container, so the environment keeps one creation-ordered list of all entries; walking it from a
// container's position is the depth-first walk of that container's chain.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/elements/element.hpp"
#include "lua/table_ref.hpp"
#include "lua/value.hpp"

namespace game {

class Scene;
class Rig;
class Navigator;

class Environment : public std::enable_shared_from_this<Environment> {
 public:
  Environment() = default;
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // The scene of this environment (null once the scene is gone).
  std::shared_ptr<Scene> scene() const { return scene_.lock(); }
  Navigator* nav() const { return nav_; }

  // Registers an element in the current container and returns it. On an environment whose scene
  // has been cleaned up, the element is made, a warning is logged and it is cleaned up at once.
  template <class T>
  std::shared_ptr<T> add(std::shared_ptr<T> e) {
    registerElement(e);
    return e;
  }
  void registerElement(const ElementPtr& e);

  // Makes a new Rig, registers it and makes it the current container (the framework's step of
  // loadRig; the rig registry calls it before it runs the rig's builder).
  std::shared_ptr<Rig> beginRig();

  // The environment content functions of this scene run in (background scripts, a world's
  // set-up): reads fall back to the game's globals, and the names they assign stay here, shared
  // with the scene's rigs through contentName/setContentName. `_M` is the table itself. Made on
  // first use, with the element factories content calls (content_factories.hpp) bound to this
  // environment; invalid without a content runtime.
  lua::TableRef contentEnvironment();
  lua::Value contentName(std::string_view name);
  void setContentName(std::string_view name, const lua::Value& v);

  // Names that the rigs of one scene share are typed fields of the scene's class; the few that
  // content scripts read are exposed here by name (Scene::exposeName): a script's read of the name
  // gives get(), its assignment calls set(), so a rig and a script see one value.
  using NameGetter = std::function<lua::Value()>;
  using NameSetter = std::function<void(const lua::Value&)>;
  void exposeName(const std::string& name, NameGetter get, NameSetter set);

  // The elements of a container, in registration order (the container's `elements`).
  std::vector<ElementPtr> elementsOf(const Element& container) const;
  // The current container (the scene, or the last rig loaded).
  ElementPtr currentContainer() const;

  // Clean-up and reset of the chain that starts at the given container.
  void cleanUpFrom(const Element& container);
  void resetFrom(const Element& container);

  // Drops a spent element (one its owner has cleaned up and replaced, such as a flipbook's old
  // curve and anim) from its container, so that a level restarted many times does not keep every
  // replaced element until the scene's clean-up. Containers are never dropped; during the scene's
  // clean-up nothing is, since the whole list goes anyway.
  void release(const Element& element);

  bool sceneCleaned() const { return sceneCleaned_; }

 private:
  friend class Scene;
  friend class Navigator;

  struct Entry {
    ElementPtr element;
    bool isContainer;  // a Rig: the start of the next container's list
  };
  // Index just past the container's own entry, or npos when it has none (its list was dropped).
  std::size_t startOf(const Element& container) const;

  std::weak_ptr<Scene> scene_;
  Navigator* nav_ = nullptr;
  std::vector<Entry> entries_;
  // Position of each container's first entry; the Scene's is 0.
  std::vector<std::pair<const Element*, std::size_t>> containers_;
  std::vector<const Element*> dropped_;
  bool sceneCleaned_ = false;
  bool walking_ = false;
  // The positions of the reset walks in progress, moved back when release drops an entry before them.
  std::vector<std::size_t*> cursors_;
  lua::TableRef content_;
  std::map<std::string, std::pair<NameGetter, NameSetter>, std::less<>> exposed_;
  lua::FunctionRef expose_;  // marks a name of the content environment as exposed
};

// A Rig: the container of one loadRig.
class Rig : public Element {
 public:
  explicit Rig(std::weak_ptr<Environment> env);
  bool isARig = true;

 private:
  std::weak_ptr<Environment> env_;
};

}  // namespace game
