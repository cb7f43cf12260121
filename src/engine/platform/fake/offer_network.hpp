/*
 * Logs requests and plays the network's part when a test calls beginVideo or closeVideo. A connect
 * on a present bridge is what makes userId answer; the two listeners do not depend on it.
 */
#pragma once
// A scriptable offer network. It records that it was connected, never the secret key.
#include "engine/number_text.hpp"
#include "engine/platform/call_log.hpp"
#include "engine/platform/offer_network.hpp"

namespace eng {

class FakeOfferNetwork final : public OfferNetwork, public FakeBridge {
 public:
  explicit FakeOfferNetwork(bool isPresent = true) : FakeBridge(isPresent) {}

  // The id the network reports once connected.
  std::string connectedUserId = "fake-offer-user";

  bool available() const override { return present; }
  void connect(const std::string& appId, const std::string&) override {
    calls.record("connect", {appId});
    // On an absent bridge the call is logged but userId stays nullopt.
    connected_ = present;
  }
  void startVideoAds(int count) override { calls.record("startVideoAds", {numberText(count)}); }
  void showOfferWall() override { calls.record("showOfferWall"); }
  std::optional<std::string> userId() const override {
    if (!connected_) return std::nullopt;
    // Read at call time, so a test may change the id after connecting.
    return connectedUserId;
  }
  void setVideoBeganListener(Listener fn) override { onBegan_ = std::move(fn); }
  void setVideoClosedListener(Listener fn) override { onClosed_ = std::move(fn); }

  void beginVideo() { fire(onBegan_); }
  void closeVideo() { fire(onClosed_); }

 private:
  void fire(const Listener& fn) const {
    // Calling an empty std::function throws, so an event with no listener is dropped here.
    if (present && fn) fn();
  }
  bool connected_ = false;
  Listener onBegan_, onClosed_;
};

}  // namespace eng
