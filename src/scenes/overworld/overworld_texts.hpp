/*
 * Holds the strings that the map code logs, raises, shows or sends as event names. Texts with
 * fixed words are constants; those that take a file name, node, price or score are small functions
 * returning a new string.
 */
#pragma once
// The world map's own texts: its messages, dialog lines and analytics event names.
#include <string>

namespace game::overworld::text {

inline std::string missingWorldFile(const std::string& file) {
  return "could not find world data file named \"" + file + "\"";
}
// The missing map comes first and the world file that names it second. Both are plain strings, so
// swapped arguments would still compile and give a misleading message.
inline std::string missingTiledFile(const std::string& tiled, const std::string& file) {
  return "could not find tiledFile \"" + tiled + "\" specified in \"" + file + "\"";
}
inline constexpr const char* kNoNodeLayerIndex = "you need to set up nodeLayerIndex in your world file";

// Content errors the map reports and works around (it opens at node 1 instead of failing).
inline std::string objectWithoutId(const std::string& tiled, int index) {
  // The index counts from 1 over all the objects read, including skipped ones, so it gives the
  // object's place in that list.
  return "error: " + tiled + ": map object " + std::to_string(index) + " has no whole-number property \"id\"";
}
inline std::string linkToMissingNode(const std::string& file, int node, const std::string& dir, int target) {
  return "error: " + file + ": node " + std::to_string(node) + " links " + dir + " to node " + std::to_string(target) +
         ", which is not on the map";
}
inline std::string nodeNotOnMap(const std::string& file, int node) {
  return "error: " + file + ": node " + std::to_string(node) + " is not on the map";
}
inline std::string savedNodeOutside(const std::string& file, int node) {
  return "error: " + file + ": the saved node " + std::to_string(node) + " is not on the map; the map opens at node 1";
}

inline constexpr const char* kHighScoreNone = "High Score: <c:FF9>00000<c>";
// The cast drops the fraction and nothing pads the number: 1234.9 shows as 1234 and 50 as 50,
// unlike the five zeros of kHighScoreNone.
inline std::string highScore(double score) {
  return "High Score: <c:FF9>" + std::to_string(static_cast<long long>(score)) + "<c>";
}
inline std::string unlockQuestion(int price) { return "Use <c:FF9>" + std::to_string(price) + " coins<c> to unlock?"; }
inline constexpr const char* kNotEnoughCoins = "Not enough coins, get more?";
inline constexpr const char* kChangeWorlds = "Want to change worlds now?";
inline constexpr const char* kNicknamePrompt = "Enter your nickname to see your scores \nand achievements!";

// Analytics events.
inline constexpr const char* kEnter = "OWenter";
// These values are what gets reported; renaming a constant is harmless, but changing its string
// changes the event's name.
inline constexpr const char* kMansionUnlock = "mansionUnlock";
inline constexpr const char* kBuyMansion = "buyMansionUnlock";
inline constexpr const char* kDenyMansion = "denyMansionUnlock";
inline constexpr const char* kTooPoor = "mansionTooPoor";
inline constexpr const char* kChangeWorldOpen = "changeWorldDialogOpen";
inline constexpr const char* kChangeWorldYes = "changeWorldYes";
inline constexpr const char* kChangeWorldNo = "changeWorldNo";

}  // namespace game::overworld::text
