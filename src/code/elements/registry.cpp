/*
 * Keeps one list of scene builders and one of rig builders, and finds an entry by the short form
 * of its name. Adding and finding both pass the name through shortName, so different spellings of
 * one name meet. All callers share a single registry, made on first use, and loadRig looks its
 * rigs up there.
 */
#include "code/elements/registry.hpp"

#include "code/elements/environment.hpp"
#include "code/error.hpp"

namespace game {

std::string shortName(std::string_view path) {
  std::string s(path);
  if (s.rfind("rigs/", 0) == 0) s.erase(0, 5);
  // The size must exceed 4, so a bare ".lua" stays whole. "rigs/physics-brick.lua" loses 5
  // characters in front, then 4 behind, and leaves "physics-brick".
  if (s.size() > 4 && s.compare(s.size() - 4, 4, ".lua") == 0) s.resize(s.size() - 4);
  return s;
}

Registry& Registry::instance() {
  static Registry r;
  return r;
}

void Registry::addSceneBuilder(const std::string& name, SceneBuilder b) {
  std::string n = shortName(name);
  if (findScene(n)) raise("scene \"" + n + "\" is registered twice");
  scenes_.emplace_back(std::move(n), std::move(b));
}

void Registry::addRig(const std::string& name, RigBuilder build) {
  std::string n = shortName(name);
  if (findRig(n)) raise("rig \"" + n + "\" is registered twice");
  rigs_.emplace_back(std::move(n), std::move(build));
}

const SceneBuilder* Registry::findScene(std::string_view path) const {
  const std::string n = shortName(path);
  for (const auto& [name, b] : scenes_)
    if (name == n) return &b;
  return nullptr;
}

// The pointer leads into the vector, so it holds only until the next addRig, which may move the
// entries.
const RigBuilder* Registry::findRig(std::string_view path) const {
  const std::string n = shortName(path);
  for (const auto& [name, b] : rigs_)
    if (name == n) return &b;
  return nullptr;
}

Results loadRig(Environment& env, std::string_view path, const Args& args) {
  env.beginRig();
  const RigBuilder* b = Registry::instance().findRig(path);
  if (!b) raise("cannot open " + std::string(path));
  return (*b)(env, args);
}

}  // namespace game
