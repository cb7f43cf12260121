// Push token registration against the loopback server, and the social bridge over the
// platform's scriptable social network.
#include "code/services/facebook.hpp"
#include "code/services/osmer_cloud_android.hpp"
#include "code/services/osmer_cloud_ios.hpp"
#include "code/services/services_texts.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/social_network.hpp"
#include "services_fixture.hpp"

namespace {

using testsupport::HttpReply;

// Checks what the two push clients send and how game::Facebook treats its bridge. The Push tests
// post tokens to the loopback server, settle until nothing is in flight, then read the recorded
// requests back. The Facebook tests need neither engine nor server: they call the object, fire a
// log-in or dialog result by hand, and count what reached the bridge, which shows when a request
// is passed on, held or dropped.
struct Push : servicestest::ServicesTest {};

TEST_F(Push, EachPlatformPostsItsChannelsAndProviderToTheTokensPath) {
  server.setFallback(HttpReply::empty());
  const std::string token = "0a1b2c3d4e5f";
  eng::LogCapture log;
  game::OsmerCloudAndroid android({http.get(), server.baseUrl()});
  // This base address has a slash added and the Android one does not, yet both must give the same
  // target, so the client has to join address and path without doubling it.
  game::OsmerCloudIos ios({http.get(), server.baseUrl() + "/"}, "pelloquin-ios");
  android.postDeviceToken(token);
  android.postDeviceToken(token);
  ios.postDeviceToken(token);
  ASSERT_TRUE(settle());
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 3u);
  // The three posts are in flight together and may arrive in any order, so bodies are counted, not
  // compared by position; a plain set would lose the repeated Android body.
  std::multiset<std::string> bodies;
  for (const auto& r : reqs) {
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.target, "/corvane/pelloquindevicetokens/" + token);
    EXPECT_EQ(r.header("Content-Type").value_or(""), "application/json");
    bodies.insert(r.body);
  }
  EXPECT_EQ(bodies.count(R"({"channels":["all","pelloquin"],"provider":"GOOGLE"})"), 2u);
  EXPECT_EQ(bodies.count(R"({"channels":["all","pelloquin","pelloquin-ios"],"provider":"APPLE"})"), 1u);
  // The log names the service path and the body, never the token.
  EXPECT_TRUE(log.contains("/corvane/pelloquindevicetokens/"));
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(token), std::string::npos) << line;
}

TEST_F(Push, ATokenIsEscapedForThePathAndThePlayerIdIsKept) {
  server.setFallback(HttpReply::empty());
  game::OsmerCloudAndroid android({http.get(), server.baseUrl()});
  // Unescaped, the slashes would add path segments, the question mark would begin a query and the
  // hash a fragment. Escaping keeps the token one segment; the dots stay as they are.
  android.postDeviceToken("ab/../x?y=1#z");
  ASSERT_TRUE(settle());
  ASSERT_EQ(server.requestCount(), 1u);
  EXPECT_EQ(server.requests()[0].target, "/corvane/pelloquindevicetokens/ab%2F..%2Fx%3Fy%3D1%23z");

  eng::LogCapture log;
  android.setPlayerID("tj-42");
  EXPECT_EQ(android.playerId(), "tj-42");
  EXPECT_TRUE(log.contains("PLAYER ID FROM TAPJOY tj-42"));
}

TEST(Facebook, WithoutTheBridgeEverythingIsNothingButTheTokenIsHeld) {
  for (bool present : {false, true}) {
    eng::FakeSocialNetwork absent(false);
    eng::DesktopSocialNetwork desktop;
    // The first pass uses the fake built as absent, the second the desktop network. No call
    // reaches the fake, so the token that comes back there is Facebook's own copy.
    eng::SocialNetwork* bridge = present ? static_cast<eng::SocialNetwork*>(&desktop) : &absent;
    game::Facebook fb(bridge);
    fb.init("123456789012345");
    fb.setAccessToken("tok");
    fb.postToFeed("l", std::nullopt, "n", "c", "d", "m");
    fb.sendRequest("join me");
    fb.setDialogSuccess([] {});
    fb.setDialogFailure([] {});
    EXPECT_EQ(fb.getAccessToken(), "tok");
    EXPECT_TRUE(absent.calls.all().empty());
  }
  game::Facebook none(nullptr);
  none.sendRequest("x");
  EXPECT_FALSE(none.getAccessToken());
}

