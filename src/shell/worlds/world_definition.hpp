#pragma once
// World definitions: the files under "game-worlds/" that describe one world map each (its name,
// map, music, ambient sound, map objects, tile loops and the chain of nodes with their levels,
// prices, links and unlock callbacks), read into C++ records.
//
// A world file is a content chunk that returns one table. It runs in a content environment of
// its own (reads fall back to the globals; os, io and the ways to load code are not there), in
// which the reader puts what the file calls: `setAnyNodeGameState` (checked, see WorldBindings),
// `setClearColor` and, when a rig environment is given, `loadRig`. The game constants (node
// states and types) come from the globals (installGameConstants). The file is run anew at every
// read.
//
// The record keeps the file's functions (`initObjects`, `initTileAnimation`, the nodes' `onWin`
// and `onSecret`) as Lua function references: they stay callable as long as the interpreter
// lives, also after the reader and the scene that read the file are gone.
//
// Types live in game::worlds: game::WorldDefinition is the game state's own summary of a world
// (shell/world_definitions.hpp), which worlds::gameStateWorld() fills from this record.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "code/error.hpp"
#include "lua/function_ref.hpp"
#include "lua/runtime.hpp"
#include "lua/table_ref.hpp"
#include "lua/value.hpp"

namespace game {
class Environment;
class TouchField;
}  // namespace game

namespace game::worlds {

// A content error of a world file or of what a scene builds from it; the message names the file.
class WorldFileError : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

// A link from a node to another node of the same world (`left`, `right`, `up`, `down`).
struct WorldLink {
  int goto_ = 0;  // `goto` in the file (a C++ keyword): the node the link leads to
  int anim = 0;   // OverworldMoveType; absent in the file: OVERWORLD_MOVE_TYPE_WALK (0)
};

// The three level files of a node played by difficulty.
struct LevelSet {
  std::string easy, medium, hard;
  bool operator==(const LevelSet&) const = default;
};
// One path (a level without difficulty) or a path per difficulty.
using NodeLevel = std::variant<std::string, LevelSet>;

// An unlock callback (`onWin`, `onSecret`): absent, one function, or a table by difficulty whose
// entries are kept when they are functions.
class WorldCallback {
 public:
  WorldCallback() = default;
  static WorldCallback function(lua::FunctionRef f);
  static WorldCallback byDifficulty(std::map<std::string, lua::FunctionRef> entries);

  bool present() const { return isTable_ || function_.valid(); }
  bool isTable() const { return isTable_; }
  // The function the rule picks for a play: with a difficulty that difficulty's entry when the
  // callback is a table, without one the callback itself when it is a function. Anything else:
  // none (a table played without difficulty, a function played with one, a missing entry).
  std::optional<lua::FunctionRef> pick(const std::optional<std::string>& difficulty) const;
  // Runs what pick() gives with no arguments, in the function's own environment, or in env when
  // given (for good, like util.safeCallInEnv). True when something ran. A Lua error comes back
  // as lua::Error.
  bool run(const std::optional<std::string>& difficulty, const lua::TableRef* env = nullptr) const;

 private:
  lua::FunctionRef function_;
  std::map<std::string, lua::FunctionRef> entries_;
  bool isTable_ = false;
};

// One entry of `nodes`; its index from 1 is the node number.
struct WorldNode {
  int type = 0;                     // OverworldNodeType
  std::optional<int> defaultState;  // LevelState; required for LEVEL nodes
  std::optional<NodeLevel> level;   // required for LEVEL nodes
  std::optional<std::string> name;  // the node's title
  std::optional<int> price;         // coins; absent means 0
  std::optional<WorldLink> left, right, up, down;
  WorldCallback onWin;
  WorldCallback onSecret;
};

// One entry of `ambientSounds`: clips drawn at random, and how they follow each other.
struct AmbientChannel {
  std::vector<std::string> clips;
  double volume = 0.1;
  bool nodelay = false;
  int mindelay = 300;   // frames
  int maxdelay = 1500;  // frames
};

struct WorldDefinition {
  std::string file;  // the path the definition was read from
  std::string name;
  std::string tiledFile;
  std::optional<double> nodeLayerIndex;  // only its presence is demanded (by the map scene)
  std::string musicFile;
  std::optional<std::vector<AmbientChannel>> ambientSounds;  // absent: no ambient sound
  lua::FunctionRef initObjects;
  lua::FunctionRef initTileAnimation;  // invalid when the file has none
  std::vector<WorldNode> nodes;        // node i is nodes[i - 1]
  lua::Value table;                    // the table the file returned, as read

