#pragma once
// The phone bridges and app services of one host, one of each. Desktop hosts get the desktop
// answers ("not available"); device hosts get the scriptable fakes, present where that kind of
// device offers the service, so device behaviour runs on the development machine and in tests.
#include <memory>
#include <string>

#include "engine/platform/app_session.hpp"
#include "engine/platform/crash_reporter.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/game_center.hpp"
#include "engine/platform/host_profile.hpp"
#include "engine/platform/offer_network.hpp"
#include "engine/platform/push_notifications.hpp"
#include "engine/platform/share_sheet.hpp"
#include "engine/platform/social_network.hpp"
#include "engine/platform/system_dialogs.hpp"
#include "engine/platform/tweet_composer.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/platform/video_ad_network.hpp"

namespace eng {

struct Platform {
  HostProfile profile = HostProfile::Linux;
  std::unique_ptr<SocialNetwork> social;
  std::unique_ptr<GameCenter> gameCenter;
  std::unique_ptr<OfferNetwork> offers;
  std::unique_ptr<VideoAdNetwork> videoAds;
  std::unique_ptr<CrashReporter> crashReporter;
  std::unique_ptr<PushNotifications> push;
  std::unique_ptr<ShareSheet> shareSheet;
  std::unique_ptr<TweetComposer> tweets;
  std::unique_ptr<SystemDialogs> dialogs;
  std::unique_ptr<UrlOpener> urls;
  std::unique_ptr<DeviceInfo> device;
  std::unique_ptr<AppSession> session;
};

struct PlatformOptions {
  std::string appVersion = "1.0";
  // Source of generated identifiers; the game passes its seeded generator. Empty: the system's
  // random device.
  RandomBits random;
};

Platform makePlatform(HostProfile profile, PlatformOptions options = {});

}  // namespace eng
