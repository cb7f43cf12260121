#pragma once
// What the two platform cloud modules share: posting the device's push token to the maker's push
// token service, and keeping the offer network's user id.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/net/http_client.hpp"

namespace game {

class Settings;

struct PushEnvironment {
  eng::HttpClient* http = nullptr;
  std::string baseUrl;  // the cloud host: scheme, host and port
};

class OsmerCloudPush {
 public:
  ~OsmerCloudPush();
  OsmerCloudPush(const OsmerCloudPush&) = delete;
  OsmerCloudPush& operator=(const OsmerCloudPush&) = delete;

  // Posts {"channels": [...], "provider": ...} to PUSH_SERVICE_BASE_URL and the token (escaped
  // for the path). The log gets the service path and the body, never the token.
  void postDeviceToken(const std::string& token);
  // Keeps the offer network's user id and logs it.
  void setPlayerID(const std::string& id);

  std::string pushServiceUrl() const;  // PUSH_SERVICE_BASE_URL
  const std::optional<std::string>& playerId() const { return playerId_; }
  const std::vector<std::string>& channels() const { return channels_; }
  const std::string& provider() const { return provider_; }

 protected:
  OsmerCloudPush(PushEnvironment env, std::vector<std::string> channels, std::string provider);

 private:
  PushEnvironment env_;
  std::vector<std::string> channels_;
  std::string provider_;
  std::optional<std::string> playerId_;
  std::set<eng::HttpClient::RequestId> pending_;
};

}  // namespace game
