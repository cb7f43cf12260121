/*
 * Holds the texts as compile-time string views and contains no logic. Being inline, each constant
 * is one object shared by all the sources that include it, with no definition needed elsewhere.
 * The views point at string literals, which last for the whole run, so keeping or returning one
 * never dangles. Several entries are only pieces of a longer text, and their leading or trailing
 * space or slash is part of the value.
 */
#pragma once
// The online clients' own texts: messages, log lines, analytics event names and service paths,
// kept in one place so that the code and its tests share them.
#include <string_view>

namespace game::services::texts {

// Analytics.
inline constexpr std::string_view kApsalarUnsupported = "apsalar is not supported on this platform";
inline constexpr std::string_view kApsalarInitializing = "initializing apsalar";
inline constexpr std::string_view kApsalarDatabaseFile = "apsalar.sqlite3";
// The escaped quotes are part of the message, so it shows "apiKey" in quotes.
inline constexpr std::string_view kApsalarMissingKey = "apsalar.start is missing required \"apiKey\" parameter";
inline constexpr std::string_view kApsalarMissingSecret = "apsalar.start is missing required \"apiSecret\" parameter";
inline constexpr std::string_view kApsalarEventBeforeStart = "apsalar.event called before apsalar.start";
inline constexpr std::string_view kApsalarNoConnection = "no network connection";
inline constexpr std::string_view kEventSessionStart = "Pelloquin session start";
inline constexpr std::string_view kEventSessionEnd = "Pelloquin session end";
inline constexpr std::string_view kEventLevelsCompleted = "Levels completed this session";
inline constexpr std::string_view kAppDisplayName = "Pelloquin";

// Cloud services.
inline constexpr std::string_view kUserServicePath = "/corvane/pelloquinusers";
inline constexpr std::string_view kBoardServicePath = "/corvane/pelloquinleaderboard";
inline constexpr std::string_view kAchievementServicePath = "/corvane/pelloquinachievements";
inline constexpr std::string_view kGiftsServicePath = "/corvane/tallyfen/gifts";
// Goes behind a path without a closing slash; after kGiftsServicePath it makes
// "/corvane/tallyfen/gifts/redeem".
inline constexpr std::string_view kGiftsRedeemSuffix = "/redeem";
// Ends in "/", unlike kCoinUsersPath, so that an id can follow as a segment of its own. The id has
// to be escaped first: "a/b" must go in as "a%2Fb" to stay one segment.
inline constexpr std::string_view kCoinUserRecordPath = "/corvane/tallyfen/user/";
inline constexpr std::string_view kCoinUsersPath = "/corvane/tallyfen/users";
inline constexpr std::string_view kLeaderboardId = "PelloquinOverall";
inline constexpr std::string_view kCloudUnavailable = "CLOUD_UNAVAILABLE";
inline constexpr std::string_view kGiftEventSuffix = "coinsAwarded";
// The leading space separates the text from the number put before it, as in "50 coins from
// completing offers!".
inline constexpr std::string_view kGiftManyTail = " coins from completing offers!";
inline constexpr std::string_view kGiftsNotSaved =
    "cloudscores: coin gifts not credited, the game could not be saved; they stay on the service for the next poll";
// Also a tail with its own leading space, to follow a count.
inline constexpr std::string_view kGiftsSkippedTail = " coin gifts without a valid id or quantity were skipped";
inline constexpr std::string_view kGiftsLeftForLater =
    "cloudscores: more coin gifts than one reply credits; the rest wait for the next poll";

// Push tokens and the offer network's user id.
inline constexpr std::string_view kPushServicePath = "/corvane/pelloquindevicetokens/";
inline constexpr std::string_view kPlayerIdFromTapjoy = "PLAYER ID FROM TAPJOY";

// Web offer-network client.
inline constexpr std::string_view kTapjoyOnlyIos =
    "currently, tapjoy is only supported on iOS. Support for Android and other platforms coming soon.";
inline constexpr std::string_view kTapjoyMissingAppId = "tapjoy.init is missing required \"appId\" parameter";
inline constexpr std::string_view kTapjoyMissingSecret = "tapjoy.init is missing required \"appSecretkey\" parameter";
inline constexpr std::string_view kTapjoyBannerBeforeInit =
    "tapjoy.getBannerAdProp called before tapjoy.init was called with valid parameters";
inline constexpr std::string_view kTapjoyFeaturedBeforeInit =
    "tapjoy.showFeaturedAppWebView called before tapjoy.init was called with valid parameters";
inline constexpr std::string_view kTapjoyOffersBeforeInit =
    "tapjoy.showOffersWebView called before tapjoy.init was called with valid parameters";
// This path and the three after it start with "/", so joinUrl can put them behind a host written
// with or without a closing slash.
inline constexpr std::string_view kTapjoyBannerPath = "/display_ad.json";
inline constexpr std::string_view kTapjoyFeaturedPath = "/get_offers/featured";
inline constexpr std::string_view kTapjoyOffersPath = "/get_offers/webpage";
inline constexpr std::string_view kTapjoyDismissPath = "/dismiss";

}  // namespace game::services::texts
