#pragma once
// What the shops and coin popups show and log: titles, questions, analytics event names.
namespace game::shop::texts {

// The in-game coin store.
inline constexpr const char* kOpenCoinStore = "openCoinStore";
inline constexpr const char* kCloseCoinStore = "closeCoinStore";
inline constexpr const char* kGoTapjoy = "goTapjoy";

// The wear and item shops.
inline constexpr const char* kWearTitle = "Wear";
inline constexpr const char* kItemsTitle = "Items";
inline constexpr const char* kGetMoreCoins = "Not enough coins! Get more?";
inline constexpr const char* kOpenCoinStoreAction = "openCoinStore";
inline constexpr const char* kBoughtSuffix = " bought";
inline constexpr const char* kXPBoostActive = "XP boost has already been purchased and is active!";
inline constexpr const char* kXPBoostLine = "10000 more XP when you gain!";
inline constexpr const char* kInInventory = " in inventory.";
inline constexpr const char* kClickSound = "resources/sound/Button_Click_1.wav";
inline constexpr const char* kPurchaseSound = "resources/sound/Purchase_1.L.wav";

}  // namespace game::shop::texts
