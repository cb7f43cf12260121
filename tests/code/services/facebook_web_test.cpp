// The web-view social-network module against a stand-in network: the stand-in views fetch its
// pages and follow its redirects, so the log-in ends at the app's return address with a token and
// a post ends at the success address with its post id.
#include "code/services/facebook_web.hpp"

#include <gtest/gtest.h>

#include "engine/log.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "engine/platform/fake/url_opener.hpp"
#include "engine/platform/fake/web_view.hpp"
#include "services_fixture.hpp"

namespace {

using servicestest::decoded;
using servicestest::fieldsOf;
using testsupport::HttpReply;

constexpr const char* kAppId = "123456789012345";
constexpr const char* kToken = "AAAtoken0123456789";

HttpReply redirect(const std::string& to) {
  HttpReply r = HttpReply::withStatus(302);
  r.headers = {{"Location", to}};
  return r;
}

struct SocialWeb : servicestest::ServicesTest {
  eng::StandInWebViews views{http.get()};
  eng::FakeUrlOpener apps{false};  // the network's app is not installed
  eng::FakeDeviceInfo device;
  bool online = true;
  SocialWeb() {
    device.pixels = eng::PixelSize{1024, 768};
    // The OAuth page sends the player back to the app with a token; the feed dialog posts and
    // returns to the success page with the story's id.
    server.route("/dialog/oauth", [this](const testsupport::HttpRequestRecord& r) {
      const auto q = fieldsOf(r.query());
      return redirect(decoded(q.at("redirect_uri")) + "#access_token=" + kToken + "&expires_in=0");
    });
    server.route("/dialog/feed", redirect(server.url("/connect/login_success.html?post_id=42_7")));
    server.route("/connect/login_success.html", HttpReply::text("<html>done</html>"));
  }
  game::FacebookWebEnvironment env() {
    game::FacebookWebEnvironment e;
    e.views = &views;
    e.apps = &apps;
    e.device = &device;
    e.connected = [this] { return online; };
    e.addresses = {server.url("/dialog/oauth"), server.url("/dialog/feed"), "fbauth://authorize",
                   server.url("/connect/login_success.html")};
    return e;
  }
  // Runs the post in a coroutine of the engine until it returns.
  std::optional<bool> post(game::FacebookWeb& fb) {
    std::optional<bool> result;
    auto t = engine.scheduler().start([](game::FacebookWeb* f, std::optional<bool>* out) -> eng::Task<> {
      *out = co_await f->postToFeed("A title", "caption", "what happened", "a b&c", "http://example.invalid/x");
    }(&fb, &result));
    stepUntil([&] { return result.has_value(); });
    settle();
    t->stop();
    return result;
  }
  eng::StandInWebView& view() { return *views.made.at(0); }
};

TEST_F(SocialWeb, APostWithoutATokenLogsInInTheViewThenPostsAndReportsThePost) {
  eng::LogCapture log;
  game::FacebookWeb fb(env());
  fb.init(kAppId);
  EXPECT_EQ(fb.returnAddress(), "fb123456789012345://authorize");
  ASSERT_EQ(views.made.size(), 1u);
  EXPECT_EQ(view().x, 272);  // centred on the 1024 by 768 screen
  EXPECT_EQ(view().y, 224);
  EXPECT_EQ(view().width, 480);
  EXPECT_EQ(view().height, 320);
  int posts = 0;
  fb.setSuccessfulPostCallback([&] { ++posts; });

  EXPECT_EQ(post(fb), true);
  EXPECT_EQ(fb.getAccessToken(), kToken);
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(view().visible());  // hidden at the success page

  // The app switch was tried first (no app), then the OAuth page with the app's return address.
  ASSERT_EQ(apps.calls.count("open"), 0u);  // not offered by the platform: not even tried
  const auto reqs = server.requests();
  ASSERT_GE(reqs.size(), 3u);
  const auto login = fieldsOf(reqs[0].query());
  EXPECT_EQ(reqs[0].path(), "/dialog/oauth");
  EXPECT_EQ(login.at("client_id"), kAppId);
  EXPECT_EQ(login.at("type"), "user_agent");
  EXPECT_EQ(login.at("redirect_uri"), "fb123456789012345://authorize");
  EXPECT_EQ(login.at("display"), "touch");
  EXPECT_EQ(login.at("sdk"), "ios");
  EXPECT_EQ(login.at("scope"), "offline_access");
  const auto feed = fieldsOf(reqs[1].query());
  EXPECT_EQ(reqs[1].path(), "/dialog/feed");
  EXPECT_EQ(feed.at("access_token"), kToken);
  EXPECT_EQ(decoded(feed.at("message")), "a b&c");
  EXPECT_EQ(decoded(feed.at("name")), "A title");
  EXPECT_EQ(feed.at("redirect_uri"), server.url("/connect/login_success.html"));
  EXPECT_EQ(reqs[2].path(), "/connect/login_success.html");

  // A second post uses the token it has: no log-in.
  server.clearRequests();
  EXPECT_EQ(post(fb), true);
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(server.requests().front().path(), "/dialog/feed");
  // The token never reaches the log.
  for (const auto& l : log.lines()) EXPECT_EQ(l.find(kToken), std::string::npos) << l;
}

TEST_F(SocialWeb, OfflineOrACancelledLogInPostsNothingAndTheAppIsTriedFirst) {
  {
    game::FacebookWeb fb(env());
    fb.init(kAppId);
    online = false;
    EXPECT_EQ(post(fb), false);
    online = true;
  }
  // A cancelled log-in comes back without a token: the post gives up.
  server.route("/dialog/oauth", redirect("fb123456789012345://authorize?error=access_denied"));
  {
    game::FacebookWeb fb(env());
    fb.init(kAppId);
    EXPECT_EQ(post(fb), false);
    EXPECT_FALSE(fb.getAccessToken());
  }
  // With the network's app on the device the log-in goes there, back to the success address.
  eng::FakeUrlOpener installed{true};
  auto e = env();
  e.apps = &installed;
  game::FacebookWeb fb(e);
  fb.init(kAppId);
  fb.authenticate();
  const auto* opened = installed.calls.last("open");
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->args[0].rfind("fbauth://authorize?", 0), 0u);
  EXPECT_NE(opened->args[0].find("redirect_uri=" + server.url("/connect/login_success.html")), std::string::npos);
  // A restored token is used as it is.
  fb.setAccessToken("restored");
  EXPECT_EQ(fb.getAccessToken(), "restored");
}

}  // namespace
