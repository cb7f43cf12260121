#pragma once
// The tweet composer: whether a tweet can be composed now, the composer with a text and an address,
// and one tweet-success listener for the whole app (setting one replaces the one before).
#include <functional>
#include <string>

namespace eng {

class TweetComposer {
 public:
  using Listener = std::function<void()>;
  virtual ~TweetComposer() = default;
  virtual bool available() const = 0;
  virtual bool canCompose() const = 0;
  virtual void compose(const std::string& text, const std::string& url) = 0;
  virtual void setTweetSuccessListener(Listener fn) = 0;
};

class DesktopTweetComposer final : public TweetComposer {
 public:
  bool available() const override { return false; }
  bool canCompose() const override { return false; }
  void compose(const std::string&, const std::string&) override {}
  void setTweetSuccessListener(Listener) override {}
};

}  // namespace eng
