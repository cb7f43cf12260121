#pragma once
// A scriptable tweet composer: composing records the call; a test sends the tweet.
#include "engine/platform/call_log.hpp"
#include "engine/platform/tweet_composer.hpp"

namespace eng {

class FakeTweetComposer final : public TweetComposer, public FakeBridge {
 public:
  explicit FakeTweetComposer(bool isPresent = true) : FakeBridge(isPresent) {}

  bool composable = true;  // e.g. false when no account is set up on the device

  bool available() const override { return present; }
  bool canCompose() const override { return present && composable; }
  void compose(const std::string& text, const std::string& url) override { calls.record("compose", {text, url}); }
  void setTweetSuccessListener(Listener fn) override { onSuccess_ = std::move(fn); }

  void sendTweet() {
    if (present && onSuccess_) onSuccess_();
  }

 private:
  Listener onSuccess_;
};

}  // namespace eng
