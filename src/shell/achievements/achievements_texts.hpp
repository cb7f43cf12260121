#pragma once
// The achievements' own texts: the banner's heading, the analytics milestone names and what
// counts for the power and cheat achievements.
#include <array>
#include <string>
#include <string_view>

#include "shell/constants/game_constants.hpp"

namespace game::achievements::texts {

inline constexpr std::string_view kBannerHeading = "Achievement Unlocked!";
// The banner's text: the heading, a line break and the achievement's title.
inline std::string bannerText(std::string_view title) {
  return std::string(kBannerHeading) + "\n" + std::string(title);
}

// Analytics milestones of levels done: kinds, thresholds, event names and their flags.
inline constexpr std::string_view kEasy = "easy";
inline constexpr std::string_view kMedium = "medium";
inline constexpr std::string_view kHard = "hard";
inline constexpr std::array<int, 6> kMilestones = {5, 10, 15, 20, 25, 30};
inline std::string milestoneEvent(int threshold, std::string_view kind) {
  return std::to_string(threshold) + " " + std::string(kind) + " levels done";
}
inline std::string milestoneFlag(std::string_view kind, int threshold) {
  return std::string(kind) + std::to_string(threshold);
}

// The wolf powers that count for `usedAllPowerups` (caffeine, shock and wave do not), and the
// cheats that count for `usedAllCheats`.
inline constexpr std::array<int, 8> kCountedPowers = {POWER_FLAME, POWER_FLOAT,      POWER_BALL,   POWER_POOF,
                                                      POWER_BOMB,  POWER_MULTI_BOMB, POWER_ROCKET, POWER_STEERING};
inline constexpr std::array<std::string_view, 6> kCountedCheats = {"anvil",     "bomb",  "shot",
                                                                   "lightning", "death", "treasure"};

}  // namespace game::achievements::texts
