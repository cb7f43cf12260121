#pragma once
// Service settings: every address, key, secret and id of the online services. They are read from
// "settings.lua" (beside "config.lua"; not committed, see "settings.sample.lua") as data: compiled
// and read by the save file's data reader (plain assignments or `return { ... }`), never run; each can be overridden by
// the environment variable "PELLOQUIN_" followed by the setting's name in capitals (PELLOQUIN_CLOUD_BASE_URL, ...).
// Values are texts; a setting that is neither in the file nor in the environment is absent.
//
// Values are never written to the log: messages name the setting, not what it holds.
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace game {

struct SettingInfo {
  std::string_view name;  // as written in settings.lua
  std::string_view what;  // one line for the README
};

// Every setting the game knows, in the order of the sample file.
std::span<const SettingInfo> knownSettings();

// "cloud_base_url" -> "PELLOQUIN_CLOUD_BASE_URL".
std::string settingEnvironmentName(std::string_view name);

class Settings {
 public:
  // Reads an environment variable (getenv unless a test gives another).
  using EnvReader = std::function<std::optional<std::string>(const std::string&)>;

  Settings() = default;
  explicit Settings(std::map<std::string, std::string, std::less<>> values) : values_(std::move(values)) {}

  // Reads the file (a missing file is no error: every setting then comes from the environment),
  // then the environment overrides. A file that cannot be read as data, or a setting whose value
  // is not a text, is reported in *error (naming the file and the setting) and leaves the settings
  // that come from the environment. Unknown names are ignored with a warning.
  static Settings load(const std::string& path, std::string* error = nullptr, const EnvReader& env = {});

  std::optional<std::string> get(std::string_view name) const;
  // The value, or "" when absent.
  std::string value(std::string_view name) const;
  void set(std::string_view name, std::string v) { values_[std::string(name)] = std::move(v); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// Names of the settings the service clients read.
namespace setting {
inline constexpr std::string_view kCloudBaseUrl = "cloud_base_url";
inline constexpr std::string_view kHttpMaxReplyBytes = "http_max_reply_bytes";
inline constexpr std::string_view kCloudClientKey = "cloud_client_key";
inline constexpr std::string_view kTickerBaseUrl = "ticker_base_url";
inline constexpr std::string_view kAnalyticsBaseUrl = "analytics_base_url";
inline constexpr std::string_view kAnalyticsApiKey = "analytics_api_key";
inline constexpr std::string_view kAnalyticsApiSecret = "analytics_api_secret";
inline constexpr std::string_view kAnalyticsAppId = "analytics_app_id";
inline constexpr std::string_view kPushIosChannel = "push_ios_channel";
inline constexpr std::string_view kPushAndroidSender = "push_android_sender";
inline constexpr std::string_view kLegacyScoresUrl = "osmer_cloud_url";
inline constexpr std::string_view kFacebookAppId = "facebook_app_id";
inline constexpr std::string_view kFacebookOauthUrl = "facebook_oauth_url";
inline constexpr std::string_view kFacebookFeedUrl = "facebook_feed_url";
inline constexpr std::string_view kFacebookAppSwitchUrl = "facebook_app_switch_url";
inline constexpr std::string_view kFacebookSuccessUrl = "facebook_success_url";
inline constexpr std::string_view kTapjoyBaseUrl = "tapjoy_base_url";
inline constexpr std::string_view kTapjoyIosAppId = "tapjoy_ios_app_id";
inline constexpr std::string_view kTapjoyIosSecretKey = "tapjoy_ios_secret_key";
inline constexpr std::string_view kTapjoyAndroidAppId = "tapjoy_android_app_id";
inline constexpr std::string_view kTapjoyAndroidSecretKey = "tapjoy_android_secret_key";
inline constexpr std::string_view kAdColonyAndroidAppId = "adcolony_android_app_id";
inline constexpr std::string_view kAdColonyAndroidFreeCoinsZone = "adcolony_android_free_coins_zone";
inline constexpr std::string_view kAdColonyAndroidResumeZone = "adcolony_android_resume_zone";
inline constexpr std::string_view kCrittercismIosAppId = "crittercism_ios_app_id";
inline constexpr std::string_view kCrittercismIosApiKey = "crittercism_ios_api_key";
inline constexpr std::string_view kCrittercismIosApiSecret = "crittercism_ios_api_secret";
inline constexpr std::string_view kCrittercismAndroidAppId = "crittercism_android_app_id";
inline constexpr std::string_view kCrittercismAmazonAppId = "crittercism_amazon_app_id";
inline constexpr std::string_view kSocialHandle = "social_handle";
inline constexpr std::string_view kGameWebUrl = "game_web_url";
inline constexpr std::string_view kMarketIosUrl = "market_ios_url";
inline constexpr std::string_view kMarketAndroidUrl = "market_android_url";
}  // namespace setting

}  // namespace game
