/*
 * Records registration and badge calls, and hands results and payloads to the stored listeners
 * when a test calls finishRegistration or deliver. Listeners must be set first, because an event
 * fired with none set is dropped and not kept for later.
 */
#pragma once
// Scriptable push notifications: registration ends and messages arrive when a test says so.
#include "engine/number_text.hpp"
#include "engine/platform/call_log.hpp"
#include "engine/platform/push_notifications.hpp"

namespace eng {

class FakePushNotifications final : public PushNotifications, public FakeBridge {
 public:
  explicit FakePushNotifications(bool isPresent = true) : FakeBridge(isPresent) {}

  bool available() const override { return present; }
  void registerForMessages(PushKinds k, const std::optional<std::string>& sender) override {
    // An unwanted kind or a missing sender still takes its place in the list, so the sender is the
    // third argument in every record.
    calls.record("registerForMessages", {k.badge ? "badge" : "", k.alert ? "alert" : "", sender.value_or("")});
  }
  void setRegistrationListener(RegistrationListener fn) override { onRegistration_ = std::move(fn); }
  void setMessageListener(MessageListener fn) override { onMessage_ = std::move(fn); }
  void setBadgeNumber(int n) override {
    calls.record("setBadgeNumber", {numberText(n)});
    if (present) badge_ = n;
  }
  std::optional<int> badgeNumber() const override { return present ? badge_ : std::nullopt; }

  void finishRegistration(PushRegistrationResult result, const std::string& token = "") {
    if (present && onRegistration_) onRegistration_(result, token);
  }
  void deliver(const PushPayload& payload) {
    if (present && onMessage_) onMessage_(payload);
  }

 private:
  RegistrationListener onRegistration_;
  MessageListener onMessage_;
  // Starts at 0, so a present bridge reports a badge number before one is set.
  std::optional<int> badge_ = 0;
};

}  // namespace eng
