/*
 * Builds the Platform for a profile: makePlatform makes sure there is a random source, then hands
 * over to makeDesktop or makeDevice, each of which sets every bridge pointer. A service that a
 * device lacks is not left null; its fake is built with the presence flag off, so callers ask
 * available and need no null test.
 */
#include "engine/platform/platform.hpp"

#include <random>

#include "engine/platform/fake/app_session.hpp"
#include "engine/platform/fake/crash_reporter.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "engine/platform/fake/game_center.hpp"
#include "engine/platform/fake/offer_network.hpp"
#include "engine/platform/fake/push_notifications.hpp"
#include "engine/platform/fake/share_sheet.hpp"
#include "engine/platform/fake/social_network.hpp"
#include "engine/platform/fake/system_dialogs.hpp"
#include "engine/platform/fake/tweet_composer.hpp"
#include "engine/platform/fake/url_opener.hpp"
#include "engine/platform/fake/video_ad_network.hpp"

namespace eng {
namespace {

// Which bridges each kind of device offers. iOS devices have Game Center and the tweet composer;
// Android and Kindle the share sheet; the Kindle store has no offer network, video ads or push.
struct Presence {
  // presenceOf fills these by position, so changing their order here without changing its braces
  // would switch services on and off for the wrong devices.
  bool gameCenter, offers, videoAds, push, shareSheet, tweets;
};

Presence presenceOf(HostProfile p) {
  switch (p) {
    case HostProfile::IPhone:
    case HostProfile::IPad: return {true, true, true, true, false, true};
    case HostProfile::Android: return {false, true, true, true, true, false};
    // Desktop profiles would land here too, but makePlatform sends only device profiles to
    // makeDevice.
    default:  // Amazon
      return {false, false, false, false, true, false};
  }
}

// The phones are registered on the test network (mobile country code 001, network 01); the
// tablets have no carrier.
const Carrier kTestNetwork{"Test Network", "us", "001", "01"};

// Returns the concrete fake so that its fields can be filled before it is stored behind the
// DeviceInfo pointer. What a case does not set keeps the default of FakeDeviceInfo, such as the
// network on the tablets.
std::unique_ptr<FakeDeviceInfo> fakeDevice(HostProfile p, const std::string& appVersion) {
  auto d = std::make_unique<FakeDeviceInfo>();
  d->app = appVersion;
  switch (p) {
    case HostProfile::IPhone:
      d->os = "iOS", d->version = "6.1", d->model = "iPhone", d->pixels = PixelSize{960, 640}, d->retina = true;
      d->network = kTestNetwork;
      break;
    case HostProfile::IPad:
      d->os = "iOS", d->version = "6.1", d->model = "iPad", d->pixels = PixelSize{1024, 768};
      break;
    case HostProfile::Android:
      d->os = "Android", d->version = "4.1", d->model = "Android phone", d->pixels = PixelSize{800, 480};
      d->build = AndroidBuild{"armeabi-v7a", "generic", "phone", "generic", "Android phone", "phone"};
      d->network = kTestNetwork;
      break;
    default:
      d->os = "Android", d->version = "4.0", d->model = "Kindle", d->pixels = PixelSize{1024, 600};
      d->build = AndroidBuild{"armeabi-v7a", "Amazon", "kindle", "Amazon", "Kindle", "kindle"};
      break;
  }
  return d;
}

void makeDesktop(Platform& pf, PlatformOptions& o) {
  pf.social = std::make_unique<DesktopSocialNetwork>();
  pf.gameCenter = std::make_unique<DesktopGameCenter>();
  pf.offers = std::make_unique<DesktopOfferNetwork>();
  pf.videoAds = std::make_unique<DesktopVideoAdNetwork>();
  pf.crashReporter = std::make_unique<DesktopCrashReporter>();
  pf.push = std::make_unique<DesktopPushNotifications>();
  pf.shareSheet = std::make_unique<DesktopShareSheet>();
  pf.tweets = std::make_unique<DesktopTweetComposer>();
  pf.dialogs = std::make_unique<DesktopSystemDialogs>();
  pf.urls = std::make_unique<DesktopUrlOpener>();
  pf.session = std::make_unique<DesktopAppSession>();
  // The random source is moved out of the options, which is why o is not const here; do not use
  // o.random after this line.
  pf.device = std::make_unique<DesktopDeviceInfo>(o.appVersion, std::move(o.random));
}

void makeDevice(Platform& pf, const PlatformOptions& o) {
  // Reads the profile from pf, so makePlatform must store it before calling this.
  const Presence has = presenceOf(pf.profile);
  pf.social = std::make_unique<FakeSocialNetwork>(true);
  pf.gameCenter = std::make_unique<FakeGameCenter>(has.gameCenter);
  pf.offers = std::make_unique<FakeOfferNetwork>(has.offers);
  pf.videoAds = std::make_unique<FakeVideoAdNetwork>(has.videoAds);
  pf.crashReporter = std::make_unique<FakeCrashReporter>(true);
  pf.push = std::make_unique<FakePushNotifications>(has.push);
  pf.shareSheet = std::make_unique<FakeShareSheet>(has.shareSheet);
  pf.tweets = std::make_unique<FakeTweetComposer>(has.tweets);
  pf.dialogs = std::make_unique<FakeSystemDialogs>(true);
  pf.urls = std::make_unique<FakeUrlOpener>(true);
  pf.session = std::make_unique<FakeAppSession>(true);
  pf.device = fakeDevice(pf.profile, o.appVersion);
}

}  // namespace

Platform makePlatform(HostProfile profile, PlatformOptions options) {
  // A generator passed by the caller is kept, so a seeded run draws from its own sequence.
  if (!options.random) {
    // Copies of the lambda share one generator through the pointer. If each copy held its own,
    // they would all repeat the same numbers.
    auto gen = std::make_shared<std::mt19937_64>(std::random_device{}());
    options.random = [gen] { return (*gen)(); };
  }
  Platform pf;
  pf.profile = profile;
  if (isDeviceProfile(profile))
    makeDevice(pf, options);
  else
    makeDesktop(pf, options);
  return pf;
}

}  // namespace eng
