#pragma once
// The web-view version of the social-network module: the log-in and the feed dialog run in a web
// view of the game's own (480 by 320, centred on the screen; at the corner on low-end devices)
// instead of the platform's bridge. No host loads it.
//
// The view watches every load: the app's return address ("fb<id>://authorize") ends the log-in
// and carries the token, the network's dialog-success address ends a dialog (with "post_id" when
// a story was posted), and any other page is shown. The token is held in memory only, is never
// written to the log, and a caller that keeps it stores it as the save stores its session token.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/task.hpp"

namespace eng {
class DeviceInfo;
class UrlOpener;
class WebView;
class WebViews;
}  // namespace eng

namespace game {

class Settings;

// The network's addresses the variant needs (settings).
struct FacebookWebAddresses {
  std::string oauth;      // its OAuth dialog page
  std::string feed;       // its feed dialog page
  std::string appSwitch;  // the address that opens the network's own app
  std::string success;    // its dialog-success return address
  static FacebookWebAddresses from(const Settings& settings);
};

struct FacebookWebEnvironment {
  eng::WebViews* views = nullptr;
  eng::UrlOpener* apps = nullptr;     // opens the network's app; none (or refusing): the web view
  eng::DeviceInfo* device = nullptr;  // the screen the view is centred on
  bool lowEndDevice = false;          // the view at (0, 0)
  std::function<bool()> connected;    // whether the device is online; none: always
  FacebookWebAddresses addresses;
};

class FacebookWeb {
 public:
  static constexpr double kViewWidth = 480, kViewHeight = 320;

  explicit FacebookWeb(FacebookWebEnvironment env);
  ~FacebookWeb();
  FacebookWeb(const FacebookWeb&) = delete;
  FacebookWeb& operator=(const FacebookWeb&) = delete;

  // Stores the application id, forms the return address and makes the view.
  void init(const std::string& appId);
  const std::string& returnAddress() const { return returnAddress_; }
  // The log-in: the network's app when the platform opens it, else the OAuth page in the view.
  void authenticate();
  const std::optional<std::string>& getAccessToken() const { return token_; }
  void setAccessToken(const std::string& token) { token_ = token; }
  void setSuccessfulPostCallback(std::function<void()> fn) { onPost_ = std::move(fn); }
  // Logs in first when there is no token (waiting frame by frame, so it runs in a coroutine),
  // then shows the feed dialog: true; false without a connection or when the log-in ended
  // without a token.
  eng::Task<bool> postToFeed(std::string name, std::string caption, std::string description, std::string message,
                             std::string link);

  const std::shared_ptr<eng::WebView>& view() const { return view_; }

 private:
  bool onLoad(const std::string& url);
  bool online() const { return !env_.connected || env_.connected(); }

  FacebookWebEnvironment env_;
  std::string appId_, returnAddress_;
  std::optional<std::string> token_;
  std::function<void()> onPost_;
  std::shared_ptr<eng::WebView> view_;
  bool loginEnded_ = false;
};

}  // namespace game
