#pragma once
// The iOS hosts' cloud module (osmercloudios): push token registration and the offer
// network's user id. iOS: the channels "all", "pelloquin" and the build's third channel (a setting), provider "APPLE".
#include "code/services/osmer_cloud_push.hpp"

namespace game {

class OsmerCloudIos final : public OsmerCloudPush {
 public:
  OsmerCloudIos(PushEnvironment env, std::string thirdChannel);
  static OsmerCloudIos fromSettings(eng::HttpClient* http, const Settings& s);
};

}  // namespace game
