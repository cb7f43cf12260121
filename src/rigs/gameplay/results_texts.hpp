/*
 * Supplies the strings for the end of a level as inline constants and small builders, so several
 * source files can include the header without duplicate definitions. The builders only join text
 * and numbers: they take values the caller has already worked out and keep no state. Point values
 * and coin gifts written into the wording stand apart from the constants and ledger the scoring
 * uses, so a change to a bonus has to be made in both places.
 */
#pragma once
// The exact texts of the level's end: the popups' messages, the review dialog, the analytics event
// names of the win breakdown and the level end, and the sounds the popups play.
#include <string>

namespace game::results::texts {

// The win breakdown's running messages.
inline std::string itemsUnused(int n) { return "Items unused: " + std::to_string(n) + " (200 pts each)"; }
// The popup passes a falling s and a fixed t, so with 2 of 5 left it reads "Shots left: 2 / 5 (250
// pts each)". The points themselves are added from results::kShotBonus, not from this text.
inline std::string shotsLeft(int s, int t) {
  return "Shots left: " + std::to_string(s) + " / " + std::to_string(t) + " (250 pts each)";
}
// Takes the coins gained by the conversion so far, not the player's balance.
inline std::string acquired(long long coins) { return "Acquired " + std::to_string(coins) + " coins"; }
inline constexpr const char* kBeatHighScore = "You beat your previous high score!";
// Expects the rank being left, not the one reached: leaving rank 3 announces 15 coins. The coins
// credited come from the ledger's rank-up entry, so the two formulas must agree.
inline std::string levelUp(int wolfLevel) { return "Level up! Got " + std::to_string(5 * wolfLevel) + " coins!"; }
// The name goes between two style tags of the text box, so it must not contain tags of its own.
inline std::string yourLevel(int wolfLevel, const std::string& name) {
  return "Your level is: " + std::to_string(wolfLevel) + " - <c:FF0>" + name + "<c>";
}
// Takes the place of the next threshold in the XP text when the rank has none.
inline constexpr const char* kMaxLevel = "MAX!";
inline constexpr const char* kNicknamePrompt = "Enter your nickname to save your \n scores and achievements!";

// The review dialog.
inline constexpr const char* kReviewTitle = "Review Pelloquin!";
inline constexpr const char* kReviewMessage = "Have a second? Review Pelloquin!";
inline constexpr const char* kReviewYes = "Yes!";
inline constexpr const char* kReviewLater = "Later";
inline constexpr const char* kReviewNever = "Never";

// Analytics.
inline std::string levelComplete(const std::string& levelName) { return "levelComplete" + levelName; }
// Despite the parameter's name, the popup passes the name of the wolf's rank here, so the event
// tells which rank was left.
inline std::string levelUpEvent(const std::string& levelName) { return "levelUp" + levelName; }
inline std::string beatEvent(const std::string& shortName) { return "beat " + shortName; }
inline constexpr const char* kWinToMap = "winToOW";
inline constexpr const char* kWinRestart = "winRestart";
inline constexpr const char* kWinTweet = "winTwit";
inline constexpr const char* kWinAndroidSocial = "winAndroidSocial";
inline constexpr const char* kFailToMap = "failToOW";
inline constexpr const char* kFailRetry = "failRetry";
inline constexpr const char* kTweetSuccess = "tweetSuccessLevelEnd";
inline constexpr const char* kFacebookShown = "FBShownMM";
inline constexpr const char* kFacebookCanceled = "FBCanceledMM";
inline constexpr const char* kFacebookSuccess = "FBSuccessMM";

// The level end's messages and log lines.
inline constexpr const char* kThanksTweet = "Thanks for the tweet! Have 20 coins!";
inline constexpr const char* kThanksPost = "Thanks for the post! Have 20 coins!";
inline constexpr const char* kSocialReminder = "Use Facebook or Twitter to get free coins!";
inline constexpr const char* kNetworkRequired = "Network connection required.";
inline constexpr const char* kFacebookDeclined = "fine... don't post to facebook :(";
inline constexpr const char* kAndroidShareLog = "yep it was me";
inline constexpr const char* kFeedName = "Getting into Pelloquin!";
inline constexpr const char* kFeedDescription =
    "Can you collapse the straw, stick and brick mansions faster than my wolf?";
inline constexpr const char* kFeedMessage = "Check it out!!!!";
inline constexpr const char* kShareSubject = "Share Pelloquin!";
inline constexpr const char* kShareTitle = "Checkout Pelloquin!";
inline constexpr const char* kSecretEnding = "SECRET ENDING";

// Sounds.
inline constexpr const char* kWinMusic = "resources/sound/Pelloquin_You_Win.ogg";
inline constexpr const char* kTickSound = "resources/sound/Wolf_Impact_Wood_3.L.wav";
inline constexpr const char* kCoinSound = "resources/sound/Coin_3.L.wav";
inline constexpr const char* kPurchaseSound = "resources/sound/Purchase_2.L.wav";
inline constexpr const char* kPowerUpTick = "resources/sound/Power_Up_2.L.wav";

}  // namespace game::results::texts
