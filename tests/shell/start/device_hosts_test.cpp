// The simulated device hosts: the services they start, their push and session listeners.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/app_session.hpp"
#include "engine/platform/fake/game_center.hpp"
#include "engine/platform/fake/offer_network.hpp"
#include "engine/platform/fake/push_notifications.hpp"
#include "engine/platform/fake/social_network.hpp"
#include "engine/platform/fake/video_ad_network.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/game.hpp"
#include "support/http_server.hpp"
#include "support/step_until.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Runs each test inside its own temporary folder. It relies on being started in the folder that
// holds resources and default.config.lua, and remembers that folder in old before changing away
// from it.
struct DeviceHosts : ::testing::Test {
  fs::path old = fs::current_path();
  testsupport::TempDir tmp{"device"};
  fs::path dir = tmp.fsPath();
  DeviceHosts() {
    // The generated content of the working copy (decks, fonts, sounds, resources/build).
    fs::create_directory_symlink(old / "resources", dir / "resources");
    // A device host refuses to start without config.lua, so the default is put in place under that
    // name.
    fs::copy_file(old / "default.config.lua", dir / "config.lua");
    fs::current_path(dir);
  }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time tmp goes away.
  ~DeviceHosts() override { fs::current_path(old); }
};

// Reaches the fake behind a platform interface. The cast is to a reference, so a service of
// another type throws std::bad_cast and fails the test there.
template <class F, class B>
F& as(const std::unique_ptr<B>& p) {
  return dynamic_cast<F&>(*p);
}

eng::HostOptions opts(const char* host) {
  eng::HostOptions o;
  o.headless = true;
  o.host = host;
  o.frames = 2;
  return o;
}

TEST_F(DeviceHosts, IPhoneStartsItsServicesAndRegistersForPush) {
  eng::Host host(opts("iphone"));
  game::Game g(host);
  // The stages are called one by one, in the order a start needs, because a full start() would go
  // on to the game stage, which needs world files this folder does not have.
  g.stageInit();
  g.stageMain();
  g.stageHost();
  auto& p = g.platform();
  EXPECT_EQ(as<eng::FakeSocialNetwork>(p.social).calls.count("start"), 1u);
  EXPECT_EQ(as<eng::FakeGameCenter>(p.gameCenter).calls.count("authenticateLocalPlayer"), 1u);
  // The fakes record arguments as strings, hence "5" here and "0" for the badge.
  EXPECT_EQ(as<eng::FakeOfferNetwork>(p.offers).calls.last("startVideoAds")->args, std::vector<std::string>{"5"});
  auto* adStart = as<eng::FakeVideoAdNetwork>(p.videoAds).calls.last("start");
  ASSERT_NE(adStart, nullptr);
  auto& push = as<eng::FakePushNotifications>(p.push);
  EXPECT_EQ(push.calls.last("setBadgeNumber")->args, std::vector<std::string>{"0"});
  EXPECT_EQ(push.calls.count("registerForMessages"), 1u);
  EXPECT_EQ(g.context().resumeZone, "2");

  // Capturing starts only now, so the line found below must come from the failed registration and
  // not from the stages.
  eng::LogCapture log;
  push.finishRegistration(eng::PushRegistrationResult::Failed);
  EXPECT_TRUE(log.contains("registration failed"));
}

TEST_F(DeviceHosts, AmazonHasNoOffersAdsOrPush) {
  eng::Host host(opts("amazon"));
  game::Game g(host);
  g.stageInit();
  g.stageMain();
  g.stageHost();
  // A flag that was never set counts as off.
  EXPECT_FALSE(g.context().flags.USE_TAPJOY.value_or(false));
  EXPECT_FALSE(g.context().resumeZone.has_value());
  EXPECT_TRUE(host.touch().hasBackKey());
}

TEST_F(DeviceHosts, SessionStartAfterAResumeSetsGameResumedOnce) {
  eng::Host host(opts("android"));
  game::Game g(host);
  g.stageInit();
  // Android has this extra stage, which comes between init and main.
  g.stageAndroidPre();
  g.stageMain();
  g.stageHost();
  auto& session = as<eng::FakeAppSession>(g.platform().session);
  // Opened after the stages, so the count at the end covers only the calls below.
  eng::LogCapture log;
  session.startSession(false);
  EXPECT_FALSE(g.context().gameResumed);
  session.startSession(true);  // already active: nothing
  EXPECT_FALSE(g.context().gameResumed);
  // Ending the session is what lets the next start count; without it that call would be ignored
  // like the one above.
  session.endSession();
  session.startSession(true);
  EXPECT_TRUE(g.context().gameResumed);
  // Three calls to startSession, two lines: the one made while a session was active logs nothing.
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "SESSION_START"), 2);
  EXPECT_TRUE(log.contains("show commercial"));
}

// A phone's first start registers the device with the coin service and keeps the id it gets; a
// start with an id registers nothing.
TEST_F(DeviceHosts, FirstStartRegistersWithTheCoinService) {
  // This test uses the full start(), which makes a game state and therefore needs the world files.
  fs::copy(old / "game-worlds", dir / "game-worlds", fs::copy_options::recursive);
  testsupport::HttpTestServer server;
  server.route("/corvane/tallyfen/users", testsupport::HttpReply::json(R"({"id":"coin-42"})"));
  ::setenv("PELLOQUIN_CLOUD_BASE_URL", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
  // Both runs share the folder, while host and game are destroyed after each. The second run can
  // know the id only from what the first one saved.
  for (int run = 0; run < 2; ++run) {
    eng::Host host(opts("iphone"));
    game::Game g(host);
    ASSERT_TRUE(g.start());
    // The reply arrives over real HTTP some frames later, so the engine is stepped until the id is
    // there.
    testsupport::stepUntil(host.engine(), [&] { return g.store().gamestate->OSMERCloudID.has_value(); });
    ASSERT_TRUE(g.store().gamestate);
    EXPECT_EQ(g.store().gamestate->OSMERCloudID, "coin-42") << "run " << run;
  }
  ::unsetenv("PELLOQUIN_CLOUD_BASE_URL");
  // Only registrations are kept, so requests to other paths cannot disturb the count.
  std::vector<testsupport::HttpRequestRecord> reqs;
  for (auto& r : server.requests())
    if (r.path() == "/corvane/tallyfen/users") reqs.push_back(r);
  ASSERT_EQ(reqs.size(), 1u);  // the second start already had its id
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].header("Content-Type"), "application/json");
  auto body = nlohmann::json::parse(reqs[0].body);
  EXPECT_TRUE(body.contains("udid"));
  EXPECT_TRUE(body.contains("tapjoy_id"));
  EXPECT_EQ(body["adcolony_id"], body["udid"]);  // iOS sends the device id again
}

}  // namespace
