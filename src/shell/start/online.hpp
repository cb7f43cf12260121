#pragma once
// The online services of one run, made by the start stages in the order the game loads them:
// the settings, the cloud client with its gift poll, the analytics module, the platform's cloud
// module (push tokens, the offer network's player id) and the social-network module.
#include <memory>
#include <optional>
#include <string>

#include "code/services/apsalar.hpp"
#include "code/services/facebook.hpp"
#include "code/services/osmer_cloud_push.hpp"
#include "code/services/osmer_cloud_scores.hpp"
#include "code/services/settings.hpp"

namespace game {

struct GameStateStore;

// The cloud client's view of the game state; with no game state (the splash-only shell) it
// reads as empty and writes nothing, so no poll or reply touches a state that does not exist.
class StoreCloudState final : public CloudGameState {
 public:
  explicit StoreCloudState(GameStateStore& store) : store_(&store) {}
  std::optional<std::string> osmerCloudId() const override;
  std::optional<std::string> currentPlayerUniqueId() const override;
  void setCurrentPlayerUniqueId(const std::string& id) override;
  std::optional<std::string> currentPlayerName() const override;
  bool registered() const override;
  void setRegistered() override;
  double coins() const override;
  void setCoins(double coins) override;
  bool giftCredited(const GiftId& giftId) const override;
  void rememberCreditedGift(const GiftId& giftId) override;
  void forgetCreditedGift(const GiftId& giftId) override;
  bool saveGame() override;

 private:
  GameStateStore* store_;
};

struct OnlineServices {
  Settings settings;
  std::unique_ptr<StoreCloudState> cloudState;
  std::unique_ptr<Apsalar> apsalar;
  std::unique_ptr<CloudScores> cloudscores;
  std::unique_ptr<OsmerCloudPush> platformCloud;  // osmercloudios / osmercloudandroid
  std::unique_ptr<Facebook> facebook;

  std::optional<std::string> setting(const std::string& name) const { return settings.get(name); }
};

}  // namespace game
