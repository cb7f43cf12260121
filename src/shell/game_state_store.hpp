#pragma once
// The running game's `gamestate` and the operations on it: creating and resetting it, upgrading
// an older save, the node-progress rule, choosing the current world, the sound setting, and
// loading and saving the save file "game-state.lua".
//
// None of the operations saves on its own: the caller calls saveGame after the changes that
// matter. Everything runs on the frame loop's thread.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "shell/game_state.hpp"
#include "shell/world_definitions.hpp"

namespace game {

// The social network's session token as the save reads and hands it back. Both unset when the
// social network is not in use (USE_FACEBOOK off): a save then keeps whatever protected token it
// had and loading hands nothing back.
struct SocialTokenBridge {
  std::function<std::optional<std::string>()> getAccessToken;
  std::function<void(const std::string&)> setAccessToken;
  bool inUse() const { return getAccessToken && setAccessToken; }
};

struct GameStateServices {
  // Where the save and its key live; nullopt when the host has none. Unset: the documents folder
  // on device hosts, the working directory on the others.
  std::function<std::optional<std::string>()> saveFolder;
  bool deviceHost = false;
  bool soundEnabled = true;                     // ENABLE_SOUND
  std::function<void(double)> setMasterVolume;  // the mixer's master volume, 0 to 1
  SocialTokenBridge socialNetwork;
  WorldDefinitionSource worldDefinitions = builtInWorldDefinition;
};

// A game state that cannot be made (a world file of a new state cannot be read). The start chain
// stops with it; no save is written.
struct GameStateError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct GameStateStore {
  std::optional<GameState> gamestate;
  GameStateServices services;

  std::optional<std::string> folder() const;
  std::optional<std::string> savePath() const;  // "game-state.lua" in the folder
  std::optional<std::string> keyPath() const;   // "game-state.key" beside it
};

// Replaces the state with a new one; with keepCoins the player's reset, which keeps the coins
// (otherwise 0) and, from a current state, the sound setting, the per-run flags, the player ids,
// the nickname, the coin multiplier, owned costumes and items and the ownership of the
// experience boost (its value back to 0). A world file that cannot be read throws GameStateError
// naming it, and the state stays as it was.
void InitGamestate(GameStateStore& store, bool keepCoins);

// Brings a loaded state of an older layout up to CURRENT_GAMESTATE_VERSION: creates missing
// records, recomputes the wolf level from the experience, merges the world definitions in.
void UpdateGamestate(GameStateStore& store);

// Records a node's new state: a state never goes down, an unlock opens only a locked node (and
// marks it new), and the first win of an open node with the destroy flag schedules its collapse.
// A world or node the state does not hold changes nothing (logged).
void setAnyNodeGameState(GameState& state, const std::string& world, int node, int requested, bool destroy);

// Makes a world current for the next world-map visit; the world already current keeps the wolf's
// node. Either way the world flies in.
void gotoWorld(GameState& state, const std::string& world);

// Rebuilds totalScore from the nodes' best scores: the sum per world (a node without a best
// counts 0) and their total as overall. Nothing calls it; the experience is kept by the wins.
void calculateOverallScore(GameState& state);

// With sound enabled: the master volume to 0 (muted) or 1, and SOUND_MUTED stored.
void setSystemMute(GameStateStore& store, bool muted);

// Writes the whole state to the save file, all or nothing; a failure is logged and the old file
// stays. With the social network in use its current token is stored protected. True when the
// file was written (callers that must not go on after a lost save check it).
bool saveGame(GameStateStore& store);

// Reads the save file into the state; a missing or unusable file leaves the state as it was.
void loadGame(GameStateStore& store);

// Start-up, before the coin-service registration: delete the save (deleteSaveFile, the developer
// switch DELETE_GAME_STATE_FILE) or load it; upgrade an older state; create one when there is
// none; check the saved current world; CAN_SHOW_PUSH false.
void startGameState(GameStateStore& store, bool deleteSaveFile);

// Start-up, after the registration: the per-run flags false, the overworld test's world current
// (when given), and the saved sound setting applied.
void startSession(GameStateStore& store, const std::optional<std::string>& testOverworldWorld);

}  // namespace game