  const WorldNode* node(int id) const {
    return id >= 1 && static_cast<std::size_t>(id) <= nodes.size() ? &nodes[static_cast<std::size_t>(id) - 1] : nullptr;
  }
  int nodeCount() const { return static_cast<int>(nodes.size()); }
};

// What the file's calls reach.
struct WorldBindings {
  // The game state's node rule. The binding checks the call first: a world other than the one
  // the file defines, or a node outside 1..node count, changes nothing and logs a warning.
  // Unset: the checked call does nothing more.
  std::function<void(const std::string& world, int node, int state, bool destroy)> setAnyNodeGameState;
  // The display's clear colour (r, g, b, a). Unset: ignored.
  std::function<void(double, double, double, double)> setClearColor;
  // Where `loadRig` called at the file's top level registers its rigs. Unset: the file sees the
  // global `loadRig`, if there is one. (`initObjects` runs in the map scene's environment and
  // uses that environment's `loadRig`.)
  std::shared_ptr<Environment> rigEnvironment;
};

struct WorldReadOptions {
  // Folder the path is found in; empty: the working directory. Messages always name the path.
  std::string root;
};

// Runs the world file and reads its table. Throws WorldFileError naming the file: for a missing
// file "could not find world data file named \"<path>\"", else the loader's or the chunk's own
// message ("<path>:<line>: ...") or what is wrong with the table.
WorldDefinition readWorldDefinition(lua::Runtime& rt, const std::string& path, const WorldBindings& bindings = {},
                                    const WorldReadOptions& options = {});

// Calls f with the arguments after giving it env for good (util.safeCallInEnv); an invalid f runs
// nothing and gives nothing.
std::vector<lua::Value> callInEnvironment(const lua::TableRef& env, const lua::FunctionRef& f,
                                          const std::vector<lua::Value>& args = {});

// The map scene's set-up calls. runInitObjects gives the mansion rigs `initObjects` returns (a
// list, in the order straw, stick, brick); runInitTileAnimation does nothing when the world has
// no tile animation. Errors (a Lua error, a result that is not a list) throw WorldFileError
// naming the file.
std::vector<lua::Value> runInitObjects(const WorldDefinition& w, const lua::TableRef& sceneEnv,
                                       const lua::Value& layer);
void runInitTileAnimation(const WorldDefinition& w, const lua::TableRef& sceneEnv, const lua::Value& remapper);

// One object of the world map's visible object layers, as the map file gives it: property `id`
// and the rectangle in map pixels with y downward.
struct MapNodeObject {
  int id = 0;
  double x = 0, y = 0, width = 0, height = 0;
};

// The world map's run-time record of one node.
struct MapNode {
  int id = 0;
  std::optional<std::string> name;
  int type = 0;
  double x = 0, y = 0;  // centre, map units, y upward from the map's bottom edge
  double width = 0, height = 0;
  std::shared_ptr<TouchField> touchfield;  // made by the scene: width x height centred at (x, y)
  bool hideCover = false;                  // a mansion stands on the node
  std::optional<WorldLink> nodeLeft, nodeRight, nodeUp, nodeDown;
  WorldCallback onWin;
  WorldCallback onSecret;
  bool isNew = false;
  int coverID = 0;
  std::optional<int> anim;  // move type of the move leading here, written when chosen as a target
};

// The node of a map object: id, name and type from the definition's node of that id, the centre
// turned upward ((x + w / 2, mapHeight - (y + h / 2))), the links and callbacks copied. A map
// object whose id names no node of the definition throws WorldFileError.
MapNode makeMapNode(const WorldDefinition& w, const MapNodeObject& object, double mapHeight);

}  // namespace game::worlds
