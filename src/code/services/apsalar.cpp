#include "code/services/apsalar.hpp"

#include "code/error.hpp"
#include "code/services/services_texts.hpp"
#include "code/services/settings.hpp"
#include "engine/log.hpp"

namespace game {

Apsalar::Apsalar(bool useApsalar, ApsalarEnvironment env, ApsalarKeys keys, bool* hostSwitch)
    : enabled_(useApsalar), keys_(std::move(keys)), connection_(env.connection) {
  if (!enabled_) return;
  // The account key and secret are settings of the build: without them no session can start,
  // so analytics is off for the run (one line in the log) instead of failing at every event.
  auto missing = [](const std::optional<std::string>& v) { return !v || v->empty(); };
  if (missing(keys_.apiKey) || missing(keys_.apiSecret)) {
    eng::logLine(std::string(services::texts::kApsalarNotConfigured));
    enabled_ = false;
    if (hostSwitch) *hostSwitch = false;
    return;
  }
  client_ = ApsalarClient::load(std::move(env));
  if (!client_) {
    enabled_ = false;
    if (hostSwitch) *hostSwitch = false;
    return;
  }
  ApsalarQueue& q = client_->getQueue();
  q.setProgressCallback([](const AnalyticsRow&) {});
  q.setFailureCallback([](const AnalyticsRow&, const eng::Json&) {});
  q.setFinishCallback([] {});
}

ApsalarEnvironment Apsalar::environmentFrom(const Settings& s) {
  ApsalarEnvironment env;
  env.baseUrl = s.value(setting::kAnalyticsBaseUrl);
  env.appId = s.value(setting::kAnalyticsAppId);
  return env;
}

ApsalarKeys Apsalar::keysFrom(const Settings& s) {
  return {s.get(setting::kAnalyticsApiKey), s.get(setting::kAnalyticsApiSecret)};
}

void Apsalar::startSession() {
  if (!enabled_) return;
  client_->start(keys_.apiKey, keys_.apiSecret);
  client_->event(std::string(services::texts::kEventSessionStart));
}

void Apsalar::endSession() {
  if (!enabled_ || !client_->hasQueue()) return;
  client_->getQueue().send();
  client_->event(std::string(services::texts::kEventSessionEnd));
}

void Apsalar::logEvent(const std::string& name, const std::optional<eng::Json>& data) {
  if (!enabled_) return;
  // The module never reports a failure to its caller: a misuse of the client (an event before
  // the session started) is logged where the client raises it, and the game goes on.
  try {
    client_->event(name, data);
  } catch (const ScriptError&) {
  }
}

void Apsalar::sendEvents(std::optional<long> count) {
  if (!enabled_) return;
  const eng::ConnectionType type = connection_ ? connection_() : eng::connectionType();
  if (type == eng::ConnectionType::None) return;
  client_->getQueue().send(count);
}

}  // namespace game
