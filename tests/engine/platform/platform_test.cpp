// The phone bridges: what a desktop host answers, which services each device profile offers, and
// the fakes that tests and device profiles use.
#include "engine/platform/platform.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "engine/log.hpp"
#include "engine/platform/fake/app_session.hpp"
#include "engine/platform/fake/game_center.hpp"
#include "engine/platform/fake/offer_network.hpp"
#include "engine/platform/fake/push_notifications.hpp"
#include "engine/platform/fake/social_network.hpp"
#include "engine/platform/fake/system_dialogs.hpp"
#include "engine/platform/fake/tweet_composer.hpp"
#include "engine/platform/fake/video_ad_network.hpp"

namespace {

using namespace eng;

// Checks the bridges from two sides. Platforms built by makePlatform() are asked what they offer,
// once for the desktop profiles and once for the device profiles. The fakes are driven directly: a
// test registers listeners, makes a request, then plays the phone's part with calls such as
// completeLogin(), press() or deliver(). Requests made to a fake can be read back as text through
// its `calls` record. The rest covers plain helpers: push payload reading, identifiers, locale
// names and profile names.
PlatformOptions fixedRandom() {
  PlatformOptions o;
  o.appVersion = "2.1";
  // The counter lives inside the lambda, so each PlatformOptions built here starts the same
  // sequence again. It is raised before the multiplication, so the first value is the constant
  // itself and not 0; the unsigned product wraps modulo 2^64.
  o.random = [n = std::uint64_t{0}]() mutable { return ++n * 0x9E3779B97F4A7C15ull; };
  return o;
}

TEST(PlatformDesktop, EveryServiceAnswersNotAvailable) {
  for (auto profile : {HostProfile::Linux, HostProfile::Osx, HostProfile::Windows}) {
    SCOPED_TRACE(std::string(hostProfileName(profile)));
    Platform pf = makePlatform(profile, fixedRandom());
    bool called = false;
    // One flag serves the login listener and the dialog callback; it is read at the very end,
    // after every call that could have set it.
    auto mark = [&] { called = true; };

    EXPECT_FALSE(pf.social->available());
    EXPECT_EQ(pf.social->isSessionValid(), std::nullopt);  // cannot tell: the caller does nothing
    // The token is dropped, not stored: reading it back still gives nullopt.
    pf.social->setAccessToken("t");
    EXPECT_EQ(pf.social->accessToken(), std::nullopt);
    pf.social->setLoginListener(mark);

    EXPECT_FALSE(pf.gameCenter->available());
    // Asking for authentication is allowed without a bridge and changes nothing.
    pf.gameCenter->authenticateLocalPlayer();
    EXPECT_FALSE(pf.gameCenter->isAuthenticated());
    EXPECT_EQ(pf.gameCenter->playerAlias(), std::nullopt);

    EXPECT_FALSE(pf.offers->available());
    pf.offers->connect("app", "secret");
    EXPECT_EQ(pf.offers->userId(), std::nullopt);

    EXPECT_FALSE(pf.videoAds->available());
    EXPECT_FALSE(pf.videoAds->isVideoReady("1"));
    EXPECT_EQ(pf.videoAds->deviceId(), std::nullopt);

    EXPECT_FALSE(pf.crashReporter->available());
    EXPECT_FALSE(pf.push->available());
    EXPECT_EQ(pf.push->badgeNumber(), std::nullopt);
    EXPECT_FALSE(pf.shareSheet->available());
    EXPECT_FALSE(pf.tweets->available());
    EXPECT_FALSE(pf.tweets->canCompose());
    EXPECT_FALSE(pf.session->available());

    EXPECT_FALSE(pf.dialogs->available());
    // A false return means the dialog was not shown, so its callback must not run either. The
    // lambda takes the button index only to fit the callback's signature.
    EXPECT_FALSE(pf.dialogs->show({"Review", "Now?", {{"Yes!"}}, false}, [&](std::size_t) { mark(); }));

    // The capture has to exist before open() runs. Opening fails on a desktop, but the address
    // still reaches the log.
    LogCapture log;
    EXPECT_FALSE(pf.urls->available());
    EXPECT_FALSE(pf.urls->open("https://example.org/page?id=7"));
    EXPECT_TRUE(log.contains("https://example.org/page?id=7"));

    EXPECT_EQ(pf.device->deviceId(), std::nullopt);
    EXPECT_EQ(pf.device->pixelSize(), std::nullopt);
    EXPECT_FALSE(pf.device->highResolution());
    EXPECT_EQ(pf.device->appVersion(), "2.1");
    // Only the presence of a name is checked, since no fixed text is expected here for the three
    // profiles.
    EXPECT_TRUE(pf.device->osName().has_value());
    EXPECT_FALSE(called);
  }
}

TEST(PlatformDevice, ProfilesOfferTheirDevicesServices) {
  // One row per device profile: the flags are the expected available() answers, the last two
  // numbers the expected screen size in pixels, longer side first.
  struct Case {
    HostProfile profile;
    bool gameCenter, offers, videoAds, push, share, tweets;
    int width, height;
  };
  for (Case c : {
           // The two Apple rows differ only in screen size. Android trades Game Center and tweets
           // for the share sheet, and of these six services Amazon keeps the share sheet alone.
           Case{HostProfile::IPhone, true, true, true, true, false, true, 960, 640},
           Case{HostProfile::IPad, true, true, true, true, false, true, 1024, 768},
           Case{HostProfile::Android, false, true, true, true, true, false, 800, 480},
           Case{HostProfile::Amazon, false, false, false, false, true, false, 1024, 600},
       }) {
    SCOPED_TRACE(std::string(hostProfileName(c.profile)));
    Platform pf = makePlatform(c.profile);
    // These three are expected on all four profiles, so they have no column in the table.
    EXPECT_TRUE(pf.social->available());
    EXPECT_TRUE(pf.crashReporter->available());
    EXPECT_TRUE(pf.session->available());
    EXPECT_EQ(pf.gameCenter->available(), c.gameCenter);
    EXPECT_EQ(pf.offers->available(), c.offers);
    EXPECT_EQ(pf.videoAds->available(), c.videoAds);
    EXPECT_EQ(pf.push->available(), c.push);
    EXPECT_EQ(pf.shareSheet->available(), c.share);
    EXPECT_EQ(pf.tweets->available(), c.tweets);
    // The next two lines dereference the optional, so this must be an ASSERT. It leaves the whole
    // test, and the remaining profiles are then not checked.
    ASSERT_TRUE(pf.device->pixelSize());
    EXPECT_EQ(pf.device->pixelSize()->width, c.width);
    EXPECT_EQ(pf.device->pixelSize()->height, c.height);
    EXPECT_TRUE(pf.device->deviceId());
  }
}

TEST(PlatformFakes, SocialNetworkRecordsAndLogsInOnDemand) {
  FakeSocialNetwork fb;
  // A present bridge with no log-in answers a definite false; nullopt is kept for a bridge that
  // cannot tell, as at the end of this test.
  EXPECT_EQ(fb.isSessionValid(), std::optional<bool>(false));
  int logins = 0, successes = 0;
  fb.setLoginListener([&] { ++logins; });
  fb.setDialogSuccessListener([&] { ++successes; });
  fb.logIn();
  EXPECT_EQ(logins, 0);  // nothing happens until the test completes the log-in
  fb.completeLogin("tok");
  EXPECT_EQ(logins, 1);
  EXPECT_EQ(fb.accessToken(), std::optional<std::string>("tok"));
  EXPECT_EQ(fb.isSessionValid(), std::optional<bool>(true));

  // The second argument is left out on purpose: the record keeps its place with an empty string,
  // so the later arguments do not shift.
  fb.postToFeed({"http://game", std::nullopt, "Name", "Caption", "Desc", "Msg"});
  ASSERT_TRUE(fb.calls.last("postToFeed"));
  EXPECT_EQ(fb.calls.last("postToFeed")->args,
            (std::vector<std::string>{"http://game", "", "Name", "Caption", "Desc", "Msg"}));
  fb.completeDialog();
  EXPECT_EQ(successes, 1);
  // Adding 10 shows which listener ran: 1 + 10 = 11, while 12 would mean that the first one was
  // still called too.
  fb.setDialogSuccessListener([&] { successes += 10; });  // a later listener replaces the first
  fb.completeDialog();
  EXPECT_EQ(successes, 11);

  FakeSocialNetwork absent(false);
  absent.setLoginListener([&] { ++logins; });
  absent.completeLogin("x");
  EXPECT_EQ(logins, 1);  // a missing bridge never calls back
  EXPECT_EQ(absent.isSessionValid(), std::nullopt);
}

TEST(PlatformFakes, VideoAdsAndOfferWallFireBeganAndEnded) {
  FakeVideoAdNetwork ads;
  std::vector<std::string> events;
  // Both listeners write to one list, so the final comparison checks their order as well as the
  // zone passed.
  ads.setVideoBeganListener([&](const std::string& z) { events.push_back("began " + z); });
  ads.setVideoEndedListener([&](const std::string& z) { events.push_back("ended " + z); });
  EXPECT_FALSE(ads.isVideoReady("2"));
  ads.readyZones.insert("2");
  EXPECT_TRUE(ads.isVideoReady("2"));
  // Playing only records the request, with booleans as text. The events come from beginVideo() and
  // endVideo(), which is why the list below holds just two entries.
  ads.playVideo("2", false, false);
  EXPECT_EQ(ads.calls.last("playVideo")->args, (std::vector<std::string>{"2", "false", "false"}));
  ads.beginVideo("2");
  ads.endVideo("2");
  EXPECT_EQ(events, (std::vector<std::string>{"began 2", "ended 2"}));

  FakeOfferNetwork offers;
  EXPECT_EQ(offers.userId(), std::nullopt);
  offers.connect("app-id", "secret-key");
  EXPECT_EQ(offers.userId(), std::optional<std::string>("fake-offer-user"));
  EXPECT_EQ(offers.calls.last("connect")->args, (std::vector<std::string>{"app-id"}));  // never the secret
}

TEST(PlatformFakes, DialogsTweetsSessionsAndGameCenter) {
  FakeSystemDialogs dialogs;
  // Empty means that the callback has not run, which a plain index could not tell from button 0.
  std::optional<std::size_t> chosen;
  ASSERT_TRUE(dialogs.show({"Review Pelloquin!",
                            "Have a second?",
                            {{"Yes!", DialogButtonRole::Positive}, {"Later"}, {"Never", DialogButtonRole::Negative}},
                            false},
                           [&](std::size_t i) { chosen = i; }));
  ASSERT_TRUE(dialogs.openDialog());
  // Button indexes start at 0, so with three buttons 3 is out of range. The refused press leaves
  // the dialog open, and the valid one after it closes it.
  EXPECT_FALSE(dialogs.press(3));
  EXPECT_TRUE(dialogs.press(2));
  EXPECT_EQ(chosen, std::optional<std::size_t>(2));
  EXPECT_FALSE(dialogs.openDialog());

  FakeTweetComposer tweets;
  int sent = 0;
  tweets.setTweetSuccessListener([&] { ++sent; });
  tweets.compose("I beat it", "http://game");
  tweets.sendTweet();
  // The success listener stays registered after it fires: one compose() and two sends give two
  // calls.
  tweets.sendTweet();
  EXPECT_EQ(sent, 2);
  EXPECT_EQ(tweets.calls.count("compose"), 1u);

  FakeAppSession session;
  std::vector<std::string> seen;
  session.setSessionStartListener([&](bool resumed) { seen.push_back(resumed ? "resume" : "start"); });
  session.setSessionEndListener([&] { seen.push_back("end"); });
  session.startSession(false);
  session.endSession();
  session.startSession(true);
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "end", "resume"}));

  FakeGameCenter gc;
  EXPECT_EQ(gc.playerAlias(), std::nullopt);
  gc.completeAuthentication("Wolfie");
  EXPECT_EQ(gc.playerAlias(), std::optional<std::string>("Wolfie"));
  gc.reportScore("total_score", 12500);
  EXPECT_EQ(gc.calls.last("reportScore")->args, (std::vector<std::string>{"total_score", "12500"}));
}

