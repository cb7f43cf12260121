#pragma once
// The resource registry (`res`): fonts, sprite decks and textures shared by every scene and rig.
//
// Entries are factories, kinds (a named map of factories: `font`, `spritedeck`) or plain values.
// A resource is built by its factory the first time it is asked for, then cached under its key
// (the name; inside a kind, the kind name, a point and the name: "spritedeck.gameplay"). The cache
// holds strongly until runGarbageCollector, which drops every resource that nothing else holds
// (repeatedly, so a texture held only by a dropped deck goes in the same collection). Nothing is
// released between collections, so two lookups without one in between give the same object.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <variant>
#include <vector>

namespace eng {
class Texture;
}

namespace game {

// A built resource of any type, with the type it was built as.
struct Resource {
  std::shared_ptr<void> ptr;
  std::type_index type = typeid(void);

  template <class T>
  static Resource of(std::shared_ptr<T> p) {
    Resource r;
    r.type = typeid(T);
    r.ptr = std::move(p);
    return r;
  }
  explicit operator bool() const { return ptr != nullptr; }
  // The resource as T; raises when it was built as another type.
  template <class T>
  std::shared_ptr<T> as() const {
    checkType(typeid(T));
    return std::static_pointer_cast<T>(ptr);
  }

 private:
  void checkType(std::type_index wanted) const;
};

// Returns an empty Resource for "nothing" (the registry then raises).
using ResourceFactory = std::function<Resource()>;
// A kind's entry: a factory or a plain value.
using KindEntry = std::variant<ResourceFactory, Resource>;

class ResourceRegistry;

class ResourceKind {
 public:
  ResourceKind(ResourceRegistry& registry, std::string name) : registry_(&registry), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  // Writing a field of a kind adds to it.
  void set(const std::string& name, KindEntry entry) { entries_[name] = std::move(entry); }
  bool has(const std::string& name) const { return entries_.count(name) != 0; }
  std::vector<std::string> names() const;

  // Reading a field: the cached or freshly built resource (see ResourceRegistry::get).
  Resource get(const std::string& name);
  template <class T>
  std::shared_ptr<T> get(const std::string& name) {
    return get(name).as<T>();
  }

 private:
  friend class ResourceRegistry;
  ResourceRegistry* registry_;
  std::string name_;
  std::map<std::string, KindEntry> entries_;
};

class ResourceRegistry {
 public:
  // What `resources` takes per entry: a record of factories (a kind) or one factory.
  using Registration = std::variant<std::map<std::string, ResourceFactory>, ResourceFactory>;

  ResourceRegistry() = default;
  ResourceRegistry(const ResourceRegistry&) = delete;
  ResourceRegistry& operator=(const ResourceRegistry&) = delete;

  // Reading a top-level name: the cached resource ("using cached"), else the factory's fresh one
  // ("using new"; raises "resource function returned a nil value" when it gives nothing), else a
  // plain value unchanged; raises "cannot find resource" for a name with no entry. A kind name
  // gives an empty Resource here: use kind().
  Resource get(const std::string& name);
  template <class T>
  std::shared_ptr<T> get(const std::string& name) {
    return get(name).as<T>();
  }
  // The kind of that name; raises "cannot find resource" when there is no such entry.
  ResourceKind& kind(const std::string& name);
  // A resource inside a kind ("font", "happyday16").
  Resource get(const std::string& kindName, const std::string& name) { return kind(kindName).get(name); }
  template <class T>
  std::shared_ptr<T> get(const std::string& kindName, const std::string& name) {
    return get(kindName, name).as<T>();
  }

  // Writing a name registers a factory or a plain value under it.
  void set(const std::string& name, KindEntry entry);
  bool has(const std::string& name) const { return entries_.count(name) != 0; }

  // Registers kinds and single factories. An entry whose name is already registered stops the
  // call: it and the entries after it are ignored, the ones before stay registered.
  void resources(const std::vector<std::pair<std::string, Registration>>& entries);

  // The shared texture of an image path (linear filtering), registered on first use.
  std::shared_ptr<eng::Texture> texture(const std::string& path);

  // Logs "collecting garbage", drops every cached resource that nothing else holds (until none is
  // left to drop) and runs the content interpreter's full collection when there is one.
  void runGarbageCollector();

  bool isCached(const std::string& key) const { return cache_.count(key) != 0; }
  std::size_t cacheSize() const { return cache_.size(); }

 private:
  friend class ResourceKind;
  Resource lookup(const std::string& key, const KindEntry* entry);

  std::map<std::string, std::variant<KindEntry, std::unique_ptr<ResourceKind>>> entries_;
  std::map<std::string, Resource> cache_;
};

// The game's one registry (the global `res`).
ResourceRegistry& res();
// `resources`, `resTexture` and `runGarbageCollector` of the game's registry.
void resources(const std::vector<std::pair<std::string, ResourceRegistry::Registration>>& entries);
std::shared_ptr<eng::Texture> resTexture(const std::string& path);
void runGarbageCollector();

}  // namespace game
