#pragma once
// facebook: the game's way to the social network, over the platform's bridge. Every call is
// guarded: without the bridge (or on a host whose bridge cannot tell its session) it does nothing.
// A feed post or an app request made while logged out logs in first and is made once the log-in
// completes; that retry runs once and is then forgotten, and a later request replaces it.
#include <functional>
#include <optional>
#include <string>

namespace eng {
class SocialNetwork;
}

namespace game {

class Facebook {
 public:
  // bridge: the platform's social network, or nullptr on a host without one.
  explicit Facebook(eng::SocialNetwork* bridge);
  ~Facebook();
  Facebook(const Facebook&) = delete;
  Facebook& operator=(const Facebook&) = delete;

  void init(const std::string& appId);
  // The token held by the module (the game shell saves it, protected).
  const std::optional<std::string>& getAccessToken() const { return token_; }
  void setAccessToken(const std::string& token);
  void postToFeed(const std::string& link, const std::optional<std::string>& picture, const std::string& name,
                  const std::string& caption, const std::string& description, const std::string& message);
  void sendRequest(const std::string& text);
  void setDialogSuccess(std::function<void()> fn);
  void setDialogFailure(std::function<void()> fn);

 private:
  // Runs op now when the session is valid; otherwise logs in and keeps op for the log-in.
  void whenLoggedIn(std::function<void()> op);

  eng::SocialNetwork* bridge_;
  std::optional<std::string> token_;
  std::function<void()> retry_;
};

}  // namespace game
