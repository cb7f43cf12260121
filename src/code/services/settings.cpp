/*
 * Turns the settings file and the environment into one map from setting name to text.
 * Settings::load first lets readFile fill the map, then asks the environment for each entry of
 * kKnown and overwrites what the file gave. kKnown is therefore the gate for both sources: a name
 * without an entry there cannot be loaded from either. Problems in the file do not stop the load;
 * the first one is kept in the caller's error text, and the settings that could be read stay.
 */
#include "code/services/settings.hpp"

#include <array>
#include <cctype>
#include <cstdlib>
#include <variant>

#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "lua/data_chunk_reader.hpp"
#include "lua/data_chunk_writer.hpp"

namespace game {
namespace {

// The size is written out, so a new setting needs both an entry and a higher count. Too many
// entries fail to compile, but a count that is too high compiles and leaves entries with empty
// names at the end.
constexpr std::array<SettingInfo, 33> kKnown{{
    {setting::kCloudBaseUrl,
     "the maker's cloud host, scheme, host and port (\"https://cloud.example.com\"): users, leaderboard, "
     "achievements, coin gifts, the coin service and push tokens"},
    {setting::kCloudClientKey, "the cloud client key (32 letters and digits)"},
    {setting::kTickerBaseUrl, "the news ticker's host, scheme, host and port"},
    {setting::kAnalyticsBaseUrl, "the analytics service's address, its path ending in \"/api/v1/\" (plain HTTP)"},
    {setting::kAnalyticsApiKey, "the analytics account key (4 lower-case letters)"},
    {setting::kAnalyticsApiSecret, "the analytics API secret (8 letters and digits)"},
    {setting::kAnalyticsAppId, "the app id sent with every analytics request (field i)"},
    {setting::kPushIosChannel, "the third push channel of the iOS build"},
    {setting::kPushAndroidSender, "the push service's sender account on Android (an e-mail address)"},
    {setting::kLegacyScoresUrl,
     "the legacy high-score service's address: http, port 6767, path \"/user_id_1_\" and its access token"},
    {setting::kFacebookAppId, "the social network's application id (15 digits)"},
    {setting::kFacebookOauthUrl, "the social network's OAuth dialog page (the web-view log-in)"},
    {setting::kFacebookFeedUrl, "the social network's feed dialog page (the web-view post)"},
    {setting::kFacebookAppSwitchUrl, "the address that opens the social network's own app for a log-in"},
    {setting::kFacebookSuccessUrl, "the social network's dialog-success return address"},
    {setting::kTapjoyBaseUrl, "the offer network's web host (https, scheme, host and port)"},
    {setting::kTapjoyIosAppId, "the offer network's iOS app id (a UUID)"},
    {setting::kTapjoyIosSecretKey, "the offer network's iOS secret key (20 letters and digits)"},
    {setting::kTapjoyAndroidAppId, "the offer network's Android app id (a UUID)"},
    {setting::kTapjoyAndroidSecretKey, "the offer network's Android secret key (20 letters and digits)"},
    {setting::kAdColonyAndroidAppId, "the video-ad network's Android app id"},
    {setting::kAdColonyAndroidFreeCoinsZone, "the Android video zone of the free-coin videos"},
    {setting::kAdColonyAndroidResumeZone, "the Android video zone of the resume offer"},
    {setting::kCrittercismIosAppId, "the crash reporter's iOS app id (24 hexadecimal digits)"},
    {setting::kCrittercismIosApiKey, "the crash reporter's iOS API key"},
    {setting::kCrittercismIosApiSecret, "the crash reporter's iOS API secret"},
    {setting::kCrittercismAndroidAppId, "the crash reporter's Android app id"},
    {setting::kCrittercismAmazonAppId, "the crash reporter's Kindle app id"},
    {setting::kSocialHandle, "the game's handle on the social network, named in the share texts"},
    {setting::kHttpMaxReplyBytes,
     "the largest reply body any service may send, in bytes (4194304 when absent); a larger reply fails"},
    {setting::kGameWebUrl, "the game's web address, sent with tweets, shares and feed posts"},
    {setting::kMarketIosUrl, "the game's review page in the iOS app store"},
    {setting::kMarketAndroidUrl, "the game's page in the Android market"},
}};

bool isKnown(std::string_view name) {
  for (const auto& s : kKnown)
    if (s.name == name) return true;
  return false;
}

// A variable that is set but empty is returned as "", not as absent, so it still overrides the
// file's value.
std::optional<std::string> getenvReader(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return std::nullopt;
  return std::string(v);
}

// Keeps only the first message, so later faults do not hide the one that came first. A null error
// means the caller does not want messages.
void note(std::string* error, const std::string& message) {
  if (error && error->empty()) *error = message;
}

// " (line N)" from a loader message "path:N: ...", else "".
std::string lineOf(std::string_view message, const std::string& path) {
  const auto at = message.find(path + ":");
  if (at == std::string_view::npos) return "";
  std::string digits;
  for (std::size_t i = at + path.size() + 1; i < message.size() && std::isdigit(static_cast<unsigned char>(message[i]));
       ++i)
    digits += message[i];
  return digits.empty() ? "" : " (line " + digits + ")";
}

// Larger files are not read: the settings are a few dozen lines.
constexpr std::size_t kMaxSettingsFileBytes = 1u << 20;

// The settings a file holds: a returned table, else the names it assigned. The file is compiled,
// never run, and its code is read by the save file's data reader, so only constant values can be
// set.
void readFile(const std::string& path, std::map<std::string, std::string, std::less<>>& out, std::string* error) {
  const std::string cannot = "settings: " + path + " cannot be read as data";
  std::string why;
  auto text = eng::readFile(path, &why);
  // A file of exactly 1048576 bytes still passes; an empty one is also accepted here and goes on
  // to the compiler.
  if (!text || text->size() > kMaxSettingsFileBytes) {
    note(error, cannot);
    return;
  }
  // The "@" marks the chunk name as a file name, which makes Lua begin its messages with
  // "path:line:". lineOf depends on that form.
  auto chunk = lua::compileChunk(*text, &why, "@" + path);
  if (!chunk) {
    // Only the line: the compiler's message quotes the text near the fault, which may be a secret.
    note(error, cannot + lineOf(why, path));
    return;
  }
  auto read = lua::readAssignmentsChunk(*chunk, &why);
  if (!read) {
    note(error, cannot + " (only plain assignments or return { ... } of texts)");
    return;
  }
  // Kept in a local so that the table outlives the loop over its entries.
  const lua::Value table = std::move(*read);
  for (const auto& [key, value] : table.asTable().hash) {
    const std::string* name = std::get_if<std::string>(&key);
    // Entries without a text key, such as those of a plain list, are passed over without a
    // message.
    if (!name) continue;
    if (!isKnown(*name)) {
      // Logs the name alone, since a misspelt setting may still hold a secret. The loop goes on,
      // so one unknown name costs nothing else.
      eng::logLine("settings: unknown setting \"" + *name + "\" in " + path + " ignored");
      continue;
    }
    if (!value.isString()) {
      // Numbers must be quoted too: http_max_reply_bytes = "4194304" is taken, while the same
      // number without quotes is reported here and left unset.
      note(error, "settings: " + path + ": \"" + *name + "\" must be a text");
      continue;
    }
    out[*name] = value.asString();
  }
}

}  // namespace

std::span<const SettingInfo> knownSettings() { return kKnown; }

std::string settingEnvironmentName(std::string_view name) {
  std::string out = "PELLOQUIN_";
  // The cast matters because toupper is undefined for negative values, which a plain char may
  // hold. Underscores and digits come through unchanged.
  for (char c : name) out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

Settings Settings::load(const std::string& path, std::string* error, const EnvReader& env) {
  std::map<std::string, std::string, std::less<>> values;
  // The error text is left untouched when the file does not exist, so an empty error does not
  // prove that a file was read.
  if (eng::fileExists(path)) readFile(path, values, error);
  // An empty std::function tests false and selects getenv. The conditional makes a temporary, and
  // binding it to a const reference keeps it alive until the function returns.
  const EnvReader& read = env ? env : EnvReader(getenvReader);
  for (const auto& s : kKnown) {
    // Runs after the file so that the environment wins. With cloud_base_url in both, the value of
    // PELLOQUIN_CLOUD_BASE_URL replaces the file's.
    if (auto v = read(settingEnvironmentName(s.name))) values[std::string(s.name)] = *v;
  }
  return Settings(std::move(values));
}

std::optional<std::string> Settings::get(std::string_view name) const {
  // The map's std::less<> comparator lets find take the string_view directly, without building a
  // std::string.
  auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// A setting stored as "" and an absent one look the same here; callers that must tell them apart
// use get().
std::string Settings::value(std::string_view name) const { return get(name).value_or(""); }

}  // namespace game
