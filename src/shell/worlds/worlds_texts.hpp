#pragma once
// The world reader's messages, shared by the code and its tests.
#include <string>

#include "engine/number_text.hpp"

namespace game::worlds::texts {

inline std::string quoted(const std::string& s) { return "\"" + s + "\""; }

inline std::string missingWorldFile(const std::string& path) {
  return "could not find world data file named " + quoted(path);
}

// "<path>: <what>", the form of every content error the reader finds itself.
inline std::string inFile(const std::string& path, const std::string& what) { return path + ": " + what; }

inline std::string inNode(const std::string& path, int node, const std::string& what) {
  return inFile(path, "node " + std::to_string(node) + ": " + what);
}

// Warning of the checked setAnyNodeGameState: the call changes nothing.
inline std::string badNodeState(const std::string& path, const std::string& state) {
  return "warning: " + path + ": setAnyNodeGameState with state " + state + ", which no rule knows; nothing changed";
}
inline std::string nodeOutsideWorld(const std::string& path, const std::string& world, double node) {
  return "warning: " + path + ": setAnyNodeGameState(" + quoted(world) + ", " + eng::numberText(node) +
         ") names no node of this world; nothing changed";
}

}  // namespace game::worlds::texts
