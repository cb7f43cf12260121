#pragma once
// Background definitions: how the world around a level is drawn. A definition comes from a file
// under "game-backgrounds/" (a content chunk that returns it) or inline as a level's
// `backgroundData`; both read into this record. The older key set (tiledMapFile, loadingMusic,
// useBleed, backgroundSound) is read by nothing.
#include <optional>
#include <string>
#include <vector>

#include "lua/value.hpp"

namespace lua {
class Runtime;
}

namespace game::levels {

enum class Shade { None, Sky, Back, Fore };

struct BackgroundLayer {
  bool main = false;
  std::string name;
  double xParallax = 1, yParallax = 1;
  bool xRepeat = false, yRepeat = false;
  Shade shade = Shade::None;  // of skyShade, backShade, foreShade the first set wins
};

struct BackgroundDefinition {
  std::optional<std::string> tiledFile;  // none inline: the level's own map
  double xOffset = 0, yOffset = 0;
  std::vector<BackgroundLayer> layers;  // entry 1 first, up to the first gap
  std::optional<int> fxLayerInsert;
  lua::Value script;  // a function, or nil
  std::optional<std::string> musicFile;
  lua::Value ambientSounds;  // a list of channels, or nil
  lua::Value table;

  // The number (from 1) of the main entry; none when there is none.
  std::optional<int> mainNumber() const;
  // FXLayerInsert, or the main number less 1.
  int effectsInsert() const;
};

// Reads a definition table; `where` names it in messages (the background file, or the level file
// of an inline one). A key of the wrong form raises LevelFileError naming `where` and the key.
BackgroundDefinition readBackgroundTable(const lua::Value& table, const std::string& where, bool inlineDefinition);
// Runs a background file as a content chunk and reads its table.
BackgroundDefinition readBackgroundFile(lua::Runtime& rt, const std::string& path, const std::string& root = {});

}  // namespace game::levels
