/*
 * Passes social-network calls on to the platform's bridge. Posts and requests go through
 * whenLoggedIn, which runs them at once in a valid session, or parks them in retry_ until the
 * bridge reports a log-in.
 */
#include "code/services/facebook.hpp"

#include <utility>

#include "engine/platform/social_network.hpp"

namespace game {

// An unavailable bridge is stored as null, so the other methods need only test the pointer.
Facebook::Facebook(eng::SocialNetwork* bridge) : bridge_(bridge && bridge->available() ? bridge : nullptr) {}

Facebook::~Facebook() {
  // The listener captures this, so it must not stay on the bridge after destruction.
  if (bridge_) bridge_->setLoginListener({});
}

void Facebook::init(const std::string& appId) {
  if (bridge_) bridge_->start(appId);
}

void Facebook::setAccessToken(const std::string& token) {
  token_ = token;
  if (bridge_) bridge_->setAccessToken(token);
}

void Facebook::whenLoggedIn(std::function<void()> op) {
  if (!bridge_) return;
  const std::optional<bool> valid = bridge_->isSessionValid();
  // No value means the session's state cannot be told, so op is dropped without a log-in.
  if (!valid) return;
  if (*valid) {
    op();
    return;
  }
  // The operation and its listener are in place before logIn, so even a log-in that completes at
  // once finds them.
  retry_ = std::move(op);
  bridge_->setLoginListener([this] {
    // The retry runs once: a later log-in runs nothing, and a session that is still not valid
    // drops the request instead of asking the player to log in again and again.
    std::function<void()> pending = std::exchange(retry_, {});
    if (!pending) return;
    token_ = bridge_->accessToken();
    const std::optional<bool> now = bridge_->isSessionValid();
    if (now && *now) pending();
  });
  bridge_->logIn();
}

void Facebook::postToFeed(const std::string& link, const std::optional<std::string>& picture, const std::string& name,
                          const std::string& caption, const std::string& description, const std::string& message) {
  eng::FeedPost post{link, picture, name, caption, description, message};
  // The post is captured by value because it may run long after this call has returned.
  whenLoggedIn([this, post] { bridge_->postToFeed(post); });
}

void Facebook::sendRequest(const std::string& text) {
  whenLoggedIn([this, text] { bridge_->sendRequest(text); });
}

void Facebook::setDialogSuccess(std::function<void()> fn) {
  if (bridge_) bridge_->setDialogSuccessListener(std::move(fn));
}

void Facebook::setDialogFailure(std::function<void()> fn) {
  if (bridge_) bridge_->setDialogFailureListener(std::move(fn));
}

}  // namespace game
