#pragma once
// The Android hosts' cloud module (osmercloudandroid): push token registration and the offer
// network's user id. Android: the channels "all" and "pelloquin", provider "GOOGLE".
#include "code/services/osmer_cloud_push.hpp"

namespace game {

class OsmerCloudAndroid final : public OsmerCloudPush {
 public:
  explicit OsmerCloudAndroid(PushEnvironment env);
  static OsmerCloudAndroid fromSettings(eng::HttpClient* http, const Settings& s);
};

}  // namespace game
