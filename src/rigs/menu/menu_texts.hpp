#pragma once
// The texts the menu screens show and the analytics events they queue.
#include <string_view>

namespace game::menu::texts {

inline constexpr std::string_view kNetworkRequired = "Network connection required.";
inline constexpr std::string_view kNoMessage = "No message set :(";
inline constexpr std::string_view kNicknameForAchievements = "Enter a nickname to see achievements!";

}  // namespace game::menu::texts
