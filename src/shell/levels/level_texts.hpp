#pragma once
// The messages of a level's load: the definition reader's, the maps' and the background's.
#include <string>

namespace game::levels::texts {

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

inline std::string missingLevelFile(const std::string& path) {
  return "could not find level data file named " + quoted(path);
}
// A missing `tiledFile` key prints as nil.
inline std::string missingTiledFile(const std::string& tiledFile, const std::string& levelPath) {
  return "could not find tiledFile " + quoted(tiledFile) + " specified in " + quoted(levelPath);
}
inline std::string missingBackgroundMap(const std::string& map, const std::string& where) {
  return "could not find background tiled file named " + quoted(map) + " specified in " + quoted(where);
}
inline std::string layerMismatch(int entry, const std::string& expected, const std::string& found) {
  return "layer " + std::to_string(entry) + " was expected to be " + quoted(expected) + ", but was " + quoted(found) +
         " instead.";
}
inline std::string missingObjectMap(const std::string& map, const std::string& levelPath) {
  return "could not find object file " + quoted(map) + " specified in " + quoted(levelPath);
}
inline const char* const kNoRigForKind = "WARNING: can't find rig named ";

// A level that cannot load: the scene loop logs this with the reason and goes back to the map.
inline std::string levelFailed(const std::string& why) { return "error: " + why; }

// "<path>: <what>": a content error the reader finds itself, naming the file and the field.
inline std::string inFile(const std::string& path, const std::string& what) { return path + ": " + what; }

}  // namespace game::levels::texts
