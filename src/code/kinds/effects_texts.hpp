#pragma once
// The particle effects' log lines, so that the code and its tests share them.
#include <string_view>

namespace game::effects::texts {

// ParticleTable::get of a key with no effect: the key in double quotes follows.
inline constexpr std::string_view kNoEffectForKey = "particle effect: no effect under the key ";
// An operation the effect does not offer: "particles-brick has no setLoc".
inline constexpr std::string_view kHasNo = " has no ";
// A state script that failed: "particles-brick: a state script failed: ..." ; the effect stops.
inline constexpr std::string_view kScriptFailed = ": a state script failed: ";
// An entry whose file no effect answers: the file and the key in double quotes follow.
inline constexpr std::string_view kNoRigForEntry = "particle table: no particle effect ";

}  // namespace game::effects::texts
