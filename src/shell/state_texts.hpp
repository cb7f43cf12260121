/*
 * Holds the file names and builds the messages that the game state code logs, from fixed texts and
 * from small functions that insert a path, a number or a reason. The functions only return the
 * finished line; writing it to the log is left to the caller. They keep no state, so they can be
 * called in any order. The paths, kinds and reasons passed in are copied into the new string, so
 * the views need to live only for the call.
 */
#pragma once
// Every log line of the game state and its save file, so that code and tests share them.
#include <string>
#include <string_view>

namespace game::state::texts {

inline constexpr std::string_view kSaveFileName = "game-state.lua";
inline constexpr std::string_view kKeyFileName = "game-state.key";
// An unreadable save is moved here, so the player's file is kept for a look and a later start
// does not meet it again.
inline constexpr std::string_view kBadSaveSuffix = ".bad";

inline constexpr std::string_view kSaving = "saving game state";
inline constexpr std::string_view kLoading = "loading game state";
inline constexpr std::string_view kCannotSave = "unable to save game state";
inline constexpr std::string_view kCannotLoad = "unable to load game state";
inline constexpr std::string_view kUpdating = "New version of gamestate detected.  Updating...";
inline constexpr std::string_view kPlayerInfo = "PLAYER INFO";
inline constexpr std::string_view kDeleting =
    "!!!! DELETEING GAME STATE FILE - CHECK CONFIG IF YOU DO NOT WANT THIS TO HAPPEN AGAIN !!!!";

inline std::string saveFailed(std::string_view why) { return "game state not saved: " + std::string(why); }
inline std::string saveIgnored(std::string_view why) {
  return "game state file ignored, starting a new state: " + std::string(why);
}
inline std::string saveMovedAside(std::string_view to) {
  return "the unreadable game state file was moved to " + std::string(to);
}
inline std::string fieldIgnored(std::string_view path, std::string_view kind) {
  return "game state field " + std::string(path) + " ignored: unexpected " + std::string(kind);
}
// Names the value found and the value used in its place, so a log shows what changed in the
// player's save.
inline std::string fieldRepaired(std::string_view path, double was, double now) {
  // Shortens a number for the log: 2.13 becomes "2.130000" and then "2.13", while 100 becomes
  // "100.000000", then "100." and finally "100".
  auto text = [](double v) {
    std::string t = std::to_string(v);
    // Zeros are cut only when there is a decimal point. Without this test a text such as "100"
    // would shrink to "1", and a text with no digit other than zero would have no last character
    // to look at.
    if (t.find('.') != std::string::npos) {
      t.erase(t.find_last_not_of('0') + 1);
      if (t.back() == '.') t.pop_back();
    }
    return t;
  };
  return "game state field " + std::string(path) + " repaired: " + text(was) + " read as " + text(now);
}
inline std::string tooDeepDropped(std::size_t n) {
  return "game state: " + std::to_string(n) + " table(s) nested too deeply dropped, the rest kept";
}
inline std::string tokenNotRecovered(std::string_view why) {
  return "social-network token in the save not recovered: " + std::string(why);
}
inline std::string tokenNotProtected(std::string_view why) {
  return "social-network token not saved: " + std::string(why);
}
inline std::string noSuchNode(std::string_view world, int node) {
  return "setAnyNodeGameState: world " + std::string(world) + " has no node " + std::to_string(node) +
         "; nothing changed";
}
// The number is printed as it was requested, so a state outside the LEVEL_STATE_ values can be
// recognised in the log.
inline std::string unknownRequestedState(int state) {
  return "setAnyNodeGameState: no rule for requested state " + std::to_string(state) + "; nothing changed";
}
inline std::string badWolfWorldFile(std::string_view file) {
  return "wolfWorldFile \"" + std::string(file) + "\" is no saved world; back to the forest";
}
inline std::string badWorldFile(std::string_view world, std::string_view file) {
  return "world " + std::string(world) + ": file \"" + std::string(file) + "\" is not one of the game's world files";
}
inline std::string noWorldDefinition(std::string_view file) {
  return "world definition " + std::string(file) + " cannot be read; its world is left out";
}
inline std::string newStateWithoutWorld(std::string_view file) {
  return "cannot create a new game state: the world definition " + std::string(file) +
         " cannot be read (no save written)";
}
inline std::string noSuchWorld(std::string_view world) {
  return "gotoWorld: no world " + std::string(world) + " in the game state";
}

}  // namespace game::state::texts
