/*
 * Turns a background's Lua table into a checked BackgroundDefinition. A background file is run
 * first and the table it returns goes through the same reader as an inline one, so both follow one
 * set of rules. Reading stops at the first key of the wrong form with a LevelFileError, and no
 * partly filled record gets out.
 */
#include "shell/levels/background_definition.hpp"

#include "engine/io/files.hpp"
#include "lua/runtime.hpp"
#include "shell/levels/level_definition.hpp"
#include "shell/levels/level_texts.hpp"

namespace game::levels {
namespace {

using lua::Value;

[[noreturn]] void bad(const std::string& where, const std::string& what) {
  throw LevelFileError(texts::inFile(where, what));
}

// An absent key gives the fallback, while a present one of another type is an error, so a wrong
// value does not pass silently as the default. entry is a prefix such as "layer 2: ", empty for
// top-level keys.
double number(const Value& t, const char* key, double fallback, const std::string& where,
              const std::string& entry = {}) {
  const Value& v = t.field(key);
  if (v.isNil()) return fallback;
  if (!v.isNumber()) bad(where, entry + "'" + key + "' must be a number");
  return v.asNumber();
}

bool flag(const Value& t, const char* key) { return t.field(key).truthy(); }

}  // namespace

// The first main entry wins if several are marked. An entry at index 2 gives 3.
std::optional<int> BackgroundDefinition::mainNumber() const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].main) return static_cast<int>(i) + 1;
  return std::nullopt;
}

// Without an explicit value, main number 3 gives 2, a main entry in first place gives 0, and no
// main entry at all gives -1.
int BackgroundDefinition::effectsInsert() const {
  if (fxLayerInsert) return *fxLayerInsert;
  return mainNumber().value_or(0) - 1;
}

BackgroundDefinition readBackgroundTable(const lua::Value& t, const std::string& where, bool inlineDefinition) {
  if (!t.isTable()) bad(where, "the background must be a table");
  BackgroundDefinition d;
  d.table = t;
  if (!inlineDefinition) {
    const Value& f = t.field("tiledFile");
    if (!f.isString()) bad(where, "'tiledFile' must name the background map");
    d.tiledFile = f.asString();
  }
  d.xOffset = number(t, "xOffset", 0, where);
  d.yOffset = number(t, "yOffset", 0, where);
  const Value& layers = t.field("layers");
  if (!layers.isTable()) bad(where, "'layers' must be a list of background layers");
  for (const Value& e : layers.asTable().array) {
    if (e.isNil()) break;
    // Each earlier entry has added one layer, so the size plus 1 is this entry's place in the Lua
    // list.
    const std::string entry = "layer " + std::to_string(d.layers.size() + 1) + ": ";
    if (!e.isTable()) bad(where, entry + "must be a table");
    BackgroundLayer l;
    l.main = flag(e, "main");
    // A main entry needs no name, and its parallax, repeat and shade keys are not looked at, so
    // they keep the defaults.
    if (!l.main) {
      if (!e.field("name").isString()) bad(where, entry + "'name' must be the map layer's name");
      l.name = e.field("name").asString();
      l.xParallax = number(e, "xParallax", 1, where, entry);
      l.yParallax = number(e, "yParallax", 1, where, entry);
      l.xRepeat = flag(e, "xRepeat");
      l.yRepeat = flag(e, "yRepeat");
      l.shade = flag(e, "skyShade")    ? Shade::Sky
                : flag(e, "backShade") ? Shade::Back
                : flag(e, "foreShade") ? Shade::Fore
                                       : Shade::None;
    }
    d.layers.push_back(std::move(l));
  }
  if (const Value& f = t.field("FXLayerInsert"); !f.isNil())
    d.fxLayerInsert = static_cast<int>(number(t, "FXLayerInsert", 0, where));
  if (const Value& s = t.field("script"); !s.isNil()) {
    if (!s.isFunction()) bad(where, "'script' must be a function");
    d.script = s;
  }
  if (const Value& m = t.field("musicFile"); !m.isNil()) {
    if (!m.isString()) bad(where, "'musicFile' must be a path");
    d.musicFile = m.asString();
  }
  if (const Value& a = t.field("ambientSounds"); !a.isNil()) {
    if (!a.isTable()) bad(where, "'ambientSounds' must be a list of sound channels");
    d.ambientSounds = a;
  }
  return d;
}

BackgroundDefinition readBackgroundFile(lua::Runtime& rt, const std::string& path, const std::string& root) {
  const std::string file = root.empty() ? path : root + "/" + path;
  if (!eng::fileExists(file)) throw LevelFileError("could not find background data file named " + texts::quoted(path));
  std::vector<Value> results;
  try {
    results = rt.runFile(file, rt.newContentEnvironment());
  } catch (const lua::Error& e) {
    const std::string m = e.what();
    // An error text that already names the path goes out as it is, so the path is not given twice.
    throw LevelFileError(m.find(path) == std::string::npos ? texts::inFile(path, m) : m);
  }
  if (results.empty() || !results.front().isTable()) bad(path, "returns no table");
  return readBackgroundTable(results.front(), path, false);
}

}  // namespace game::levels
