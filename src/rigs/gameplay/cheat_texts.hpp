#pragma once
// The cheats' exact texts: the wheel's balloon lines and cheat descriptions, the offer and payment
// lines of the cheat menu, the analytics event names, and the files the wheel and the effects load.
#include <string>

namespace game::cheat::texts {

// The wheel's own lines.
inline constexpr const char* kRoundAndRound = "Round and round she goes...";

// The cheat menu's offer and payment lines.
inline std::string useCoupon(int coupons) {
  return "Use one of your coupons (" + std::to_string(coupons) + ") to spin!";
}
inline constexpr const char* kFreeSpin = "Step right up! Go on, take a free spin!";
inline std::string spinFor(int price) {
  return "Step right up! Spin the wheel for " + std::to_string(price) + " coins!";
}
inline std::string saidCoins(int price) {
  return "Hey, I said " + std::to_string(price) + " coins! You need more than this.";
}
inline std::string thatsRight(int price) {
  return "That's right, " + std::to_string(price) + " coins to spin. Do you have it?";
}
inline constexpr const char* kWhirl = "All right, give her a whirl!";
inline constexpr const char* kAnotherWhirl = "All right, give her another whirl!";
inline constexpr const char* kCantAfford = "Squehehe! You can't afford it!";
inline std::string doThisOrSpin(int price) {
  return "You can do this cheat, or spin again for " + std::to_string(price) + " coins.";
}
inline std::string spinAgainFor(int price) {
  return "Don't want it? Wanna spin again for " + std::to_string(price) + " coins?";
}
inline constexpr const char* kGoWithThis = "You'll go with this one, huh?";
inline constexpr const char* kKindleNotEnough = "Not enough coins! Get more?";
inline constexpr const char* kOpenCoinStore = "openCoinStore";

// Analytics events.
inline constexpr const char* kCheatAwarded = "cheatAwarded";
inline constexpr const char* kOpenCheat = "openCheat";
inline constexpr const char* kTryBuySpin = "tryBuySpin";
inline constexpr const char* kUseCouponSuccess = "useCouponSuccess";
inline constexpr const char* kBuySpinSuccess = "buySpinSuccess";
inline constexpr const char* kBuySpinFail = "buySpinFail";
inline constexpr const char* kBuyRespinSuccess = "buyRespinSuccess";
inline constexpr const char* kBuyRespinFail = "buyRespinFail";
inline constexpr const char* kUseCheat = "useCheat";
inline constexpr const char* kUsedAllCheats = "usedAllCheats";

// Files of the wheel.
inline constexpr const char* kCheatFlipbook = "resources/PQCheatFlipbook.fla.lua";
inline constexpr const char* kShopMusic = "resources/sound/musicShop.ogg";
inline constexpr const char* kFlipperClick = "resources/sound/Wolf_Impact_Soft_6.L.wav";
inline constexpr const char* kStopThud = "resources/sound/Wolf_Land_1.wav";
inline constexpr const char* kWhite = "resources/white.png";

}  // namespace game::cheat::texts
