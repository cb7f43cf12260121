#pragma once
// The bridge to the social network: log-in, session token, feed posts and app requests, with
// listeners for a completed log-in and for a dialog that completed or did not. A listener set for
// an event replaces the one set before.
#include <functional>
#include <optional>
#include <string>

namespace eng {

struct FeedPost {
  std::string link;
  std::optional<std::string> picture;  // the game passes none
  std::string name;
  std::string caption;
  std::string description;
  std::string message;
};

class SocialNetwork {
 public:
  using Listener = std::function<void()>;
  virtual ~SocialNetwork() = default;

  virtual bool available() const = 0;
  virtual void start(const std::string& appId) = 0;
  // Whether the session is valid; nullopt when the bridge cannot tell.
  virtual std::optional<bool> isSessionValid() const = 0;
  virtual void logIn() = 0;
  virtual std::optional<std::string> accessToken() const = 0;
  virtual void setAccessToken(const std::string& token) = 0;
  virtual void postToFeed(const FeedPost& post) = 0;
  virtual void sendRequest(const std::string& text) = 0;
  virtual void setLoginListener(Listener fn) = 0;
  virtual void setDialogSuccessListener(Listener fn) = 0;
  virtual void setDialogFailureListener(Listener fn) = 0;
};

// Desktop hosts have no social network: it cannot tell a session, holds no token, and never
// calls a listener.
class DesktopSocialNetwork final : public SocialNetwork {
 public:
  bool available() const override { return false; }
  void start(const std::string&) override {}
  std::optional<bool> isSessionValid() const override { return std::nullopt; }
  void logIn() override {}
  std::optional<std::string> accessToken() const override { return std::nullopt; }
  void setAccessToken(const std::string&) override {}
  void postToFeed(const FeedPost&) override {}
  void sendRequest(const std::string&) override {}
  void setLoginListener(Listener) override {}
  void setDialogSuccessListener(Listener) override {}
  void setDialogFailureListener(Listener) override {}
};

}  // namespace eng