TEST(Facebook, ARequestWhileLoggedOutLogsInAndIsMadeOnceAfterTheLogIn) {
  eng::FakeSocialNetwork net;
  game::Facebook fb(&net);
  fb.init("123456789012345");
  EXPECT_EQ(net.calls.last("start")->args, (std::vector<std::string>{"123456789012345"}));

  fb.sendRequest("first");
  // Each request made while logged out asks for a log-in, hence two, but just one request can
  // wait: this post takes the place of "first", which is never sent.
  fb.postToFeed("http://link", std::nullopt, "name", "caption", "desc", "msg");
  EXPECT_EQ(net.calls.count("logIn"), 2u);
  EXPECT_EQ(net.calls.count("sendRequest") + net.calls.count("postToFeed"), 0u);

  net.completeLogin("fresh-token");
  EXPECT_EQ(fb.getAccessToken(), "fresh-token");
  // Only the most recent request is repeated, once.
  EXPECT_EQ(net.calls.count("sendRequest"), 0u);
  ASSERT_EQ(net.calls.count("postToFeed"), 1u);
  EXPECT_EQ(net.calls.last("postToFeed")->args,
            (std::vector<std::string>{"http://link", "", "name", "caption", "desc", "msg"}));
  // The waiting post was used up by the first log-in, so another one repeats nothing, and "again"
  // does not replace the token already held.
  net.completeLogin("again");
  EXPECT_EQ(net.calls.count("postToFeed"), 1u);
  EXPECT_EQ(fb.getAccessToken(), "fresh-token");

  // Logged in now: the request goes straight to the bridge.
  fb.sendRequest("second");
  EXPECT_EQ(net.calls.count("sendRequest"), 1u);
  EXPECT_EQ(net.calls.count("logIn"), 2u);
}

// A bridge whose log-in listener a test fires by hand, whatever the session says.
struct ManualBridge final : eng::SocialNetwork {
  bool valid = false;
  int logIns = 0, requests = 0;
  // Empty until Facebook installs its listener. Calling an empty std::function throws, so the test
  // asserts that it is set before firing it.
  Listener login;
  bool available() const override { return true; }
  void start(const std::string&) override {}
  std::optional<bool> isSessionValid() const override { return valid; }
  void logIn() override { ++logIns; }
  std::optional<std::string> accessToken() const override { return "t"; }
  void setAccessToken(const std::string&) override {}
  void postToFeed(const eng::FeedPost&) override {}
  void sendRequest(const std::string&) override { ++requests; }
  void setLoginListener(Listener fn) override { login = std::move(fn); }
  void setDialogSuccessListener(Listener) override {}
  void setDialogFailureListener(Listener) override {}
};

TEST(Facebook, ALogInThatLeavesTheSessionInvalidDropsTheRequest) {
  ManualBridge net;
  game::Facebook fb(&net);
  fb.sendRequest("x");
  ASSERT_TRUE(net.login);
  net.login();  // reported, but the session is still not valid (cancelled)
  EXPECT_EQ(net.requests, 0);
  EXPECT_EQ(net.logIns, 1);  // not asked again
  net.valid = true;
  net.login();  // a later log-in: the dropped request stays dropped
  EXPECT_EQ(net.requests, 0);
}

TEST(Facebook, ARestoredTokenGoesToTheBridgeAndDialogListenersAreInstalled) {
  eng::FakeSocialNetwork net;
  game::Facebook fb(&net);
  fb.setAccessToken("saved");
  EXPECT_EQ(net.calls.last("setAccessToken")->args, (std::vector<std::string>{"saved"}));
  EXPECT_EQ(fb.getAccessToken(), "saved");
  int ok = 0, failed = 0;
  fb.setDialogSuccess([&] { ++ok; });
  fb.setDialogFailure([&] { ++failed; });
  // One success against two failures: with unequal counts, swapped listeners would show.
  net.completeDialog();
  net.failDialog();
  net.failDialog();
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(failed, 2);
}

}  // namespace
