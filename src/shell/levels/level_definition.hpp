#pragma once
// Level definitions: the files under "game-levels/" that return one LevelDefinition table each
// (the level's kind, its map, its background, the camera groups of the preview and its length,
// the power-up queue and the cheat-button mode), read into plain records.
//
// A definition is a text chunk run anew at every read in a content environment of its own (reads
// fall back to the game's globals, so LEVEL_TYPE_SMALL and LEVEL_TYPE_BIG are there; io, os and
// the ways to load code are not); LOW_END_DEVICE is set in it from the options. A precompiled
// chunk is refused. Errors name the file, and the key at fault.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "code/error.hpp"
#include "lua/value.hpp"

namespace lua {
class Runtime;
}

namespace game::levels {

class LevelFileError : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

struct PreviewGroup {
  std::vector<int> anchors;  // map anchor ids
  std::vector<int> cannons;  // cannon ids
};

struct QueueEntry {
  std::string powerup;
  int amount = 1;
};

// Read and kept; nothing in the game uses it.
struct CannonEntry {
  int defaultShots = 0;  // `default`
  std::optional<int> shoot;
};

enum class CheatMode { On, Mansion, Free, Special, Off };

struct LevelDefinition {
  std::string path;   // the file read
  int levelType = 0;  // LEVEL_TYPE_SMALL or LEVEL_TYPE_BIG
  std::string tiledFile;
  std::optional<std::string> backgroundDataFile;
  lua::Value backgroundData;  // the inline background table, nil when absent
  std::vector<PreviewGroup> groups;
  std::optional<int> previewGroup;  // 1-based index into groups
  double previewDuration = 0;
  std::vector<QueueEntry> queue;
  CheatMode cheatMode = CheatMode::On;
  std::optional<std::array<double, 4>> clearColor;  // r, g, b, a from 0 to 1
  std::vector<CannonEntry> cannons;
  lua::Value table;  // as returned

  bool isBig() const;
  const PreviewGroup* preview() const;
};

struct LevelReadOptions {
  std::string root;  // folder the paths are found in; empty: the working directory
  bool lowEndDevice = false;
};

// The definition path of the scene's first two arguments: the level itself when it is a path,
// else its entry for the difficulty ("easy", "medium", "hard"). None when neither gives a path.
std::optional<std::string> chooseLevelPath(const lua::Value& level, const std::optional<std::string>& difficulty);

// The file's name without its folders and its last four characters ("begin " + this).
std::string shortLevelName(const std::string& path);

// Runs the definition file and reads its table. A missing file raises
// "could not find level data file named \"<path>\""; a chunk that fails, returns no table, or a
// key of the wrong form raises LevelFileError naming the file and the key.
LevelDefinition readLevelDefinition(lua::Runtime& rt, const std::string& path, const LevelReadOptions& options = {});

// The power a queue name loads into the wolf; none for a name outside the eight.
std::optional<int> powerOfQueueName(const std::string& name);
// The icons of a queue, left to right: each known entry's power `amount` times, unknown ones
// skipped whole.
std::vector<int> queuePowers(const std::vector<QueueEntry>& queue);

const char* cheatModeName(CheatMode m);
// The wheel's prices of a mode: none keeps the wheel's own ("on", "mansion"); {0, 0, 0} for the
// free modes; "off" has no wheel.
bool cheatModeHasWheel(CheatMode m);
bool cheatModeIsFree(CheatMode m);

// How the level type shapes the load (the map-object shift, the frame, the boundaries).
struct LevelTypeRules {
  int type;
  double objectShift;  // k of the level frame: 112 small, 80 big
  bool backgroundIsLevelMap;
  bool killWalls;
  bool musicFades;
};
const LevelTypeRules& levelTypeRules(int levelType);

}  // namespace game::levels
