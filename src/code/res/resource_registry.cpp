/*
 * Looks resources up by key, builds them on first use and keeps them cached until a collection
 * finds no other holder. Top-level names and the entries of kinds both go through lookup and share
 * one cache, with a kind's keys prefixed by its name.
 */
#include "code/res/resource_registry.hpp"

#include "code/context.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/gfx/texture.hpp"
#include "lua/runtime.hpp"

namespace game {

// The type must match exactly, a base class included, because the pointer is stored as void and
// cast straight back. An empty Resource passes for any type, so as() then gives null.
void Resource::checkType(std::type_index wanted) const {
  if (ptr && type != wanted) raise(std::string("resource is a ") + type.name() + ", not a " + wanted.name());
}

std::vector<std::string> ResourceKind::names() const {
  std::vector<std::string> out;
  for (const auto& [n, e] : entries_) out.push_back(n);
  return out;
}

Resource ResourceKind::get(const std::string& name) {
  auto it = entries_.find(name);
  // An unknown name is passed on as null, since lookup tries the cache before it raises.
  return registry_->lookup(name_ + "." + name, it == entries_.end() ? nullptr : &it->second);
}

Resource ResourceRegistry::lookup(const std::string& key, const KindEntry* entry) {
  // The cache comes before the entry, so a factory set again under a cached key does not run until
  // the cached resource is dropped.
  if (auto c = cache_.find(key); c != cache_.end()) {
    log::res(resource::texts::usingCached(key));
    return c->second;
  }
  if (!entry) raise(resource::texts::cannotFindResource(key));
  if (const auto* factory = std::get_if<ResourceFactory>(entry)) {
    // A factory may call back into the registry, as a sprite deck does for its texture. Entries
    // live in maps, whose nodes stay put on insertion, so `entry` remains valid. Nothing is cached
    // until the result is known to be non-empty, so a failed build is tried again next time.
    Resource r = (*factory)();
    if (!r) raise(std::string(resource::texts::kNilResource));
    cache_[key] = r;
    log::res(resource::texts::usingNew(key));
    return r;
  }
  return std::get<Resource>(*entry);  // a plain value: no cache, no log line
}

Resource ResourceRegistry::get(const std::string& name) {
  auto it = entries_.find(name);
  if (it != entries_.end() && std::holds_alternative<std::unique_ptr<ResourceKind>>(it->second)) return {};
  const KindEntry* entry = it == entries_.end() ? nullptr : &std::get<KindEntry>(it->second);
  return lookup(name, entry);
}

ResourceKind& ResourceRegistry::kind(const std::string& name) {
  auto it = entries_.find(name);
  if (it == entries_.end() || !std::holds_alternative<std::unique_ptr<ResourceKind>>(it->second))
    raise(resource::texts::cannotFindResource(name));
  return *std::get<std::unique_ptr<ResourceKind>>(it->second);
}

void ResourceRegistry::set(const std::string& name, KindEntry entry) { entries_[name] = std::move(entry); }

void ResourceRegistry::resources(const std::vector<std::pair<std::string, Registration>>& entries) {
  for (const auto& [name, reg] : entries) {
    if (has(name)) return;
    if (const auto* record = std::get_if<std::map<std::string, ResourceFactory>>(&reg)) {
      auto k = std::make_unique<ResourceKind>(*this, name);
      for (const auto& [n, f] : *record) k->set(n, f);
      entries_[name] = std::move(k);
    } else {
      entries_[name] = KindEntry(std::get<ResourceFactory>(reg));
    }
  }
}

std::shared_ptr<eng::Texture> ResourceRegistry::texture(const std::string& path) {
  // The path itself is the name. The entry outlives a collection, so a dropped texture is read
  // again by the same factory.
  if (!has(path)) {
    set(path, ResourceFactory([path] {
          auto t = eng::Texture::fromFile(path);
          t->setFilter(eng::TextureFilter::Linear);
          return Resource::of(t);
        }));
  }
  return get<eng::Texture>(path);
}

void ResourceRegistry::runGarbageCollector() {
  log::res(resource::texts::kCollectingGarbage);
  // A resource that only the cache holds is unreferenced. Dropping one can leave another
  // unreferenced (a deck's texture), so go on until a pass drops nothing.
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (auto it = cache_.begin(); it != cache_.end();) {
      // A count of 1 is the cache's own reference. With a deck holding a texture whose key sorts
      // first, pass one keeps the texture and drops the deck, pass two drops the texture, and pass
      // three ends the loop.
      if (it->second.ptr.use_count() == 1) {
        it = cache_.erase(it);
        dropped = true;
      } else {
        ++it;
      }
    }
  }
  if (auto* c = GameContext::current(); c && c->lua) c->lua->collectGarbage();
}

ResourceRegistry& res() {
  static ResourceRegistry r;
  return r;
}

void resources(const std::vector<std::pair<std::string, ResourceRegistry::Registration>>& entries) {
  res().resources(entries);
}
std::shared_ptr<eng::Texture> resTexture(const std::string& path) { return res().texture(path); }
void runGarbageCollector() { res().runGarbageCollector(); }

}  // namespace game
