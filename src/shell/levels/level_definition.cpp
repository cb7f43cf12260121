/*
 * Runs a level's Lua file and checks its table into a LevelDefinition, so that later code can use
 * typed fields instead of raw Lua values. Reader holds the level's path so that its errors name
 * it, and the first failed check ends the read with a LevelFileError. The helpers around it choose
 * a level's path by difficulty, shorten it to a name, and translate queue names, cheat modes and
 * level types through fixed tables.
 */
#include "shell/levels/level_definition.hpp"

#include <cmath>

#include "engine/io/files.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/levels/level_texts.hpp"

namespace game::levels {
namespace {

using lua::Value;

[[noreturn]] void fail(const std::string& m) { throw LevelFileError(m); }

// The finite test is needed because infinity equals its own floor and would pass.
bool isWhole(double d) { return std::isfinite(d) && std::floor(d) == d; }

class Reader {
 public:
  explicit Reader(std::string path) : path_(std::move(path)) {}
  [[noreturn]] void bad(const std::string& what) const { fail(texts::inFile(path_, what)); }

  int whole(const Value& v, const std::string& key) const {
    if (!v.isNumber() || !isWhole(v.asNumber())) bad("'" + key + "' must be a whole number");
    return static_cast<int>(v.asNumber());
  }
  // The entries of a list up to its first gap.
  const std::vector<Value>& list(const Value& v, const std::string& key) const {
    // Hands back the whole array; a caller that wants to stop at a gap tests for nil itself.
    if (!v.isTable()) bad("'" + key + "' must be a list");
    return v.asTable().array;
  }
  // An absent list counts as an empty one. With a gap, {4, 7, nil, 9} gives 4 and 7.
  std::vector<int> ids(const Value& v, const std::string& key) const {
    std::vector<int> out;
    if (v.isNil()) return out;
    for (const Value& e : list(v, key)) {
      if (e.isNil()) break;
      out.push_back(whole(e, key + " entry"));
    }
    return out;
  }

 private:
  std::string path_;
};

struct PowerName {
  const char* name;
  int power;
};
constexpr PowerName kQueueNames[] = {
    {"fire", POWER_FLAME},     {"balloon", POWER_FLOAT}, {"bomb", POWER_BOMB},     {"multibomb", POWER_MULTI_BOMB},
    {"powerball", POWER_BALL}, {"teleport", POWER_POOF}, {"rocket", POWER_ROCKET}, {"steering", POWER_STEERING},
};

struct ModeName {
  const char* name;
  CheatMode mode;
};
constexpr ModeName kCheatModes[] = {{"on", CheatMode::On},
                                    {"mansion", CheatMode::Mansion},
                                    {"free", CheatMode::Free},
                                    {"special", CheatMode::Special},
                                    {"off", CheatMode::Off}};

// levelTypeRules picks rows by index, so the small type must stay first and the big one second.
constexpr LevelTypeRules kLevelTypes[] = {
    {LEVEL_TYPE_SMALL, 112, false, true, true},
    {LEVEL_TYPE_BIG, 80, true, false, false},
};

std::string inRoot(const LevelReadOptions& o, const std::string& path) {
  return o.root.empty() ? path : o.root + "/" + path;
}

}  // namespace

bool LevelDefinition::isBig() const { return levelType == LEVEL_TYPE_BIG; }

// previewGroup counts from 1: with two groups, 1 and 2 give an entry, 0 and 3 give null. The
// pointer goes into groups, so it holds only until that vector changes.
const PreviewGroup* LevelDefinition::preview() const {
  if (!previewGroup || *previewGroup < 1 || static_cast<std::size_t>(*previewGroup) > groups.size()) return nullptr;
  return &groups[static_cast<std::size_t>(*previewGroup) - 1];
}

// A plain string serves every difficulty. A table is looked up by the difficulty's name, and
// without a difficulty or a string under that key there is no path.
std::optional<std::string> chooseLevelPath(const lua::Value& level, const std::optional<std::string>& difficulty) {
  if (level.isString()) return level.asString();
  if (level.isTable() && difficulty) {
    const Value& p = level.field(*difficulty);
    if (p.isString()) return p.asString();
  }
  return std::nullopt;
}

// Drops the folders and the last four characters, whatever they are: "levels/cave.lua" becomes
// "cave". A file name shorter than four characters gives an empty string.
std::string shortLevelName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
}

