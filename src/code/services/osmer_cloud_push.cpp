/*
 * Posts a device token with the channels and provider that the derived class gave at construction,
 * and keeps a player id. Ids of unanswered posts stay in pending_ until their reply.
 */
#include "code/services/osmer_cloud_push.hpp"

#include <memory>

#include "code/services/service_url.hpp"
#include "code/services/services_texts.hpp"
#include "engine/io/json.hpp"
#include "engine/log.hpp"

namespace game {

OsmerCloudPush::OsmerCloudPush(PushEnvironment env, std::vector<std::string> channels, std::string provider)
    : env_(std::move(env)), channels_(std::move(channels)), provider_(std::move(provider)) {}

OsmerCloudPush::~OsmerCloudPush() {
  // The reply callbacks capture this, so open requests are cancelled before it goes.
  if (env_.http)
    for (auto id : pending_) env_.http->cancel(id);
}

std::string OsmerCloudPush::pushServiceUrl() const { return joinUrl(env_.baseUrl, services::texts::kPushServicePath); }

void OsmerCloudPush::postDeviceToken(const std::string& token) {
  const std::string body = eng::toJson(eng::Json{{"channels", channels_}, {"provider", provider_}});
  eng::logLine("postDeviceToken: " + std::string(services::texts::kPushServicePath) + " " + body);
  // The log line above is written even when there is no client to send with.
  if (!env_.http) return;
  // Shared with the callback, which is made before the request's id is known.
  auto id = std::make_shared<eng::HttpClient::RequestId>(0);
  *id = env_.http->postJson(pushServiceUrl() + escapePathSegment(token), body,
                            [this, id](const eng::HttpResponse&) { pending_.erase(*id); });
  pending_.insert(*id);
}

void OsmerCloudPush::setPlayerID(const std::string& id) {
  playerId_ = id;
  eng::logLine(std::string(services::texts::kPlayerIdFromTapjoy) + " " + id);
}

}  // namespace game
