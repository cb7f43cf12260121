/*
 * Gives the cloud client access to the player's data by looking up the store's game state afresh
 * on each call, so a state that is created or replaced later is picked up. The setters and the
 * gift list change only the state in memory. A caller that wants those changes kept must call
 * saveGame after them.
 */
#include "shell/start/online.hpp"

#include <ctime>

#include "shell/game_state_store.hpp"

namespace game {

std::optional<std::string> StoreCloudState::osmerCloudId() const {
  return store_->gamestate ? store_->gamestate->OSMERCloudID : std::nullopt;
}
std::optional<std::string> StoreCloudState::currentPlayerUniqueId() const {
  return store_->gamestate ? store_->gamestate->currentPlayerUniqueID : std::nullopt;
}
void StoreCloudState::setCurrentPlayerUniqueId(const std::string& id) {
  if (store_->gamestate) store_->gamestate->currentPlayerUniqueID = id;
}
std::optional<std::string> StoreCloudState::currentPlayerName() const {
  return store_->gamestate ? store_->gamestate->currentPlayerName : std::nullopt;
}
bool StoreCloudState::registered() const { return store_->gamestate && store_->gamestate->registered; }
void StoreCloudState::setRegistered() {
  if (store_->gamestate) store_->gamestate->registered = true;
}
double StoreCloudState::coins() const { return store_->gamestate ? store_->gamestate->coins : 0; }
void StoreCloudState::setCoins(double c) {
  if (store_->gamestate) store_->gamestate->coins = c;
}
bool StoreCloudState::giftCredited(const GiftId& id) const {
  return store_->gamestate && store_->gamestate->creditedGifts.contains(id);
}
void StoreCloudState::rememberCreditedGift(const GiftId& id) {
  // The id is recorded together with the current time in seconds.
  if (store_->gamestate) store_->gamestate->creditedGifts.add(id, static_cast<double>(std::time(nullptr)));
}
void StoreCloudState::forgetCreditedGift(const GiftId& id) {
  if (store_->gamestate) store_->gamestate->creditedGifts.erase(id);
}
// The qualified name is needed because this method hides the free function of the same name.
bool StoreCloudState::saveGame() { return store_->gamestate && game::saveGame(*store_); }

}  // namespace game
