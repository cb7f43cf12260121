#pragma once
// cloudscores: the client of the maker's cloud services. It registers the player's nickname,
// reads the overall leaderboard, records the score, reports and reads achievement progress, and
// polls the coin service for coin gifts, which it credits once each, announces and redeems.
//
// Request operations return false and send nothing on a phone or tablet without a connection;
// otherwise they post at once and return true (desktop hosts always post). Reply callbacks get
// the HTTP reply, whose body the caller decodes as JSON.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "code/services/gift_id.hpp"
#include "engine/engine.hpp"
#include "engine/io/json.hpp"
#include "engine/net/connection_type.hpp"
#include "engine/net/http_client.hpp"
#include "engine/task.hpp"

namespace game {

class Apsalar;
class Settings;

// The game-state fields the cloud clients read and write (the game shell provides them).
class CloudGameState {
 public:
  virtual ~CloudGameState() = default;
  virtual std::optional<std::string> osmerCloudId() const = 0;           // OSMERCloudID
  virtual std::optional<std::string> currentPlayerUniqueId() const = 0;  // currentPlayerUniqueID
  virtual void setCurrentPlayerUniqueId(const std::string& id) = 0;
  virtual std::optional<std::string> currentPlayerName() const = 0;  // currentPlayerName
  virtual bool registered() const = 0;                               // registered
  virtual void setRegistered() = 0;
  virtual double coins() const = 0;  // coins
  virtual void setCoins(double coins) = 0;
  // The ids of coin gifts already credited (kept in the save, so a gift whose redemption failed
  // and that the service lists again is not credited twice).
  virtual bool giftCredited(const GiftId& giftId) const = 0;
  virtual void rememberCreditedGift(const GiftId& giftId) = 0;
  // Takes back a credit whose save failed, so the gift counts as new when it is listed again.
  virtual void forgetCreditedGift(const GiftId& giftId) = 0;
  // saveGame; true when the file was written.
  virtual bool saveGame() = 0;
};

struct CloudEnvironment {
  eng::Engine* engine = nullptr;  // runs the gift poll
  eng::HttpClient* http = nullptr;
  CloudGameState* state = nullptr;
  std::string baseUrl;                              // the cloud host: scheme, host and port
  std::string clientKey;                            // OSMER_CLOUD_CLIENT_KEY
  bool onDevice = false;                            // DEVICE, ANDROID_DEVICE or KINDLE_DEVICE
  std::function<eng::ConnectionType()> connection;  // eng::connectionType() when empty
  Apsalar* analytics = nullptr;                     // the gift events; none when null
  // Shows the gift message: loads the message popup with (0, 0, text) and pushes it at once.
  std::function<void(const std::string& text)> showMessage;
};

class CloudScores {
 public:
  using ReplyCallback = std::function<void(const eng::HttpResponse&)>;

  // Starts the gift poll on the environment's engine (first poll 240 frames later, then every
  // 7200 frames, for as long as the client lives).
  explicit CloudScores(CloudEnvironment env);
  ~CloudScores();
  CloudScores(const CloudScores&) = delete;
  CloudScores& operator=(const CloudScores&) = delete;

  static CloudEnvironment environmentFrom(const Settings& s);

  bool addUser(const std::string& name);
  // The first two arguments are not read (the count is always 19).
  bool getScores(double unusedA, double unusedB, ReplyCallback callback);
  bool reportScore(double score);
  bool reportAchievementProgress(const std::string& achievementId, double percent, ReplyCallback callback);
  bool getAchievements(ReplyCallback callback);

  // The service addresses.
  std::string userServiceUrl() const;         // USER_SERVICE_BASE_URL
  std::string boardServiceUrl() const;        // BOARD_SERVICE_BASE_URL
  std::string achievementServiceUrl() const;  // ACH_SERVICE_BASE_URL
  std::string giftsServiceUrl() const;        // GIFTS_SERVICE_BASE_URL
  std::string giftsRedeemUrl() const;
  std::string coinUserRecordUrl(const std::string& osmerCloudId) const;  // the id percent-escaped
  // The coin service's users address, where the game file registers the device.
  std::string coinUsersUrl() const;

  // Handles a gift poll's reply (the poll's own handler; public for the game shell's tests).
  void handleGiftReply(const eng::HttpResponse& reply);

 private:
  eng::Task<> giftPollThread();
  void pollGifts();
  bool canPost() const;
  void post(const std::string& url, std::vector<std::pair<std::string, std::string>> fields, ReplyCallback done);
  eng::HttpClient::RequestId track(eng::HttpClient::RequestId id);

  CloudEnvironment env_;
  std::shared_ptr<eng::Thread> poll_;
  std::set<eng::HttpClient::RequestId> pending_;
};

// The wording of a gift's source in its message.
std::string giftSourceWording(const std::string& source);

}  // namespace game
