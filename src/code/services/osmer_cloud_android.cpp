/*
 * Supplies the fixed channels and provider, and leaves posting and logging to the base class.
 */
#include "code/services/osmer_cloud_android.hpp"

#include "code/services/settings.hpp"

namespace game {

OsmerCloudAndroid::OsmerCloudAndroid(PushEnvironment env)
    : OsmerCloudPush(std::move(env), {"all", "pelloquin"}, "GOOGLE") {}

OsmerCloudAndroid OsmerCloudAndroid::fromSettings(eng::HttpClient* http, const Settings& s) {
  // Built directly in the caller's storage, since copying is deleted.
  return OsmerCloudAndroid({http, s.value(setting::kCloudBaseUrl)});
}

}  // namespace game