TEST(PlatformFakes, PushRegistrationAndMessagesInBothForms) {
  FakePushNotifications push;
  std::vector<std::string> log;
  push.setRegistrationListener([&](PushRegistrationResult r, const std::string& token) {
    // Results other than Registered collapse into one word, enough to make the comparison below
    // fail.
    log.push_back(r == PushRegistrationResult::Registered ? "registered " + token : "other");
  });
  std::optional<PushPayload> received;
  // The payload is copied out of the callback, so it can be read after deliver() returns.
  push.setMessageListener([&](const PushPayload& p) { received = p; });
  push.registerForMessages({true, true}, std::nullopt);
  push.finishRegistration(PushRegistrationResult::Registered, "abc123");
  EXPECT_EQ(log, (std::vector<std::string>{"registered abc123"}));
  // Zero is a real badge value here, distinct from the nullopt that a desktop host gives.
  push.setBadgeNumber(0);
  EXPECT_EQ(push.badgeNumber(), std::optional<int>(0));

  // In the Android form the text is read from "message" in the first map, beside "action" and
  // "data".
  PushPayload android{{{"message", "Hi"}, {"action", "openURL"}, {"data", "http://x"}}, {}};
  push.deliver(android);
  ASSERT_TRUE(received);
  PushMessage m = readPushMessage(*received, PushForm::Android);
  EXPECT_EQ(m.text, std::optional<std::string>("Hi"));
  EXPECT_EQ(m.action, std::optional<std::string>("openURL"));
  EXPECT_EQ(m.data, std::optional<std::string>("http://x"));
  EXPECT_EQ(m.title, std::nullopt);

  // In the iOS form the text comes from "alert" in the second map and "message" is passed over,
  // while the title is still read from the first map.
  PushPayload ios{{{"action", "openCoinStore"}, {"title", "Gift"}, {"message", "ignored on iOS"}},
                  {{"alert", "Hello"}}};
  m = readPushMessage(ios, PushForm::IOS);
  EXPECT_EQ(m.text, std::optional<std::string>("Hello"));
  EXPECT_EQ(m.title, std::optional<std::string>("Gift"));
  EXPECT_EQ(readPushMessage(PushPayload{}, PushForm::IOS).text, std::nullopt);
}

