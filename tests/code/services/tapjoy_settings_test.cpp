// The web offer-network client's requests and web-view rules, and the service settings.
#include <fstream>

#include "code/error.hpp"
#include "code/services/services_texts.hpp"
#include "code/services/settings.hpp"
#include "code/services/tapjoy.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/io/base64.hpp"
#include "engine/io/digest.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "engine/platform/fake/url_opener.hpp"
#include "services_fixture.hpp"

namespace {

using servicestest::decoded;
using servicestest::fieldsOf;
using testsupport::HttpReply;
namespace text = game::services::texts;

// Tests the offer-network client and the settings loader. For the client, fakes stand in for the
// device, the web views and the browser; a test routes replies on the loopback server, makes its
// calls, steps the engine until they are answered, and then reads the recorded queries, frames and
// pages. The fake view keeps its filter and finished listener so that a test can fire them by
// hand. The settings tests write a small Lua text, load it with a made-up environment, and check
// values, error and log.
struct FakeView final : game::WebView {
  LoadFilter filter;
  std::function<void()> finished;
  std::vector<std::string> urls, html;
  bool visible = false;
  void setLoadFilter(LoadFilter fn) override { filter = std::move(fn); }
  void setFinishedListener(std::function<void()> fn) override { finished = std::move(fn); }
  void loadUrl(const std::string& u) override { urls.push_back(u); }
  void loadHtml(const std::string& h) override { html.push_back(h); }
  void show() override { visible = true; }
  void hide() override { visible = false; }
};

struct FakeViews final : game::WebViews {
  std::vector<std::shared_ptr<FakeView>> made;
  std::vector<std::vector<double>> frames;
  std::shared_ptr<game::WebView> make(double x, double y, double w, double h, bool toolbar) override {
    made.push_back(std::make_shared<FakeView>());
    // Row i belongs to made[i]. The toolbar flag is stored as 1 or 0 in fifth place, so a whole
    // frame compares as one vector.
    frames.push_back({x, y, w, h, toolbar ? 1.0 : 0.0});
    return made.back();
  }
};

struct Offers : servicestest::ServicesTest {
  eng::FakeDeviceInfo device;
  FakeViews views;
  eng::FakeUrlOpener browser{true};
  // The client gets pointers to the fixture's fakes, so a test can still change the device after
  // this call. The clock stands at 1700000000, which makes the verifier predictable, and 960 by
  // 640 pixels at high density should give views of 480 by 320.
  game::TapjoyEnvironment env() {
    device.model = "iPhone";
    device.version = "6.1";
    device.app = "2.0";
    device.pixels = eng::PixelSize{960, 640};
    device.retina = true;
    return {http.get(), &device, &views, &browser, server.baseUrl(), [] { return std::int64_t{1700000000}; }};
  }
  // Gives the fields of the first request to the path, still percent-encoded. A missing request is
  // recorded as a failure and yields an empty map, so later checks still run.
  std::map<std::string, std::string> queryTo(const std::string& path) {
    for (const auto& r : server.requests())
      if (r.path() == path) return fieldsOf(r.query());
    ADD_FAILURE() << "no request to " << path;
    return {};
  }
};

TEST_F(Offers, WithoutWebViewsLoadingRaisesAndMisuseNamesTheCall) {
  auto e = env();
  e.webViews = nullptr;
  try {
    game::Tapjoy t(e);
    FAIL();
  } catch (const game::ScriptError& err) {
    EXPECT_EQ(err.what(), std::string(text::kTapjoyOnlyIos));
  }
  game::Tapjoy t(env());
  // This client has not had init called, and that is what is refused: after init, the carrier test
  // passes the same empty banner callback without an exception.
  EXPECT_THROW(t.getBannerAdProp("320x50", {}), game::ScriptError);
  EXPECT_THROW(t.showFeaturedAppWebView({}), game::ScriptError);
  EXPECT_THROW(t.showOffersWebView({}), game::ScriptError);
  EXPECT_THROW(t.init(std::nullopt, "k"), game::ScriptError);
  EXPECT_THROW(t.init("id", std::nullopt), game::ScriptError);
}

TEST_F(Offers, QueriesCarryTheDeviceTheAppAndTheVerifier) {
  // This picture cannot be decoded, so the banner callback below, which fails the test if it runs,
  // must stay uncalled although the request was made.
  server.route("/display_ad.json", HttpReply::json(R"({"Image":"not base64!"})"));
  server.route("/get_offers/featured",
               HttpReply::json(R"({"OfferArray":[{"FullScreenAdURL":"https://ad.example.invalid/x"}]})"));
  server.route("/get_offers/webpage", HttpReply::text("<html>wall</html>"));
  game::Tapjoy t(env());
  t.init("11111111-2222-3333-4444-555555555555", "SECRETKEY01234567890");
  t.getBannerAdProp("320x50", [](const eng::HttpResponse&, std::shared_ptr<eng::Prop>) { ADD_FAILURE(); });
  std::shared_ptr<game::WebView> featured, wall;
  t.showFeaturedAppWebView([&](const eng::HttpResponse&, std::shared_ptr<game::WebView> v) { featured = v; });
  t.showOffersWebView([&](const eng::HttpResponse&, std::shared_ptr<game::WebView> v) { wall = v; });
  ASSERT_TRUE(settle());

  const std::string stamp = "1700000000";
  // The verifier is the SHA-256 of app id, device id, time stamp and secret joined by colons, so
  // changing their order or the fixed clock breaks the match.
  const std::string verifier =
      eng::sha256Hex("11111111-2222-3333-4444-555555555555:fake-device-id:" + stamp + ":SECRETKEY01234567890");
  for (const char* path : {"/display_ad.json", "/get_offers/featured", "/get_offers/webpage"}) {
    auto q = queryTo(path);
    EXPECT_EQ(q["app_id"], "11111111-2222-3333-4444-555555555555") << path;
    EXPECT_EQ(q["udid"], "fake-device-id");
    EXPECT_EQ(q["publisher_user_id"], "fake-device-id");  // no user id given: the device id
    EXPECT_EQ(q["time_stamp"], stamp);
    EXPECT_EQ(q["verifier"], verifier);
    EXPECT_EQ(q["device_type"], "iPhone");
    EXPECT_EQ(q["os_version"], "6.1");
    EXPECT_EQ(q["country_code"], "US");
    EXPECT_EQ(q["language_code"], "en");
    EXPECT_EQ(q["app_version"], "2.0");
    EXPECT_EQ(q.count("size"), std::string(path) == "/display_ad.json" ? 1u : 0u);
    EXPECT_EQ(q.count("json"), std::string(path) == "/get_offers/featured" ? 1u : 0u);
  }
  EXPECT_EQ(queryTo("/display_ad.json")["size"], "320x50");
  EXPECT_EQ(queryTo("/get_offers/featured")["json"], "1");

  // Views cover the screen, halved on a high-density display; only the wall has a toolbar; the
  // callback waits for the page. (The two replies may come in either order.)
  ASSERT_EQ(views.made.size(), 2u);
  // The toolbar flag tells the views apart: if the first frame has none, fi is 0 and wi is 1;
  // otherwise fi is 1 and wi is 0.
  const std::size_t fi = views.frames[0][4] == 0 ? 0 : 1, wi = 1 - fi;
  EXPECT_EQ(views.frames[fi], (std::vector<double>{0, 0, 480, 320, 0}));
  EXPECT_EQ(views.frames[wi], (std::vector<double>{0, 0, 480, 320, 1}));
  EXPECT_EQ(views.made[fi]->urls, (std::vector<std::string>{"https://ad.example.invalid/x"}));
  EXPECT_EQ(views.made[wi]->html, (std::vector<std::string>{"<html>wall</html>"}));
  EXPECT_FALSE(featured);
  views.made[fi]->finished();
  views.made[wi]->finished();
  EXPECT_EQ(featured, views.made[fi]);
  EXPECT_EQ(wall, views.made[wi]);

  // In the wall: a tapped link goes to the browser, the dismiss address closes the view.
  FakeView& v = *views.made[wi];
  v.show();
  // The second argument says whether the user tapped. An untapped address may load and does not
  // reach the browser; a tapped one is refused to the view and opened outside, hence the single
  // open. The dismiss address is refused even untapped.
  EXPECT_TRUE(v.filter("https://shop.example.invalid/app", false));
  EXPECT_FALSE(v.filter("https://shop.example.invalid/app", true));
  EXPECT_EQ(browser.calls.count("open"), 1u);
  EXPECT_TRUE(v.visible);
  EXPECT_FALSE(v.filter(server.baseUrl() + "/dismiss", false));
  EXPECT_FALSE(v.visible);
}

// The carrier's four fields are always sent: the phone's network, or empty texts on a device
// without a carrier.
TEST_F(Offers, QueriesCarryTheCarrierOrEmptyFieldsWithoutOne) {
  server.route("/display_ad.json", HttpReply::json("{}"));
  game::Tapjoy t(env());
  t.init("11111111-2222-3333-4444-555555555555", "SECRETKEY01234567890");
  t.getBannerAdProp("320x50", {});
  ASSERT_TRUE(settle());
  // The first request has settled before this change, so the recorded order is known and want[i]
  // matches by index. The same client must send the new carrier, so it cannot keep the fields from
  // its first request.
  device.network = eng::Carrier{"Test Network", "us", "001", "01"};
  t.getBannerAdProp("320x50", {});
  ASSERT_TRUE(settle());
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  const std::vector<std::vector<std::string>> want = {{"", "", "", ""}, {"Test Network", "us", "001", "01"}};
  for (std::size_t i = 0; i < 2; ++i) {
    auto q = fieldsOf(reqs[i].query());
    // A field that was not sent makes at() throw, where [] would quietly give an empty text and
    // hide the gap. Only the name is decoded, because of its space.
    EXPECT_EQ((std::vector<std::string>{decoded(q.at("carrier_name")), q.at("carrier_country_code"),
                                        q.at("mobile_country_code"), q.at("mobile_network_code")}),
              want[i]);
  }
}

TEST_F(Offers, ABannerReplyBecomesAPropAsLargeAsThePictureCentredOnTheOrigin) {
  eng::Image img(6, 4);
  img.fill(255, 0, 0, 255);
  ASSERT_TRUE(eng::savePng(img, docs + "/banner.png"));
  const std::string b64 = eng::base64Encode(*eng::readFile(docs + "/banner.png"));
  server.route("/display_ad.json", HttpReply::json(R"({"Image":")" + b64 + R"("})"));
  game::Tapjoy t(env());
  t.init("app", "secret");
  std::shared_ptr<eng::Prop> prop;
  t.getBannerAdProp("320x50", [&](const eng::HttpResponse&, std::shared_ptr<eng::Prop> p) { prop = p; });
  ASSERT_TRUE(stepUntil([&] { return prop != nullptr; }));
  auto deck = std::dynamic_pointer_cast<eng::QuadDeck>(prop->deck());
  ASSERT_TRUE(deck);
  EXPECT_EQ(deck->texture()->width(), 6);
  // Six by four pixels centred on the origin run from -3 to 3 across and from -2 to 2 in height,
  // which gives these two edges.
  EXPECT_EQ(deck->rect().x0, -3);
  EXPECT_EQ(deck->rect().y1, 2);
}

TEST_F(Offers, AGivenUserIdIsSentAndEmptyRepliesAreIgnored) {
  server.setFallback(HttpReply::empty());
  game::Tapjoy t(env());
  t.init("app", "secret", "player-9");
  bool called = false;
  t.showOffersWebView([&](const eng::HttpResponse&, std::shared_ptr<game::WebView>) { called = true; });
  ASSERT_TRUE(settle());
  EXPECT_EQ(queryTo("/get_offers/webpage")["publisher_user_id"], "player-9");
  // The request goes out, but an empty body makes no view, so there is no page whose finish could
  // call back.
  EXPECT_TRUE(views.made.empty());
  EXPECT_FALSE(called);
}

// --- settings -----------------------------------------------------------------------------------

struct SettingsFile : servicestest::ServicesTest {
  // Each call overwrites the same file, so load one text before writing the next. The temporary
  // stream closes at the end of its statement, before the path is returned; binary mode keeps the
  // bytes unchanged.
  std::string write(const std::string& text) {
    const std::string path = docs + "/settings.lua";
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // The map is copied into the reader, which may therefore outlive the argument. A name not in the
  // map gives nullopt, meaning unset, whatever the real environment holds.
  static game::Settings::EnvReader envOf(std::map<std::string, std::string> vars) {
    return [vars](const std::string& name) -> std::optional<std::string> {
      auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
};

TEST_F(SettingsFile, TheFileGivesValuesAndTheEnvironmentOverridesThem) {
  const std::string path = write(
      "cloud_base_url = \"https://file.example.invalid\"\n"
      "cloud_client_key = \"filekey\"\n"
      "not_a_setting = \"x\"\n");
  std::string error;
  eng::LogCapture log;
  // The environment name is the setting's name in capitals after PELLOQUIN_. For cloud_client_key,
  // envkey beats filekey; analytics_api_secret comes from the environment alone, and
  // ticker_base_url, given by neither, stays unset.
  auto s = game::Settings::load(
      path, &error, envOf({{"PELLOQUIN_CLOUD_CLIENT_KEY", "envkey"}, {"PELLOQUIN_ANALYTICS_API_SECRET", "envsecret"}}));
  EXPECT_EQ(error, "");
  EXPECT_EQ(s.get("cloud_base_url"), "https://file.example.invalid");
  EXPECT_EQ(s.get("cloud_client_key"), "envkey");
  EXPECT_EQ(s.get("analytics_api_secret"), "envsecret");
  EXPECT_FALSE(s.get("ticker_base_url"));
  EXPECT_FALSE(s.get("not_a_setting"));
  EXPECT_TRUE(log.contains("settings: unknown setting \"not_a_setting\" in " + path + " ignored"));
  EXPECT_EQ(game::settingEnvironmentName("cloud_base_url"), "PELLOQUIN_CLOUD_BASE_URL");

  // A returned table works too, and a missing file leaves only the environment.
  auto r = game::Settings::load(write("return { ticker_base_url = \"https://t.example.invalid\" }"), &error, envOf({}));
  EXPECT_EQ(r.get("ticker_base_url"), "https://t.example.invalid");
  auto none =
      game::Settings::load(docs + "/missing.lua", &error, envOf({{"PELLOQUIN_OSMER_CLOUD_URL", "http://h:6767/x"}}));
  EXPECT_EQ(none.get("osmer_cloud_url"), "http://h:6767/x");
  EXPECT_EQ(error, "");
}

TEST_F(SettingsFile, CodeBytecodeAndNonTextValuesAreRefusedWithoutShowingValues) {
  struct Case {
    std::string text;
    std::string errorHas;
  };
  // Each text must be refused without being run. An endless loop that did run would hang the test
  // instead of failing it, so these cases also guard against evaluation.
  const std::vector<Case> cases = {
      {"cloud_client_key = 12345678901234567890", "\"cloud_client_key\" must be a text"},
      {"cloud_client_key = \"SENTINEL_SECRET", "cannot be read as data (line 1)"},
      {"\x1bLua\x51", "cannot be read as data"},
      {"cloud_client_key = os.getenv(\"HOME\")", "cannot be read as data"},  // no libraries
      // Nothing in the file runs: no loop, no expression, no local.
      {"while true do end", "cannot be read as data"},
      {"local s = {} while true do s[#s + 1] = s end", "cannot be read as data"},
      {"cloud_client_key = \"SENTINEL\" .. \"_SECRET\"", "cannot be read as data"},
      {"cloud_client_key = (function() return \"SENTINEL_SECRET\" end)()", "cannot be read as data"},
      {"return { cloud_client_key = cloud_base_url }", "cannot be read as data"},
  };
  for (const Case& k : cases) {
    std::string error;
    eng::LogCapture log;
    auto s = game::Settings::load(write(k.text), &error, envOf({}));
    EXPECT_NE(error.find(k.errorHas), std::string::npos) << k.text << ": " << error;
    // The error may name the setting or the line but not repeat the value. In the case that joins
    // two texts, the whole word exists only if the expression was worked out, so finding it would
    // also betray evaluation.
    EXPECT_EQ(error.find("SENTINEL_SECRET"), std::string::npos) << error;
    EXPECT_FALSE(s.get("cloud_client_key")) << k.text;
    for (const auto& line : log.lines()) EXPECT_EQ(line.find("SENTINEL_SECRET"), std::string::npos);
  }
}

TEST(SettingsSample, TheCommittedSampleNamesEverySetting) {
  std::string error;
  // The reader finds nothing, so a value can only come from the sample; a new known setting
  // without an entry there fails this test.
  auto s = game::Settings::load(std::string(PELLOQUIN_SOURCE_DIR) + "/settings.sample.lua", &error,
                                [](const std::string&) { return std::nullopt; });
  EXPECT_EQ(error, "");
  for (const auto& info : game::knownSettings()) EXPECT_TRUE(s.get(info.name)) << info.name;
}

}  // namespace
