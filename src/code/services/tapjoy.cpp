/*
 * Builds signed query texts from the app's, the user's and the device's details, sends them as GET
 * requests and turns the answers into a banner prop or a web view. init has to succeed first,
 * because the three public requests raise without an app id and a secret key. Each of them passes
 * the text from query to request along with a handler that runs when the response comes. A handler
 * that cannot use the answer just returns, so the caller's callback is not called then.
 */
#include "code/services/tapjoy.hpp"

#include <chrono>
#include <cstring>

#include "code/error.hpp"
#include "code/services/service_url.hpp"
#include "code/services/services_texts.hpp"
#include "code/util/url.hpp"
#include "engine/gfx/image.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/io/base64.hpp"
#include "engine/io/digest.hpp"
#include "engine/number_text.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/url_opener.hpp"

namespace game {
namespace {

namespace text = services::texts;

}  // namespace

Tapjoy::Tapjoy(TapjoyEnvironment env) : env_(std::move(env)) {
  // Tests env_, since env was moved from just above. makeView relies on this check and uses
  // webViews without one of its own.
  if (!env_.webViews) raise(std::string(text::kTapjoyOnlyIos));
}

Tapjoy::~Tapjoy() {
  // The handlers capture this, so a response that came after destruction would use a dead object.
  if (env_.http)
    for (auto id : pending_) env_.http->cancel(id);
}

void Tapjoy::init(const std::optional<std::string>& appId, const std::optional<std::string>& secretKey,
                  const std::optional<std::string>& userId) {
  // Both checks come before the first assignment, so a failed init leaves the earlier values in
  // place.
  if (!appId || appId->empty()) raise(std::string(text::kTapjoyMissingAppId));
  if (!secretKey || secretKey->empty()) raise(std::string(text::kTapjoyMissingSecret));
  appId_ = appId;
  secretKey_ = secretKey;
  deviceId_ = env_.device ? env_.device->deviceId() : std::nullopt;
  // Without a user id the device id stands in for it, and both stay unset when there is no device.
  // An empty user id that was passed in is kept.
  userId_ = userId ? userId : deviceId_;
}

std::string Tapjoy::verifier(const std::string& appId, const std::string& deviceId, const std::string& timeStamp,
                             const std::string& secretKey) {
  return eng::sha256Hex(appId + ":" + deviceId + ":" + timeStamp + ":" + secretKey);
}

std::string Tapjoy::query(const std::optional<std::string>& size, bool json) {
  const std::int64_t t =
      env_.now ? env_.now()
               : std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
                     .count();
  const std::string stamp = eng::numberText(static_cast<double>(t));
  std::vector<std::pair<std::string, std::string>> f;
  // Leaves out a field that has no value, but sends one that is present and empty as "key=".
  auto add = [&f](const char* k, const std::optional<std::string>& v) {
    if (v) f.emplace_back(k, *v);
  };
  add("app_id", appId_);
  add("udid", deviceId_);
  add("publisher_user_id", userId_);
  add("size", size);
  f.emplace_back("time_stamp", stamp);
  if (json) f.emplace_back("json", "1");
  // Hashes the same stamp that was sent as time_stamp, so the receiver can compute the same text.
  // A missing device id is hashed as empty, as in "app::1000:key", while udid is left out. The
  // callers have already checked the two optionals read here.
  f.emplace_back("verifier", verifier(*appId_, deviceId_.value_or(""), stamp, *secretKey_));
  eng::DeviceInfo* d = env_.device;
  if (d) {
    add("device_type", d->deviceModel());
    add("os_version", d->osVersion());
    add("country_code", d->country());
    add("language_code", d->language());
    f.emplace_back("app_version", d->appVersion());
  }
  // The carrier fields, empty on a device without a carrier.
  const auto c = d ? d->carrier() : std::nullopt;
  f.emplace_back("carrier_name", c ? c->name : "");
  f.emplace_back("carrier_country_code", c ? c->isoCountryCode : "");
  f.emplace_back("mobile_country_code", c ? c->mobileCountryCode : "");
  f.emplace_back("mobile_network_code", c ? c->mobileNetworkCode : "");
  return url::encode(f);
}

void Tapjoy::request(const std::string& path, const std::string& q,
                     std::function<void(const eng::HttpResponse&)> done) {
  if (!env_.http) return;
  // The handler is built before get returns the id it needs, so both share this cell, which is
  // filled on return.
  auto id = std::make_shared<eng::HttpClient::RequestId>(0);
  *id = env_.http->get(joinUrl(env_.baseUrl, path) + "?" + q,
                       [this, id, done = std::move(done)](const eng::HttpResponse& r) {
                         pending_.erase(*id);
                         // An empty body ends the request without a word to the caller. The status
                         // is not looked at here.
                         if (!r.body.empty()) done(r);
                       });
  pending_.insert(*id);
}

std::shared_ptr<WebView> Tapjoy::makeView(bool toolbar) {
  double w = 0, h = 0;
  if (env_.device) {
    if (auto px = env_.device->pixelSize()) w = px->width, h = px->height;
    // The view is sized in points: 640 by 960 pixels on a high resolution screen give 320 by 480.
    // Without a device the size stays 0 by 0.
    if (env_.device->highResolution()) w /= 2, h /= 2;
  }
  std::shared_ptr<WebView> view = env_.webViews->make(0, 0, w, h, toolbar);
  if (!view) return nullptr;
  view_ = view;  // the client keeps the view it showed last
  const std::string dismiss = joinUrl(env_.baseUrl, text::kTapjoyDismissPath);
  // A plain pointer, because a shared one inside the view's own filter would keep the view alive
  // for good.
  WebView* raw = view.get();
  eng::UrlOpener* browser = env_.browser;
  view->setLoadFilter([raw, dismiss, browser](const std::string& address, bool linkTapped) {
    // The dismiss address is a signal to close the view, not a page to load, and has to match
    // exactly.
    if (address == dismiss) {
      raw->hide();
      return false;
    }
    // A tapped link goes to the browser and never replaces the page in the view, even when there
    // is no browser to open it.
    if (linkTapped) {
      if (browser) browser->open(address);
      return false;
    }
    return true;
  });
  return view;
}

void Tapjoy::getBannerAdProp(const std::string& size, BannerCallback callback) {
  if (!appId_ || !secretKey_) raise(std::string(text::kTapjoyBannerBeforeInit));
  request(text::kTapjoyBannerPath.data(), query(size, false), [callback](const eng::HttpResponse& r) {
    auto j = eng::parseJson(r.body);
    if (!j || !j->is_object() || !j->contains("Image") || !(*j)["Image"].is_string()) return;
    auto bytes = eng::base64Decode((*j)["Image"].get<std::string>());
    if (!bytes) return;
    std::optional<eng::Image> img = eng::decodeImage(*bytes);
    if (!img || img->empty()) return;
    // The size is read before the image is moved into the texture below.
    const double w = img->width, h = img->height;
    auto deck = std::make_shared<eng::QuadDeck>();
    deck->setTexture(eng::Texture::fromImage(std::move(*img), "tapjoy banner"));
    // Centres the banner on the prop's origin: 320 by 50 pixels span -160 to 160 and -25 to 25.
    deck->setRect(-w / 2, -h / 2, w / 2, h / 2);
    auto prop = std::make_shared<eng::Prop>();
    prop->setDeck(deck);
    if (callback) callback(r, prop);
  });
}

void Tapjoy::showFeaturedAppWebView(ViewCallback callback) {
  if (!appId_ || !secretKey_) raise(std::string(text::kTapjoyFeaturedBeforeInit));
  request(std::string(text::kTapjoyFeaturedPath), query(std::nullopt, true),
          [this, callback](const eng::HttpResponse& r) {
            auto j = eng::parseJson(r.body);
            if (!j || !j->is_object()) return;
            auto offers = j->find("OfferArray");
            if (offers == j->end() || !offers->is_array() || offers->empty()) return;
            // Only the first offer is shown, and the checks above make sure that there is one.
            const eng::Json& first = (*offers)[0];
            if (!first.is_object() || !first.contains("FullScreenAdURL") || !first["FullScreenAdURL"].is_string())
              return;
            std::shared_ptr<WebView> view = makeView(false);
            if (!view) return;
            // The listener holds the view weakly so that the view does not own itself; the
            // callback gets null if the view is already gone. The response is copied because it is
            // needed after this handler returns.
            view->setFinishedListener([callback, r, weak = std::weak_ptr<WebView>(view)] {
              if (callback) callback(r, weak.lock());
            });
            view->loadUrl(first["FullScreenAdURL"].get<std::string>());
          });
}

void Tapjoy::showOffersWebView(ViewCallback callback) {
  if (!appId_ || !secretKey_) raise(std::string(text::kTapjoyOffersBeforeInit));
  request(std::string(text::kTapjoyOffersPath), query(std::nullopt, false),
          [this, callback](const eng::HttpResponse& r) {
            std::shared_ptr<WebView> view = makeView(true);
            if (!view) return;
            view->setFinishedListener([callback, r, weak = std::weak_ptr<WebView>(view)] {
              if (callback) callback(r, weak.lock());
            });
            // The answer is itself the page, so it is loaded as text and not parsed.
            view->loadHtml(r.body);
          });
}

}  // namespace game
