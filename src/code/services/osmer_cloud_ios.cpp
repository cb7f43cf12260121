/*
 * Adds a third channel, taken from the settings in fromSettings, to the two fixed ones and leaves
 * posting and logging to the base class.
 */
#include "code/services/osmer_cloud_ios.hpp"

#include "code/services/settings.hpp"

namespace game {

OsmerCloudIos::OsmerCloudIos(PushEnvironment env, std::string thirdChannel)
    : OsmerCloudPush(std::move(env), {"all", "pelloquin", std::move(thirdChannel)}, "APPLE") {}

OsmerCloudIos OsmerCloudIos::fromSettings(eng::HttpClient* http, const Settings& s) {
  return OsmerCloudIos({http, s.value(setting::kCloudBaseUrl)}, s.value(setting::kPushIosChannel));
}

}  // namespace game
