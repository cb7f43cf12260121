/*
 * Runs the log-in and the feed dialog as pages in one web view and learns their outcome from the
 * addresses the view loads. init must come first, since it makes the view and the return address
 * that authenticate and onLoad use. onLoad sets token_ and loginEnded_, and postToFeed, a
 * coroutine, watches both from frame to frame while it waits for a log-in.
 */
#include "code/services/facebook_web.hpp"

#include <utility>
#include <vector>

#include "code/services/settings.hpp"
#include "code/util/url.hpp"
#include "engine/platform/device_info.hpp"
#include "engine/platform/url_opener.hpp"
#include "engine/platform/web_view.hpp"

namespace game {

FacebookWebAddresses FacebookWebAddresses::from(const Settings& s) {
  return {s.value(setting::kFacebookOauthUrl), s.value(setting::kFacebookFeedUrl),
          s.value(setting::kFacebookAppSwitchUrl), s.value(setting::kFacebookSuccessUrl)};
}

FacebookWeb::FacebookWeb(FacebookWebEnvironment env) : env_(std::move(env)) {}

FacebookWeb::~FacebookWeb() {
  // The view is shared and may outlive this object, while its filter captures this.
  if (view_) view_->setLoadFilter(nullptr);
}

void FacebookWeb::init(const std::string& appId) {
  appId_ = appId;
  returnAddress_ = "fb" + appId + "://authorize";
  // A second init changes the id and the return address but keeps the view already made.
  if (view_ || !env_.views) return;
  double x = 0, y = 0;
  if (!env_.lowEndDevice && env_.device)
    if (auto px = env_.device->pixelSize()) {
      // The device's screen in points: a high-resolution display has two pixels to the point.
      const double k = env_.device->highResolution() ? 2 : 1;
      // A 2048 by 1536 high-resolution screen is 1024 by 768 points, which puts the view at x =
      // 272, y = 224.
      x = (px->width / k - kViewWidth) / 2;
      y = (px->height / k - kViewHeight) / 2;
    }
  view_ = env_.views->make(x, y, kViewWidth, kViewHeight, false);
  if (view_) view_->setLoadFilter([this](const std::string& url, bool) { return onLoad(url); });
}

bool FacebookWeb::onLoad(const std::string& url) {
  // A load of the return address itself (the log-in dialog's own address names it in its query,
  // so a mere mention does not count).
  if (!returnAddress_.empty() && url.rfind(returnAddress_, 0) == 0) {
    // The log-in's end: the token runs from "access_token=" to the next "&" (or the end).
    const std::string key = "access_token=";
    // For "access_token=abc&x=1" the token is "abc". A missing or empty one leaves token_ as it
    // was, and the log-in still counts as ended.
    if (const auto at = url.find(key); at != std::string::npos) {
      const auto from = at + key.size();
      const auto to = url.find('&', from);
      std::string token = url.substr(from, to == std::string::npos ? std::string::npos : to - from);
      if (!token.empty()) token_ = std::move(token);
    }
    loginEnded_ = true;
    // The address must stand at the very start of the url. An empty one would match every load, so
    // it is ruled out first.
    if (view_) view_->hide();
  } else if (!env_.addresses.success.empty() && url.rfind(env_.addresses.success, 0) == 0) {
    if (view_) view_->hide();
    if (url.find("post_id") != std::string::npos && onPost_) onPost_();
  } else if (view_) {
    view_->show();
  }
  return true;
}

void FacebookWeb::authenticate() {
  auto query = [this](const std::string& redirect) {
    return url::encode(std::vector<std::pair<std::string, std::string>>{{"client_id", appId_},
                                                                        {"type", "user_agent"},
                                                                        {"redirect_uri", redirect},
                                                                        {"display", "touch"},
                                                                        {"sdk", "ios"},
                                                                        {"scope", "offline_access"}});
  };
  // Cleared before each attempt, or the end of an earlier log-in would stop postToFeed's wait at
  // once.
  loginEnded_ = false;
  if (env_.apps && env_.apps->available() && !env_.addresses.appSwitch.empty() &&
      env_.apps->open(env_.addresses.appSwitch + "?" + query(env_.addresses.success)))
    return;
  if (!view_) return;
  view_->loadUrl(env_.addresses.oauth + "?" + query(returnAddress_));
  view_->show();
}

// The texts are taken by value because the coroutine may suspend and resume after the caller's own
// strings are gone.
eng::Task<bool> FacebookWeb::postToFeed(std::string name, std::string caption, std::string description,
                                        std::string message, std::string link) {
  if (!token_) {
    authenticate();
    // Until a token comes, the connection goes or the log-in ends without one (a cancel).
    while (!token_ && online() && !loginEnded_) co_await eng::nextFrame();
  }
  // Checked again after the wait, during which the connection may have gone or the log-in ended
  // without a token.
  if (!online() || !token_ || !view_) co_return false;
  const std::string q = url::encode(std::vector<std::pair<std::string, std::string>>{
      {"client_id", appId_},
      {"display", "touch"},
      {"sdk", "ios"},
      {"access_token", *token_},
      {"redirect_uri", env_.addresses.success},
      {"name", name},
      {"link", link},
      {"caption", caption},
      {"message", message},
      {"description", description}});
  view_->loadUrl(env_.addresses.feed + "?" + q);
  view_->show();
  // True means the dialog was opened, not that a story was posted; onPost_ reports that.
  co_return true;
}

}  // namespace game