TEST(PlatformDeviceInfo, IdentifiersAndLocale) {
  Platform pf = makePlatform(HostProfile::Linux, fixedRandom());
  // Both are drawn from one Platform, because a second one built from fixedRandom() would restart
  // the number sequence.
  const std::string a = pf.device->newIdentifier(), b = pf.device->newIdentifier();
  // The layout of a version 4 UUID in upper case: the third group starts with 4 and the fourth
  // with 8, 9, A or B.
  const std::regex guid("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  EXPECT_TRUE(std::regex_match(a, guid)) << a;
  EXPECT_NE(a, b);

  struct Case {
    const char* name;
    std::optional<std::string> language, country;
  };
  // Language and country split at the underscore, and an encoding after "." or a modifier after
  // "@" is dropped. "C", "POSIX" and an empty name give neither part.
  for (const Case& c : {Case{"en_US.UTF-8", "en", "US"}, Case{"de_AT@euro", "de", "AT"}, Case{"fr", "fr", std::nullopt},
                        Case{"C", std::nullopt, std::nullopt}, Case{"POSIX", std::nullopt, std::nullopt},
                        Case{"", std::nullopt, std::nullopt}}) {
    auto p = splitLocale(c.name);
    EXPECT_EQ(p.language, c.language) << c.name;
    EXPECT_EQ(p.country, c.country) << c.name;
  }
}

TEST(PlatformHostProfile, NamesRoundTrip) {
  for (const char* n : {"linux", "osx", "windows", "iphone", "ipad", "android", "amazon"}) {
    // Each name must parse and print back unchanged, so a profile whose two spellings drift apart
    // is caught.
    auto p = parseHostProfile(n);
    ASSERT_TRUE(p) << n;
    EXPECT_EQ(hostProfileName(*p), n);
  }
  EXPECT_EQ(parseHostProfile("bash"), std::nullopt);
  EXPECT_FALSE(isDeviceProfile(HostProfile::Osx));
  EXPECT_TRUE(isDeviceProfile(HostProfile::Amazon));
}

}  // namespace
