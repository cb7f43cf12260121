#include "code/elements/environment.hpp"

#include <algorithm>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/scene.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"

namespace game {

Rig::Rig(std::weak_ptr<Environment> env) : Element("rig"), env_(std::move(env)) {
  addCleanUpPart([] { log::res("\tcleanUp loadRig"); });
  addCleanUpPart([this] {
    log::res("\tcleanUp decorateAsElementContainer");
    if (auto e = env_.lock()) e->cleanUpFrom(*this);
  });
  resetRig = [this] {
    if (auto e = env_.lock()) e->resetFrom(*this);
  };
}

lua::TableRef Environment::contentEnvironment() {
  if (!content_.valid()) {
    auto* c = GameContext::current();
    if (!c || !c->lua) return {};
    content_ = c->lua->newContentEnvironment();
    content_.setTable("_M", content_);
    bindContentFactories(*this, *c->lua, content_);
  }
  return content_;
}

lua::Value Environment::contentName(std::string_view name) {
  if (auto it = exposed_.find(name); it != exposed_.end()) return it->second.first();
  auto t = contentEnvironment();
  return t.valid() ? t.get(name) : lua::Value();
}

void Environment::setContentName(std::string_view name, const lua::Value& v) {
  if (auto it = exposed_.find(name); it != exposed_.end()) return it->second.second(v);
  auto t = contentEnvironment();
  if (t.valid()) t.set(name, v);
}

namespace {
// Installed on a content environment once it has exposed names: reads and assignments of those go
// to the scene's accessors, every other name behaves as before (reads fall back to the globals,
// assignments stay in the environment). Returns the function that marks a name as exposed.
constexpr const char* kExposeNames = R"lua(
local get, set = ...
local env = _M
local globals = getmetatable(env).__index
local rawset = rawset
local exposed = {}
setmetatable(env, {
  __index = function(_, k)
    if exposed[k] then return get(k) end
    return globals[k]
  end,
  __newindex = function(t, k, v)
    if exposed[k] then set(k, v) else rawset(t, k, v) end
  end,
})
return function(name)
  exposed[name] = true
  rawset(env, name, nil)
end
)lua";
}  // namespace

void Environment::exposeName(const std::string& name, NameGetter get, NameSetter set) {
  exposed_[name] = {std::move(get), std::move(set)};
  auto t = contentEnvironment();
  auto* c = GameContext::current();
  if (!t.valid() || !c || !c->lua) return;
  if (!expose_.valid()) {
    std::weak_ptr<Environment> weak = weak_from_this();
    auto getter = c->lua->makeFunction("get", [weak](lua::Args& a) -> std::vector<lua::Value> {
      auto e = weak.lock();
      if (!e) return {lua::Value()};
      auto it = e->exposed_.find(a.string(1));
      return {it == e->exposed_.end() ? lua::Value() : it->second.first()};
    });
    auto setter = c->lua->makeFunction("set", [weak](lua::Args& a) -> std::vector<lua::Value> {
      auto e = weak.lock();
      if (!e) return {};
      if (auto it = e->exposed_.find(a.string(1)); it != e->exposed_.end()) it->second.second(a.value(2));
      return {};
    });
    auto r = c->lua->runString(kExposeNames, "exposed names", t, {lua::Value(getter), lua::Value(setter)});
    if (!r.empty() && r[0].isFunction()) expose_ = r[0].asFunction();
  }
  if (expose_.valid()) expose_.call({lua::Value(name)});
}

void Environment::registerElement(const ElementPtr& e) {
  if (!e) return;
  if (sceneCleaned_) {
    eng::logLine("WARNING: " + e->kind() + " made in a scene that was already cleaned up; cleaning it up");
    e->cleanUp();
    return;
  }
  entries_.push_back({e, false});
}

std::shared_ptr<Rig> Environment::beginRig() {
  auto rig = Element::make<Rig>(weak_from_this());
  if (sceneCleaned_) {
    eng::logLine("WARNING: rig loaded in a scene that was already cleaned up");
    return rig;
  }
  entries_.push_back({rig, true});
  containers_.push_back({rig.get(), entries_.size()});
  return rig;
}

std::size_t Environment::startOf(const Element& c) const {
  if (std::find(dropped_.begin(), dropped_.end(), &c) != dropped_.end()) return std::string::npos;
  for (const auto& [ptr, start] : containers_)
    if (ptr == &c) return start;
  return std::string::npos;
}

std::vector<ElementPtr> Environment::elementsOf(const Element& c) const {
  std::vector<ElementPtr> out;
  const std::size_t s = startOf(c);
  if (s == std::string::npos) return out;
  for (std::size_t i = s; i < entries_.size(); ++i) {
    out.push_back(entries_[i].element);
    if (entries_[i].isContainer) break;  // the rest belongs to the next container
  }
  return out;
}

ElementPtr Environment::currentContainer() const {
  if (containers_.size() > 1) {
    const Element* last = containers_.back().first;
    for (const auto& e : entries_)
      if (e.element.get() == last) return e.element;
  }
  return scene_.lock();
}

void Environment::cleanUpFrom(const Element& c) {
  const std::size_t s = startOf(c);
  if (s == std::string::npos || walking_) return;
  walking_ = true;
  // Index loop over a list that clean-ups may extend.
  for (std::size_t i = s; i < entries_.size(); ++i) {
    ElementPtr e = entries_[i].element;
    e->cleanUp();  // a Rig only logs here: this walk covers its chain
  }
  walking_ = false;
  // Drop the lists of this container and of every container after it.
  for (const auto& [ptr, start] : containers_)
    if (start >= s) dropped_.push_back(ptr);
  entries_.resize(s);
}

void Environment::resetFrom(const Element& c) {
  const std::size_t s = startOf(c);
  if (s == std::string::npos) return;
  std::size_t i = s;
  cursors_.push_back(&i);
  struct Pop {
    std::vector<std::size_t*>& c;
    ~Pop() { c.pop_back(); }
  } pop{cursors_};
  for (; i < entries_.size(); ++i) {
    if (entries_[i].isContainer) continue;  // the walk goes on into the rig's list itself
    ElementPtr e = entries_[i].element;
    if (e->resetRig) {
      auto fn = e->resetRig;
      fn();
    }
  }
}

void Environment::release(const Element& element) {
  if (walking_ || sceneCleaned_) return;
  // Spent elements are mostly recent: search from the end.
  std::size_t at = entries_.size();
  while (at > 0 && entries_[at - 1].element.get() != &element) --at;
  if (at == 0 || entries_[at - 1].isContainer) return;
  const std::size_t k = at - 1;
  // Keep the element alive until its entry is gone (the entry may hold the last reference).
  const ElementPtr keep = entries_[k].element;
  entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(k));
  for (auto& [ptr, start] : containers_)
    if (start > k) --start;
  // A walk at or past the dropped entry steps back one (unsigned: from 0 it wraps and its ++ gives 0).
  for (std::size_t* cursor : cursors_)
    if (*cursor >= k) --*cursor;
}

}  // namespace game
