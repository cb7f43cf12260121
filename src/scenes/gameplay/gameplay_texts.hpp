/*
 * Keeps the scene's wording in one place: fixed names are compile-time C strings, while messages
 * that depend on a level, map or id are inline functions returning a new string, so many sources
 * can include the header.
 */
#pragma once
// The gameplay scene's exact texts: file names it loads, analytics event names, log lines.
#include <string>

namespace game::gameplay::texts {

inline constexpr const char* kClickSound = "resources/sound/Button_Click_1.wav";
inline constexpr const char* kPurchaseSound = "resources/sound/Purchase_1.L.wav";
inline constexpr const char* kSteeringSong = "resources/sound/musicBat.ogg";
inline constexpr const char* kGameplayFlipbook = "resources/PQGameplayFlipbook.fla.lua";
inline constexpr const char* kAnchorDebugTexture = "resources/anchor-on.png";
inline constexpr const char* kBledTilesets = "resources/build/bled-tilesets/";

inline constexpr const char* kLevelBegin = "levelBegin";
// The level's short name is part of the event name, so "a1" gives "begin a1".
inline std::string beginEvent(const std::string& shortName) { return "begin " + shortName; }
inline constexpr const char* kThreePigsOneShot = "threePigsOneShot";

inline std::string noStartCannon(const std::string& map) {
  return map + ": no cannon has id 1 (every level needs its start cannon)";
}
// The noun for the missing thing comes in through what: "cannon" with id 3 reads "the preview
// group names cannon 3, which the map does not have".
inline std::string previewIdMissing(const std::string& level, const std::string& what, int id) {
  return "WARNING: " + level + ": the preview group names " + what + " " + std::to_string(id) +
         ", which the map does not have";
}
inline std::string noSetting(const std::string& map, int object, const std::string& type, const std::string& kind) {
  return "WARNING: " + map + ": object " + std::to_string(object) + " (\"" + type + "\") lies on a \"" + kind +
         "\", which takes no such setting";
}

}  // namespace game::gameplay::texts
