#pragma once
// What the scenes of the main scene loop and the loop share: the event numbers the loop waits for,
// and the world map's record of the level it sends the player to.
#include <optional>
#include <string>

#include "lua/value.hpp"

namespace game {

// The world map's record of the level it sends the player to. It lives in the loop, so it stays
// readable after the map scene is cleaned up.
struct MapRecord {
  std::string worldName;
  struct Node {
    double id = 0;
    std::string name;
    // A function, or a table of functions by difficulty; nil when the node has none.
    lua::Value onSecret;
    lua::Value onWin;
  };
  std::optional<Node> node;
  lua::Value level;  // a level-definition path, or a table of paths by difficulty
  std::optional<std::string> difficulty;
};

// The function a node's callback (`onWin`, `onSecret`) gives for a play: with a difficulty the
// entry of that difficulty when the callback is a table, without one the callback itself; nil
// when that is no function.
inline lua::Value nodeCallback(const lua::Value& callback, const std::optional<std::string>& difficulty) {
  const lua::Value fn = difficulty ? (callback.isTable() ? callback.field(*difficulty) : lua::Value()) : callback;
  return fn.isFunction() ? fn : lua::Value();
}

// What a world-map scene gives the loop when it raises its go-to-level event.
class MapRecordSource {
 public:
  virtual ~MapRecordSource() = default;
  virtual MapRecord mapRecord() const = 0;
};

// Event numbers of the scenes the loop visits.
namespace events {
inline constexpr int LOADED = 1;
inline constexpr int SPLASH_DONE = 1;
inline constexpr int MENU_PLAY = 2;
inline constexpr int WORLD_PLAY = 2, WORLD_BACK = 3;
inline constexpr int MAP_GOTO_LEVEL = 2, MAP_CHANGE_WORLD = 3, MAP_MAIN_MENU = 4;
inline constexpr int LEVEL_WIN = 2, LEVEL_LOSE = 3, LEVEL_RESTART = 4, LEVEL_SECRET = 5, LEVEL_QUIT = 6;
}  // namespace events

}  // namespace game
