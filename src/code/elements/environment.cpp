#include "code/elements/environment.hpp"

#include <algorithm>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/scene.hpp"
#include "lua/runtime.hpp"
#include "code/log.hpp"
#include "engine/log.hpp"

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
  auto t = contentEnvironment();
  return t.valid() ? t.get(name) : lua::Value();
}

void Environment::setContentName(std::string_view name, const lua::Value& v) {
  auto t = contentEnvironment();
  if (t.valid()) t.set(name, v);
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
  for (std::size_t i = s; i < entries_.size(); ++i) {
    if (entries_[i].isContainer) continue;  // the walk goes on into the rig's list itself
    ElementPtr e = entries_[i].element;
    if (e->resetRig) {
      auto fn = e->resetRig;
      fn();
    }
  }
}

}  // namespace game