LevelDefinition readLevelDefinition(lua::Runtime& rt, const std::string& path, const LevelReadOptions& options) {
  if (!eng::fileExists(inRoot(options, path))) fail(texts::missingLevelFile(path));
  lua::TableRef env = rt.newContentEnvironment();
  // Must be set before the chunk runs, since the level file can read it while building its table.
  env.set("LOW_END_DEVICE", Value(options.lowEndDevice));
  std::vector<Value> results;
  try {
    results = rt.runFile(inRoot(options, path), env);
  } catch (const lua::Error& e) {
    const std::string m = e.what();
    fail(m.find(path) == std::string::npos ? texts::inFile(path, m) : m);
  }
  const Reader r(path);
  if (results.empty() || !results.front().isTable()) r.bad("returns no table");
  const Value& t = results.front();

  LevelDefinition d;
  d.path = path;
  d.table = t;
  const Value& type = t.field("levelType");
  if (!type.isNumber() || (type.asNumber() != LEVEL_TYPE_SMALL && type.asNumber() != LEVEL_TYPE_BIG))
    r.bad("'levelType' must be LEVEL_TYPE_SMALL or LEVEL_TYPE_BIG");
  d.levelType = static_cast<int>(type.asNumber());

  const Value& tiled = t.field("tiledFile");
  // The map must already exist at this point; a background file is only named here and not looked
  // for.
  if (!tiled.isString() || !eng::fileExists(inRoot(options, tiled.asString())))
    fail(texts::missingTiledFile(tiled.isString() ? tiled.asString() : "nil", path));
  d.tiledFile = tiled.asString();

  // An inline table wins, and backgroundDataFile is then not even checked. The table is kept raw,
  // without reading its keys.
  if (const Value& bg = t.field("backgroundData"); !bg.isNil()) {
    if (!bg.isTable()) r.bad("'backgroundData' must be a background table");
    d.backgroundData = bg;
  } else {
    const Value& f = t.field("backgroundDataFile");
    if (!f.isString()) r.bad("'backgroundDataFile' must name a background file (or 'backgroundData' be given)");
    d.backgroundDataFile = f.asString();
  }

  if (const Value& g = t.field("groups"); !g.isNil())
    for (const Value& e : r.list(g, "groups")) {
      if (e.isNil()) break;
      if (!e.isTable()) r.bad("'groups' entries must be tables of 'anchors' and 'cannons'");
      d.groups.push_back({r.ids(e.field("anchors"), "groups.anchors"), r.ids(e.field("cannons"), "groups.cannons")});
    }
  if (const Value& p = t.field("previewGroup"); !p.isNil()) {
    // The groups have to be read before this, as preview() checks the number against them: 3 with
    // two groups is rejected.
    d.previewGroup = r.whole(p, "previewGroup");
    if (!d.preview()) r.bad("'previewGroup' " + std::to_string(*d.previewGroup) + " names no entry of 'groups'");
  }
  if (const Value& p = t.field("previewDuration"); !p.isNil()) {
    if (!p.isNumber() || p.asNumber() < 0) r.bad("'previewDuration' must be a number of seconds");
    d.previewDuration = p.asNumber();
  }
  if (const Value& q = t.field("queue"); !q.isNil())
    for (const Value& e : r.list(q, "queue")) {
      if (e.isNil()) break;
      if (!e.isTable() || !e.field("powerup").isString()) r.bad("'queue' entries need a 'powerup' name");
      QueueEntry qe;
      qe.powerup = e.field("powerup").asString();
      // No amount means one. The name is not checked against the known powers here; queuePowers
      // skips those it does not know.
      qe.amount = e.field("amount").isNil() ? 1 : r.whole(e.field("amount"), "queue.amount");
      d.queue.push_back(std::move(qe));
    }
  if (const Value& c = t.field("cheatMode"); !c.isNil()) {
    bool known = false;
    for (const auto& m : kCheatModes)
      if (c.isString() && c.asString() == m.name) {
        d.cheatMode = m.mode;
        known = true;
      }
    if (!known) r.bad("'cheatMode' must be \"on\", \"mansion\", \"free\", \"special\" or \"off\"");
  }
  if (const Value& c = t.field("clearColor"); !c.isNil()) {
    const auto& l = r.list(c, "clearColor");
    std::array<double, 4> rgba{};
    for (std::size_t i = 0; i < 4; ++i) {
      // A list that is too short or has a gap fails here; entries after the fourth are ignored.
      if (i >= l.size() || !l[i].isNumber()) r.bad("'clearColor' must be four numbers {r, g, b, a}");
      rgba[i] = l[i].asNumber();
    }
    d.clearColor = rgba;
  }
  if (d.isBig() && !d.clearColor) r.bad("a big level needs 'clearColor'");
  if (const Value& c = t.field("cannons"); !c.isNil())
    for (const Value& e : r.list(c, "cannons")) {
      if (e.isNil()) break;
      if (!e.isTable()) r.bad("'cannons' entries must be tables");
      CannonEntry ce;
      if (!e.field("default").isNil()) ce.defaultShots = r.whole(e.field("default"), "cannons.default");
      if (!e.field("shoot").isNil()) ce.shoot = r.whole(e.field("shoot"), "cannons.shoot");
      d.cannons.push_back(ce);
    }
  return d;
}

std::optional<int> powerOfQueueName(const std::string& name) {
  for (const auto& p : kQueueNames)
    if (name == p.name) return p.power;
  return std::nullopt;
}

// Expands the queue in order: 2 of "bomb" then 1 of "fire" gives POWER_BOMB, POWER_BOMB,
// POWER_FLAME. An amount of zero or less adds nothing.
std::vector<int> queuePowers(const std::vector<QueueEntry>& queue) {
  std::vector<int> out;
  for (const auto& e : queue)
    if (auto p = powerOfQueueName(e.powerup))
      for (int i = 0; i < e.amount; ++i) out.push_back(*p);
  return out;
}

const char* cheatModeName(CheatMode m) {
  for (const auto& e : kCheatModes)
    if (e.mode == m) return e.name;
  return "on";
}

bool cheatModeHasWheel(CheatMode m) { return m != CheatMode::Off; }
bool cheatModeIsFree(CheatMode m) { return m == CheatMode::Free || m == CheatMode::Special; }

// Any type other than the big one gets the small rules, so an unknown number does not fail here.
const LevelTypeRules& levelTypeRules(int levelType) {
  return levelType == LEVEL_TYPE_BIG ? kLevelTypes[1] : kLevelTypes[0];
}

}  // namespace game::levels
