#pragma once
// tapjoy: the offer network through its web interface (a banner as a prop, the featured app and
// the offer wall in web views), every request carrying the device's and the app's details and a
// SHA-256 verifier. The live game reaches the offer network through the platform's bridge; this
// client needs the host's web views and refuses to load without them.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/io/json.hpp"
#include "engine/net/http_client.hpp"
#include "engine/platform/web_view.hpp"

namespace eng {
class DeviceInfo;
class Prop;
class UrlOpener;
}  // namespace eng

namespace game {

class Settings;

// The host's web views (engine layer).
using WebView = eng::WebView;
using WebViews = eng::WebViews;

struct TapjoyEnvironment {
  eng::HttpClient* http = nullptr;
  eng::DeviceInfo* device = nullptr;
  WebViews* webViews = nullptr;  // none on a host without web views
  eng::UrlOpener* browser = nullptr;
  std::string baseUrl;                // the offer network's host: scheme, host and port
  std::function<std::int64_t()> now;  // calendar seconds; the system clock when empty
};

class Tapjoy {
 public:
  using BannerCallback = std::function<void(const eng::HttpResponse&, std::shared_ptr<eng::Prop>)>;
  using ViewCallback = std::function<void(const eng::HttpResponse&, std::shared_ptr<WebView>)>;

  // Raises "currently, tapjoy is only supported on iOS. ..." without web views.
  explicit Tapjoy(TapjoyEnvironment env);
  ~Tapjoy();
  Tapjoy(const Tapjoy&) = delete;
  Tapjoy& operator=(const Tapjoy&) = delete;

  // Raises when the app id or the secret key is missing (or empty).
  void init(const std::optional<std::string>& appId, const std::optional<std::string>& secretKey,
            const std::optional<std::string>& userId = std::nullopt);

  void getBannerAdProp(const std::string& size, BannerCallback callback);
  void showFeaturedAppWebView(ViewCallback callback);
  void showOffersWebView(ViewCallback callback);

  // The verifier: SHA-256 hex of "appId:deviceId:timeStamp:secretKey".
  static std::string verifier(const std::string& appId, const std::string& deviceId, const std::string& timeStamp,
                              const std::string& secretKey);

 private:
  std::string query(const std::optional<std::string>& size, bool json);
  void request(const std::string& path, const std::string& query, std::function<void(const eng::HttpResponse&)> done);
  std::shared_ptr<WebView> makeView(bool toolbar);

  TapjoyEnvironment env_;
  std::optional<std::string> appId_, secretKey_, deviceId_, userId_;
  std::set<eng::HttpClient::RequestId> pending_;
  std::shared_ptr<WebView> view_;
};

}  // namespace game
