/*
 * Runs a world's Lua file in an environment of its own and turns the table it returns into a
 * checked WorldDefinition. Bad content raises WorldFileError with the file's name, so a caller
 * gets a complete world or none. The functions found in the table are kept and run later: the
 * scene calls runInitObjects and runInitTileAnimation with its own environment, and a node's
 * callbacks go through WorldCallback. The environment and the reader share an Identity, which lets
 * the file's calls to setAnyNodeGameState be checked against the world that was read. makeMapNode
 * finally joins a node with its place on the map.
 */
#include "shell/worlds/world_definition.hpp"

#include <cmath>
#include <utility>

#include "code/elements/registry.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/worlds/worlds_texts.hpp"

namespace game::worlds {
namespace {

using lua::Value;

[[noreturn]] void fail(const std::string& message) { throw WorldFileError(message); }

// A Lua message already names the chunk ("path:line: ..."); one raised by native code may not.
std::string naming(const std::string& path, const std::string& message) {
  // A message that already contains the path is kept as it is, so the file is not named twice.
  return message.find(path) == std::string::npos ? texts::inFile(path, message) : message;
}

// Infinity equals its own floor, so the finite test is what rejects it.
bool isWhole(double d) { return std::isfinite(d) && std::floor(d) == d; }

// What the checked setAnyNodeGameState compares a call against; known once the file's table has
// been read.
struct Identity {
  // Set before the file runs, so that calls made during the run can be logged with it.
  std::string path;
  std::string name;
  int nodeCount = 0;
  // Stays false while the file is running and after a failed read, and until it is true each
  // setAnyNodeGameState call is logged and dropped.
  bool known = false;
};

// The installed functions share ownership of id, because the file's callbacks can still call them
// long after the read has returned.
lua::TableRef makeWorldEnvironment(lua::Runtime& rt, const WorldBindings& b, std::shared_ptr<Identity> id) {
  lua::TableRef env = rt.newContentEnvironment();

  env.set("setAnyNodeGameState",
          rt.makeFunction("setAnyNodeGameState", [id, set = b.setAnyNodeGameState](lua::Args& a) -> std::vector<Value> {
            const std::string world = a.string(1);
            const double node = a.number(2);
            const double state = a.number(3);
            const bool destroy = a.boolean(4);
            // The node is compared while it is still a double, so NaN, 2.5 or a huge number never
            // reaches the cast to int. In a world of 18 nodes, 1 to 18 pass and 19 is logged.
            if (!id->known || world != id->name || !isWhole(node) || node < 1 || node > id->nodeCount) {
              eng::logLine(texts::nodeOutsideWorld(id->path, world, node));
              return {};
            }
            // A state the rule does not know (NaN, fractional, out of range) changes nothing.
            if (!isWhole(state) || state < -1e6 || state > 1e6) {
              eng::logLine(texts::badNodeState(id->path, eng::numberText(state)));
              return {};
            }
            // Without a bound setter a valid call does nothing.
            if (set) set(world, static_cast<int>(node), static_cast<int>(state), destroy);
            return {};
          }));

  env.set("setClearColor",
          rt.makeFunction("setClearColor", [set = b.setClearColor](lua::Args& a) -> std::vector<Value> {
            const double r = a.number(1), g = a.number(2), bl = a.number(3), al = a.number(4);
            if (set) set(r, g, bl, al);
            return {};
          }));

  // Without a rig environment nothing is installed, and the name keeps whatever meaning env
  // already gives it.
  if (b.rigEnvironment)
    env.set("loadRig", rt.makeFunction("loadRig", [rigs = b.rigEnvironment](lua::Args& a) -> std::vector<Value> {
      std::vector<Value> args;
      // The first argument is the rig's path; the rest are passed on in order, so loadRig(path, 5,
      // 7) hands over 5 and 7.
      for (int i = 2; i <= a.size(); ++i) args.push_back(a.value(i));
      return loadRig(*rigs, a.string(1), args);
    }));
  return env;
}

// Reading the returned table. Every failure names the file, and the node where there is one.
class TableReader {
 public:
  explicit TableReader(std::string path) : path_(std::move(path)) {}

  [[noreturn]] void failTop(const std::string& what) const { fail(texts::inFile(path_, what)); }
  [[noreturn]] void failNode(int node, const std::string& what) const { fail(texts::inNode(path_, node, what)); }

  std::string requiredText(const Value& t, const char* key) const {
    const Value& v = t.field(key);
    if (!v.isString()) failTop(std::string("'") + key + "' must be text (" + Value::kindName(v.kind()) + " found)");
    return v.asString();
  }

