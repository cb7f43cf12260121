#pragma once
// The bridge to push notifications: registration (with a token when it succeeds), incoming
// messages and the app icon's badge number.
#include <functional>
#include <optional>
#include <string>

#include "engine/platform/push_payload.hpp"

namespace eng {

enum class PushRegistrationResult { Registered, Unregistered, Failed };

struct PushKinds {
  bool badge = false;
  bool alert = false;
};

class PushNotifications {
 public:
  using RegistrationListener = std::function<void(PushRegistrationResult, const std::string& token)>;
  using MessageListener = std::function<void(const PushPayload&)>;
  virtual ~PushNotifications() = default;

  virtual bool available() const = 0;
  // senderAccount: the push service's sender account (Android only).
  virtual void registerForMessages(PushKinds kinds, const std::optional<std::string>& senderAccount) = 0;
  virtual void setRegistrationListener(RegistrationListener fn) = 0;
  virtual void setMessageListener(MessageListener fn) = 0;
  virtual void setBadgeNumber(int n) = 0;
  // nullopt where the app icon has no badge.
  virtual std::optional<int> badgeNumber() const = 0;
};

class DesktopPushNotifications final : public PushNotifications {
 public:
  bool available() const override { return false; }
  void registerForMessages(PushKinds, const std::optional<std::string>&) override {}
  void setRegistrationListener(RegistrationListener) override {}
  void setMessageListener(MessageListener) override {}
  void setBadgeNumber(int) override {}
  std::optional<int> badgeNumber() const override { return std::nullopt; }
};

}  // namespace eng
