#pragma once
// What the shops and coin popups show and log: titles, questions, analytics event names.
namespace game::shop::texts {

// The in-game coin store.
inline constexpr const char* kOpenCoinStore = "openCoinStore";
inline constexpr const char* kCloseCoinStore = "closeCoinStore";
inline constexpr const char* kGoTapjoy = "goTapjoy";

}  // namespace game::shop::texts