  // Each channel is a Lua table used in two ways: its list part holds the clip paths and its named
  // fields hold the settings. Both lists end at their first nil.
  std::vector<AmbientChannel> ambientSounds(const Value& v) const {
    if (!v.isTable()) failTop("'ambientSounds' must be a list of sound channels");
    std::vector<AmbientChannel> out;
    for (const Value& ch : v.asTable().array) {
      if (ch.isNil()) break;
      const std::string where = "ambient channel " + std::to_string(out.size() + 1);
      if (!ch.isTable()) failTop(where + " must be a list of sound files");
      AmbientChannel c;
      for (const Value& clip : ch.asTable().array) {
        if (clip.isNil()) break;
        if (!clip.isString()) failTop(where + " must list sound file paths");
        c.clips.push_back(clip.asString());
      }
      // A channel that is kept therefore has at least one clip.
      if (c.clips.empty()) failTop(where + " lists no sound file");
      // An absent setting leaves the default of AmbientChannel in place, here and for the three
      // settings below.
      if (const Value& x = ch.field("volume"); !x.isNil()) c.volume = number(x, where + ": 'volume'");
      if (const Value& x = ch.field("nodelay"); !x.isNil()) {
        if (x.kind() != Value::Kind::Boolean) failTop(where + ": 'nodelay' must be true or false");
        c.nodelay = x.asBoolean();
      }
      if (const Value& x = ch.field("mindelay"); !x.isNil()) c.mindelay = whole(x, where + ": 'mindelay'");
      if (const Value& x = ch.field("maxdelay"); !x.isNil()) c.maxdelay = whole(x, where + ": 'maxdelay'");
      out.push_back(std::move(c));
    }
    return out;
  }

  std::vector<WorldNode> nodes(const Value& v) const {
    if (!v.isTable()) failTop("'nodes' must be a list of nodes");
    const auto& list = v.asTable().array;
    // The nodes are counted before any is converted, because a link may lead forward: node 1 can
    // point to node 2, which has not been read yet, and is checked against the count alone.
    std::size_t count = 0;
    while (count < list.size() && !list[count].isNil()) ++count;  // the nodes end at the first gap
    if (count == 0) failTop("'nodes' holds no node");
    std::vector<WorldNode> out;
    for (std::size_t i = 0; i < count; ++i)
      out.push_back(node(list[i], static_cast<int>(i) + 1, static_cast<int>(count)));
    return out;
  }

 private:
  double number(const Value& v, const std::string& what) const {
    if (!v.isNumber()) failTop(what + " must be a number");
    return v.asNumber();
  }
  int whole(const Value& v, const std::string& what) const {
    // The limit of a thousand million fits in an int, so the cast below cannot overflow.
    if (!v.isNumber() || !isWhole(v.asNumber()) || std::fabs(v.asNumber()) > 1e9)
      failTop(what + " must be a whole number from -1000000000 to 1000000000");
    return static_cast<int>(v.asNumber());
  }

