#pragma once
// The texts the menu screens show and the analytics events they queue.
#include <string_view>

namespace game::menu::texts {

inline constexpr std::string_view kNetworkRequired = "Network connection required.";
inline constexpr std::string_view kNoMessage = "No message set :(";
inline constexpr std::string_view kNicknameForAchievements = "Enter a nickname to see achievements!";
// What a button says on the desktop when the service behind it is a phone's.
inline constexpr std::string_view kNotAvailableHere = "Not available on this computer.";

}  // namespace game::menu::texts
