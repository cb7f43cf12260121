#pragma once
// The bridge to the offer network: connection, its video ads with began/closed listeners, the
// offer wall and the network's user id. Rewards are paid later by the coin service, not here.
#include <functional>
#include <optional>
#include <string>

namespace eng {

class OfferNetwork {
 public:
  using Listener = std::function<void()>;
  virtual ~OfferNetwork() = default;

  virtual bool available() const = 0;
  virtual void connect(const std::string& appId, const std::string& secretKey) = 0;
  virtual void startVideoAds(int count) = 0;
  virtual void showOfferWall() = 0;
  // The network's id of this user; nullopt until connected.
  virtual std::optional<std::string> userId() const = 0;
  virtual void setVideoBeganListener(Listener fn) = 0;
  virtual void setVideoClosedListener(Listener fn) = 0;
};

class DesktopOfferNetwork final : public OfferNetwork {
 public:
  bool available() const override { return false; }
  void connect(const std::string&, const std::string&) override {}
  void startVideoAds(int) override {}
  void showOfferWall() override {}
  std::optional<std::string> userId() const override { return std::nullopt; }
  void setVideoBeganListener(Listener) override {}
  void setVideoClosedListener(Listener) override {}
};

}  // namespace eng