  // Both bounds are included, and they are tested on the double before the cast.
  int nodeWhole(int id, const Value& v, const std::string& key, int lo, int hi) const {
    if (!v.isNumber() || !isWhole(v.asNumber()) || v.asNumber() < lo || v.asNumber() > hi)
      failNode(id, "'" + key + "' must be a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
    return static_cast<int>(v.asNumber());
  }

  WorldNode node(const Value& v, int id, int count) const {
    if (!v.isTable()) failNode(id, "must be a table");
    WorldNode n;
    n.type = nodeWhole(id, v.field("type"), "type", OVERWORLD_NODE_TYPE_START, OVERWORLD_NODE_TYPE_MINE);
    // Only level nodes must have a default state and a level. Other types may leave them out, but
    // a value that is present is checked in the same way.
    const bool isLevel = n.type == OVERWORLD_NODE_TYPE_LEVEL;

    if (const Value& s = v.field("defaultState"); !s.isNil())
      n.defaultState = nodeWhole(id, s, "defaultState", LEVEL_STATE_LOCKED, LEVEL_STATE_COMPLETED_HARD);
    else if (isLevel)
      failNode(id, "a level node needs 'defaultState'");

    if (const Value& l = v.field("level"); !l.isNil())
      n.level = level(id, l);
    else if (isLevel)
      failNode(id, "a level node needs 'level'");

    if (const Value& s = v.field("name"); !s.isNil()) {
      if (!s.isString()) failNode(id, "'name' must be text");
      n.name = s.asString();
    }
    // The upper bound is 1073741824, which still fits in an int.
    if (const Value& p = v.field("price"); !p.isNil()) n.price = nodeWhole(id, p, "price", 0, 1 << 30);

    n.left = link(id, v, "left", count);
    n.right = link(id, v, "right", count);
    n.up = link(id, v, "up", count);
    n.down = link(id, v, "down", count);
    n.onWin = callback(id, v, "onWin");
    n.onSecret = callback(id, v, "onSecret");
    return n;
  }

  NodeLevel level(int id, const Value& v) const {
    // A plain path means a level without difficulties.
    if (v.isString()) return v.asString();
    const char* what = "'level' must be a path or a table of 'easy', 'medium' and 'hard' paths";
    if (!v.isTable()) failNode(id, what);
    LevelSet set;
    // Each key is paired with the address of the field it fills, so one loop handles the three
    // difficulties. All of them are required: a table with only 'easy' and 'hard' fails.
    for (auto [key, out] :
         {std::pair{"easy", &set.easy}, std::pair{"medium", &set.medium}, std::pair{"hard", &set.hard}}) {
      const Value& p = v.field(key);
      if (!p.isString()) failNode(id, what);
      *out = p.asString();
    }
    return set;
  }

  std::optional<WorldLink> link(int id, const Value& node, const std::string& key, int count) const {
    const Value& v = node.field(key);
    // An absent link is normal and means there is no way in that direction.
    if (v.isNil()) return std::nullopt;
    if (!v.isTable()) failNode(id, "'" + key + "' must be a link (a table with 'goto')");
    WorldLink l;
    const Value& to = v.field("goto");
    if (!to.isNumber() || !isWhole(to.asNumber())) failNode(id, "'" + key + "' needs the node number in 'goto'");
    // Checking the target here means later code can follow a link without meeting an unknown node.
    // With 18 nodes, a 'goto' of 0 or 19 is refused.
    if (to.asNumber() < 1 || to.asNumber() > count)
      failNode(id,
               "'" + key + "' leads to node " + eng::numberText(to.asNumber()) + ", which this world does not have");
    l.goto_ = static_cast<int>(to.asNumber());
    // The combined key makes the message say which link is wrong, for example 'left.anim'.
    if (const Value& a = v.field("anim"); !a.isNil())
      l.anim = nodeWhole(id, a, key + ".anim", OVERWORLD_MOVE_TYPE_WALK, OVERWORLD_MOVE_TYPE_WARP);
    return l;
  }

  WorldCallback callback(int id, const Value& node, const std::string& key) const {
    const Value& v = node.field(key);
    if (v.isNil()) return {};
    if (v.isFunction()) return WorldCallback::function(v.asFunction());
    if (!v.isTable()) failNode(id, "'" + key + "' must be a function or a table of functions by difficulty");
    std::map<std::string, lua::FunctionRef> entries;
    // An entry that is missing or not a function is skipped without an error, so that difficulty
    // simply has no callback.
    for (const char* d : {"easy", "medium", "hard"})
      if (const Value& f = v.field(d); f.isFunction()) entries.emplace(d, f.asFunction());
    return WorldCallback::byDifficulty(std::move(entries));
  }

  std::string path_;
};

}  // namespace

WorldCallback WorldCallback::function(lua::FunctionRef f) {
  WorldCallback c;
  c.function_ = std::move(f);
  return c;
}

WorldCallback WorldCallback::byDifficulty(std::map<std::string, lua::FunctionRef> entries) {
  WorldCallback c;
  c.entries_ = std::move(entries);
  // Recorded separately from the entries, so an empty table still counts as a table.
  c.isTable_ = true;
  return c;
}

// The two forms do not stand in for each other. With a difficulty only a table can answer, so a
// plain function gives nothing; without one only a plain function can, so a table gives nothing.
std::optional<lua::FunctionRef> WorldCallback::pick(const std::optional<std::string>& difficulty) const {
  if (difficulty) {
    if (!isTable_) return std::nullopt;
    auto it = entries_.find(*difficulty);
    return it == entries_.end() ? std::nullopt : std::optional(it->second);
  }
  return function_.valid() ? std::optional(function_) : std::nullopt;
}

// The result tells whether a callback was found and run. A null env leaves the function in the
// environment it has, and an error raised by the call passes through to the caller.
bool WorldCallback::run(const std::optional<std::string>& difficulty, const lua::TableRef* env) const {
  auto f = pick(difficulty);
  if (!f) return false;
  if (env) f->setEnvironment(*env);
  f->call();
  return true;
}

WorldDefinition readWorldDefinition(lua::Runtime& rt, const std::string& path, const WorldBindings& bindings,
                                    const WorldReadOptions& options) {
  // The root only affects where the file is looked for. With root "data", "game-worlds/cave.lua"
  // is opened as "data/game-worlds/cave.lua", while messages and w.file keep the short path.
  const std::string where = options.root.empty() ? path : options.root + "/" + path;
  if (!eng::fileExists(where)) fail(texts::missingWorldFile(path));
  std::string why;
  const std::optional<std::string> text = eng::readFile(where, &why);
  if (!text) fail(texts::inFile(path, why));

  auto id = std::make_shared<Identity>();
  id->path = path;
  const lua::TableRef env = makeWorldEnvironment(rt, bindings, id);
  std::vector<Value> results;
  try {
    // The path serves as the chunk name, so Lua's own messages carry it and naming can recognise
    // it.
    results = rt.runString(*text, path, env);
  } catch (const lua::Error& e) {
    fail(naming(path, e.what()));
  }
  if (results.empty() || !results.front().isTable()) fail(texts::inFile(path, "returns no table"));

  const Value& t = results.front();
  const TableReader r(path);
  WorldDefinition w;
  w.file = path;
  // The raw table is kept beside the checked fields.
  w.table = t;
  w.name = r.requiredText(t, "name");
  w.tiledFile = r.requiredText(t, "tiledFile");
  w.musicFile = r.requiredText(t, "musicFile");
  if (const Value& v = t.field("nodeLayerIndex"); !v.isNil()) {
    if (!v.isNumber()) r.failTop("'nodeLayerIndex' must be a number");
    w.nodeLayerIndex = v.asNumber();
  }
  if (const Value& v = t.field("ambientSounds"); !v.isNil()) w.ambientSounds = r.ambientSounds(v);
  const Value& init = t.field("initObjects");
  if (!init.isFunction()) r.failTop("'initObjects' must be a function");
  w.initObjects = init.asFunction();
  if (const Value& v = t.field("initTileAnimation"); !v.isNil()) {
    if (!v.isFunction()) r.failTop("'initTileAnimation' must be a function");
    w.initTileAnimation = v.asFunction();
  }
  w.nodes = r.nodes(t.field("nodes"));

  // Filled in last, once every check has passed. The functions installed earlier see these values
  // through the shared pointer, so callbacks run from now on are accepted for this world's name
  // and nodes.
  id->name = w.name;
  id->nodeCount = w.nodeCount();
  id->known = true;
  return w;
}

std::vector<lua::Value> callInEnvironment(const lua::TableRef& env, const lua::FunctionRef& f,
                                          const std::vector<lua::Value>& args) {
  // A function that was never set is skipped and gives an empty result, which is how an absent
  // optional function is handled.
  if (!f.valid()) return {};
  f.setEnvironment(env);
  return f.call(args);
}

std::vector<lua::Value> runInitObjects(const WorldDefinition& w, const lua::TableRef& sceneEnv,
                                       const lua::Value& layer) {
  // Tested first because callInEnvironment would skip an unset function, and the failure would
  // then be reported as a missing list.
  if (!w.initObjects.valid()) fail(texts::inFile(w.file, "'initObjects' must be a function"));
  std::vector<Value> results;
  try {
    results = callInEnvironment(sceneEnv, w.initObjects, {layer});
  } catch (const lua::Error& e) {
    fail(naming(w.file, e.what()));
  }
  if (results.empty() || !results.front().isTable())
    fail(texts::inFile(w.file, "'initObjects' returned no list of mansions"));
  std::vector<Value> mansions;
  for (const Value& m : results.front().asTable().array) {
    // The list ends at the first nil; the entries themselves are not checked here.
    if (m.isNil()) break;
    mansions.push_back(m);
  }
  return mansions;
}

void runInitTileAnimation(const WorldDefinition& w, const lua::TableRef& sceneEnv, const lua::Value& remapper) {
  try {
    // 'initTileAnimation' is optional, so a world without it does nothing here.
    callInEnvironment(sceneEnv, w.initTileAnimation, {remapper});
  } catch (const lua::Error& e) {
    fail(naming(w.file, e.what()));
  }
}

MapNode makeMapNode(const WorldDefinition& w, const MapNodeObject& object, double mapHeight) {
  const WorldNode* n = w.node(object.id);
  // The map and the world file are separate sources, so a map object may carry an id the world
  // lacks.
  if (!n) fail(texts::inFile(w.file, "the map's node " + std::to_string(object.id) + " is not a node of this world"));
  MapNode m;
  m.id = object.id;
  m.name = n->name;
  m.type = n->type;
  // The object's corner becomes its centre, and y is turned to count from the opposite edge of the
  // map. With x 100, y 200, a size of 40 by 40 and a map height of 1000, the node lies at 120,
  // 780.
  m.x = object.x + object.width / 2;
  m.y = mapHeight - (object.y + object.height / 2);
  m.width = object.width;
  m.height = object.height;
  m.nodeLeft = n->left;
  m.nodeRight = n->right;
  m.nodeUp = n->up;
  m.nodeDown = n->down;
  m.onWin = n->onWin;
  m.onSecret = n->onSecret;
  return m;
}

}  // namespace game::worlds
