/*
 * Holds the strings as inline constexpr pointers, so the files that include it share one variable
 * per name and no source file has to define them. Some entries are whole messages, others are
 * fragments to be joined; as they are plain char pointers, joining two of them with + needs a
 * std::string on one side.
 */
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
// Same text as kOpenCoinStore but a different role: offerMoreCoins hands it to "scene-message-ok"
// as an argument, so renaming that one must not change this one.
inline constexpr const char* kOpenCoinStoreAction = "openCoinStore";
// The leading space separates it from the name put before it, as in "Hat bought".
inline constexpr const char* kBoughtSuffix = " bought";
inline constexpr const char* kXPBoostActive = "XP boost has already been purchased and is active!";
inline constexpr const char* kXPBoostLine = "10000 more XP when you gain!";
inline constexpr const char* kInInventory = " in inventory.";
inline constexpr const char* kClickSound = "resources/sound/Button_Click_1.wav";
inline constexpr const char* kPurchaseSound = "resources/sound/Purchase_1.L.wav";

// The commercial offer: "adColony" + the zone's part + "Started" or "Decline".
inline constexpr const char* kCommercialOffer = "Watch a commercial and receive 25 coins?";
inline constexpr const char* kAdColony = "adColony";
// This or kResumeVideo is the middle part of the event name: "adColony" + "ResumeVideo" +
// "Decline" gives "adColonyResumeVideoDecline".
inline constexpr const char* kFreeCoinsVideo = "FreeCoinsVideo";
inline constexpr const char* kResumeVideo = "ResumeVideo";
inline constexpr const char* kStarted = "Started";
inline constexpr const char* kDecline = "Decline";

// The free-coins popup.
inline constexpr const char* kFreeCoinsTitle = "GET FREE COINS!";
inline constexpr const char* kInviteLabel = "Invite friends \non Facebook!";
inline constexpr const char* kTweetLabel = "Post to \nTwitter!";
inline constexpr const char* kRegisterLabel = "Register for \nTallyfen!";
inline constexpr const char* kNetworkRequired = "Network connection required.";
// The 20 is text only, here and in kInviteThanks: changing it changes no reward, so it has to be
// kept equal to the coins granted.
inline constexpr const char* kTweetThanks = "Thanks for the tweet! Have 20 coins!";
inline constexpr const char* kInviteThanks = "Thanks for the invite! Have 20 coins!";
inline constexpr const char* kInviteText = "Have you seen Pelloquin? It's a great game - check it out!";
inline constexpr const char* kRegistrationPath = "/corvane/tallyfenweb";
inline constexpr const char* kGoTapjoyFreeCoins = "freeCoins goTapjoy";
inline constexpr const char* kInviteShown = "FBShownFreeCoins";
inline constexpr const char* kInviteDone = "FBSuccessFreeCoins";
inline constexpr const char* kInviteCancelled = "FBCancelledFreeCoins";
inline constexpr const char* kTweetTry = "freeCoins Tweet try";
inline constexpr const char* kTweetSuccess = "freeCoins tweetSuccess";
// Equals kAdColony + kFreeCoinsVideo + kStarted written out whole, so a change to one of those
// parts has to be repeated here to keep the names the same.
inline constexpr const char* kFreeVideoStarted = "adColonyFreeCoinsVideoStarted";
// A reward the platform reports without a request of ours pending (a repeated callback).
inline constexpr const char* kUnaskedReward = "free coins: ignored a reward nobody asked for: ";

}  // namespace game::shop::texts
