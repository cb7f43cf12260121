#pragma once
// A scriptable social network for tests and device profiles run on the desktop: it records every
// call, answers from its fields, and fires its listeners only when a test says so.
#include "engine/platform/call_log.hpp"
#include "engine/platform/social_network.hpp"

namespace eng {

class FakeSocialNetwork final : public SocialNetwork, public FakeBridge {
 public:
  explicit FakeSocialNetwork(bool isPresent = true) : FakeBridge(isPresent) {}

  bool sessionValid = false;
  std::optional<std::string> token;

  bool available() const override { return present; }
  void start(const std::string& appId) override { calls.record("start", {appId}); }
  std::optional<bool> isSessionValid() const override {
    if (!present) return std::nullopt;
    return sessionValid;
  }
  void logIn() override { calls.record("logIn"); }
  std::optional<std::string> accessToken() const override { return present ? token : std::nullopt; }
  void setAccessToken(const std::string& t) override {
    calls.record("setAccessToken", {t});
    if (present) token = t;
  }
  void postToFeed(const FeedPost& p) override {
    calls.record("postToFeed", {p.link, p.picture.value_or(""), p.name, p.caption, p.description, p.message});
  }
  void sendRequest(const std::string& text) override { calls.record("sendRequest", {text}); }
  void setLoginListener(Listener fn) override { onLogin_ = std::move(fn); }
  void setDialogSuccessListener(Listener fn) override { onSuccess_ = std::move(fn); }
  void setDialogFailureListener(Listener fn) override { onFailure_ = std::move(fn); }

  // A log-in completes: the session becomes valid with the token, then the listener runs.
  void completeLogin(const std::string& newToken) {
    sessionValid = true;
    token = newToken;
    fire(onLogin_);
  }
  void completeDialog() { fire(onSuccess_); }
  void failDialog() { fire(onFailure_); }

 private:
  // A missing bridge never calls back.
  void fire(const Listener& fn) const {
    if (present && fn) fn();
  }
  Listener onLogin_, onSuccess_, onFailure_;
};

}  // namespace eng
