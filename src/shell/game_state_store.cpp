/*
 * Brings the player's progress into the store, changes it and writes it to disk. At start a save
 * is loaded, upgraded if its version is old, or replaced by a new state if there is none, and its
 * world paths are then checked; the session start after that clears the session flags and sets the
 * volume. The functions share the store's optional state: it is empty until a load or a reset
 * succeeds, and both build the new state aside and put it in place as their last step. World
 * definitions come from a service and are matched to saved worlds by name and to nodes by
 * position.
 */
#include "shell/game_state_store.hpp"

#include <filesystem>

#include "engine/io/documents.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "shell/save_file.hpp"
#include "shell/state_texts.hpp"
#include "shell/token_vault.hpp"
#include "shell/worlds/game_state_worlds.hpp"

namespace game {
namespace {

std::string orNil(const std::optional<std::string>& s) { return s ? *s : "nil"; }

std::string inFolder(const std::string& folder, std::string_view name) {
  return (std::filesystem::path(folder) / std::string(name)).string();
}

// A node without a price in its definition costs 0, which is the same as paid. Only level nodes
// get a state; on other nodes it stays absent.
NodeProgress newNode(const WorldNodeDefinition& def) {
  NodeProgress n;
  n.level = def.level;
  n.price = def.price.value_or(0);
  if (def.type == OVERWORLD_NODE_TYPE_LEVEL) n.state = def.defaultState;
  return n;
}

WorldProgress newWorld(const std::string& file, const WorldDefinition& def) {
  WorldProgress w;
  w.file = file;
  for (std::size_t i = 0; i < def.nodes.size(); ++i) {
    w.nodes.push_back(newNode(def.nodes[i]));
    if (def.nodes[i].type == OVERWORLD_NODE_TYPE_START) w.startNodeId = static_cast<int>(i + 1);
  }
  // Without a start node in the definition the wolf starts on node 1, which is marked new so that
  // it is revealed. If there are several start nodes, the last one is used.
  if (!w.startNodeId) {
    w.startNodeId = 1;
    if (!w.nodes.empty()) w.nodes[0].isNew = true;
  }
  w.isNew = true;
  // Every new world is locked; InitGamestate then unlocks the forest.
  w.isLocked = true;
  return w;
}

// Each world definition in order, with the path it was read from.
template <class F>
void eachWorldDefinition(const GameStateServices& services, F&& f) {
  for (const auto& file : kWorldFiles) {
    // An unset service is treated like a missing definition: the world is logged and skipped, so
    // an upgrade leaves its saved progress as it was.
    auto def = services.worldDefinitions ? services.worldDefinitions(file) : std::nullopt;
    if (!def) {
      eng::logLine(state::texts::noWorldDefinition(file));
      continue;
    }
    f(file, *def);
  }
}

// Brings one saved world in line with its definition and keeps the player's progress: level paths
// come from the definition, while saved states and prices stay. Saved nodes beyond the end of the
// definition are not removed.
void mergeWorld(GameState& s, const std::string& file, const WorldDefinition& def) {
  // An existing world is left untouched by try_emplace; only a world the save lacks starts as new
  // and locked.
  auto [it, created] = s.worlds.try_emplace(def.name);
  WorldProgress& w = it->second;
  if (created) {
    w.isNew = true;
    w.isLocked = true;
  }
  w.file = file;

  s.boughtCostumes.insert("normal");
  s.boughtItems.trails.insert("dots");

  for (std::size_t i = 0; i < def.nodes.size(); ++i) {
    const WorldNodeDefinition& d = def.nodes[i];
    if (w.nodes.size() <= i) w.nodes.resize(i + 1);
    // The reference is taken after the resize, which may move the nodes in memory.
    NodeProgress& n = w.nodes[i];
    // A node that had three levels and now has one only knows one completion.
    const bool wasThree = n.level && std::holds_alternative<LevelPaths>(*n.level);
    const bool nowOne = d.level && std::holds_alternative<std::string>(*d.level);
    // A state of completed hard or medium drops to completed easy, the one completion a single
    // level has. Locked and unlocked lie below it and stay.
    if (wasThree && nowOne && n.state && *n.state > LEVEL_STATE_COMPLETED_EASY) n.state = LEVEL_STATE_COMPLETED_EASY;
    // Must follow the test above, which needs the saved level to see that the node once had three.
    n.level = d.level;
    if (d.type == OVERWORLD_NODE_TYPE_LEVEL) {
      // Only gaps are filled. A price of 0 is a value and not a gap, so a node already paid for is
      // not charged again.
      if (!n.state) n.state = d.defaultState;
      if (!n.price) n.price = d.price.value_or(0);
    } else if (d.type == OVERWORLD_NODE_TYPE_START) {
      w.startNodeId = static_cast<int>(i + 1);
    }
  }
  if (!w.startNodeId) {
    w.startNodeId = 1;
    if (!w.nodes.empty()) w.nodes[0].isNew = true;
  }
}

// The world paths of a save are outside input: each saved world of the game keeps its own file,
// and the current world must be one of the game's world files that a saved world holds;
// otherwise the map opens the forest.
void checkWorldFiles(GameState& s) {
  for (auto& [name, w] : s.worlds) {
    // A world named "forest" with a bad path gets "game-worlds/forest.lua". A world whose name
    // matches none of the game's files keeps its bad path, and gotoWorld refuses to enter it.
    if (isGameWorldFile(w.file)) continue;
    eng::logLine(state::texts::badWorldFile(name, w.file));
    for (const auto& file : kWorldFiles)
      if (file == "game-worlds/" + name + ".lua") w.file = file;
  }
  // In a world of 10 nodes a wolf on node 14 goes to the start node. The cast to an unsigned size
  // relies on the node id being at least 1, which fromTree sees to.
  if (worlds::isSavedWorldFile(s, s.wolfWorldFile)) {
    // The wolf stands on a node of its world.
    for (auto& [name, w] : s.worlds)
      if (w.file == s.wolfWorldFile && !w.nodes.empty() &&
          static_cast<std::size_t>(s.wolfWorldNodeId) > w.nodes.size()) {
        eng::logLine(state::texts::fieldRepaired("wolfWorldNodeId", s.wolfWorldNodeId, w.startNodeId.value_or(1)));
        s.wolfWorldNodeId = w.startNodeId.value_or(1);
      }
    return;
  }
  eng::logLine(state::texts::badWolfWorldFile(s.wolfWorldFile));
  // File, node and world name are replaced together, so they keep naming the same place. If the
  // save has no forest either, node 1 is used.
  const WorldProgress* forest = s.world("forest");
  s.wolfWorldFile = kForestWorldFile;
  s.wolfWorldNodeId = forest ? forest->startNodeId.value_or(1) : 1;
  s.currentWorld = "forest";
}

// With sound disabled nothing happens, not even the setting is recorded. An absent setting plays
// at full volume and stays absent in the state, so it is not turned into a choice of the player.
void applyMute(GameStateStore& store, std::optional<bool> muted) {
  if (!store.services.soundEnabled) return;
  if (store.services.setMasterVolume) store.services.setMasterVolume(muted.value_or(false) ? 0.0 : 1.0);
  if (store.gamestate) store.gamestate->SOUND_MUTED = muted;
}

}  // namespace

// A folder given by the services comes first, then the documents folder on a device, then the
// working directory. Without a folder there is no path, and nothing is loaded or saved.
std::optional<std::string> GameStateStore::folder() const {
  if (services.saveFolder) return services.saveFolder();
  if (services.deviceHost) return eng::documentsFolder();
  return std::string(".");
}

std::optional<std::string> GameStateStore::savePath() const {
  auto f = folder();
  if (!f) return std::nullopt;
  return inFolder(*f, state::texts::kSaveFileName);
}

std::optional<std::string> GameStateStore::keyPath() const {
  auto f = folder();
  if (!f) return std::nullopt;
  return inFolder(*f, state::texts::kKeyFileName);
}

// Makes a new state and carries over what a reset must not take: settings, session flags, player
// identity and purchases, and the coins if asked. It works on a local state, so when it throws,
// the old one is still in the store.
void InitGamestate(GameStateStore& store, bool keepCoins) {
  GameState s;
  if (const auto& old = store.gamestate) {
    if (keepCoins) s.coins = old->coins;
    s.SOUND_MUTED = old->SOUND_MUTED;
    s.remindedThisSession = old->remindedThisSession;
    s.tweetedThisSession = old->tweetedThisSession;
    s.FBpostThisSession = old->FBpostThisSession;
    s.currentPlayerUniqueID = old->currentPlayerUniqueID;
    s.currentPlayerName = old->currentPlayerName;
    s.OSMERCloudID = old->OSMERCloudID;
    // What stops a gift from being credited twice is not progress: a reset keeps it.
    s.creditedGifts = old->creditedGifts;
    // An empty set is not copied, so the default with "normal" stays and the wolf always has a
    // costume.
    if (!old->boughtCostumes.empty()) s.boughtCostumes = old->boughtCostumes;
    s.boughtItems = old->boughtItems;
    // Present means owned, so an owned boost goes back to 0 and an unowned one stays absent.
    if (old->xpboost) s.xpboost = 0;
  }
  s.version = CURRENT_GAMESTATE_VERSION;
  s.coinboost = true;
  s.powerups = lua::Table::make();
  eng::logLine(std::string(state::texts::kPlayerInfo) + "\t" + orNil(s.currentPlayerName) + "\t" +
               orNil(s.currentPlayerUniqueID) + "\t" + orNil(s.OSMERCloudID));

  // A new state without one of its worlds could never be repaired by a later start (a state of the
  // current version is not upgraded), so it is not made at all.
  for (const auto& file : kWorldFiles) {
    auto def = store.services.worldDefinitions ? store.services.worldDefinitions(file) : std::nullopt;
    if (!def) throw GameStateError(state::texts::newStateWithoutWorld(file));
    s.worlds[def->name] = newWorld(file, *def);
  }
  // Needs the worlds made above, because it looks the forest up to place the wolf on its start
  // node.
  gotoWorld(s, "forest");
  if (WorldProgress* forest = s.world("forest")) forest->isLocked = false;
  store.gamestate = std::move(s);
}

void UpdateGamestate(GameStateStore& store) {
  if (!store.gamestate) return;
  GameState& s = *store.gamestate;
  eng::logLine(state::texts::kUpdating);
  // Missing records read as their empty defaults already; the multiplier is always on.
  s.coinboost = true;
  // The last threshold reached decides: reaching the first three gives level 4. When none is
  // reached the saved level stays.
  for (std::size_t i = 0; i < XPLEVELUP.size(); ++i)
    if (s.totalScore.overall >= XPLEVELUP[i]) s.wolfLevel = static_cast<int>(i + 2);
  eachWorldDefinition(store.services,
                      [&](const std::string& file, const WorldDefinition& def) { mergeWorld(s, file, def); });
  s.version = CURRENT_GAMESTATE_VERSION;
}

// Moves a node's state forward without taking back a better completion, so replaying a level on an
// easier difficulty loses nothing.
void setAnyNodeGameState(GameState& state, const std::string& world, int node, int requested, bool destroy) {
  WorldProgress* w = state.world(world);
  NodeProgress* n = w ? w->node(node) : nullptr;
  if (!n) {
    eng::logLine(state::texts::noSuchNode(world, node));
    return;
  }
  // May be absent. An absent state equals no level state, so it fails the == tests below and
  // passes the != tests.
  const std::optional<int> current = n->state;
  switch (requested) {
    case LEVEL_STATE_UNLOCKED:
      // Only a locked node reacts. A request to unlock one already open or completed changes
      // nothing and does not repeat the reveal.
      if (current == LEVEL_STATE_LOCKED) {
        n->state = LEVEL_STATE_UNLOCKED;
        n->isNew = true;
      }
      break;
    case LEVEL_STATE_COMPLETED_EASY:
      // The mansion is marked to collapse only on the step from unlocked to completed easy. A
      // locked node, or one already completed easy, takes the branch below, which leaves the mark
      // alone.
      if (current == LEVEL_STATE_UNLOCKED) {
        n->state = LEVEL_STATE_COMPLETED_EASY;
        if (destroy) n->destroyMe = true;
      } else if (current != LEVEL_STATE_COMPLETED_MEDIUM && current != LEVEL_STATE_COMPLETED_HARD) {
        n->state = LEVEL_STATE_COMPLETED_EASY;
      }
      break;
    case LEVEL_STATE_COMPLETED_MEDIUM:
      // Completed hard is the highest state, so it alone is kept here.
      if (current != LEVEL_STATE_COMPLETED_HARD) n->state = LEVEL_STATE_COMPLETED_MEDIUM;
      break;
    case LEVEL_STATE_COMPLETED_HARD: n->state = LEVEL_STATE_COMPLETED_HARD; break;
    default: eng::logLine(state::texts::unknownRequestedState(requested));
  }
}

void calculateOverallScore(GameState& state) {
  // A missing world adds up to 0, and so does a node without a high score: scores of 100, none and
  // 50 give 150.
  auto sum = [&state](const char* name) {
    double total = 0;
    if (const WorldProgress* w = state.world(name))
      for (const auto& n : w->nodes) total += n.highScore.value_or(0);
    return total;
  };
  auto& t = state.totalScore;
  t.forest = sum("forest");
  t.cave = sum("cave");
  t.city = sum("city");
  t.overall = t.forest + t.cave + t.city;
}

void gotoWorld(GameState& state, const std::string& world) {
  WorldProgress* w = state.world(world);
  if (!w) {
    eng::logLine(state::texts::noSuchWorld(world));
    return;
  }
  if (!isGameWorldFile(w->file)) {
    eng::logLine(state::texts::badWorldFile(world, w->file));
    return;
  }
  // The wolf moves to the start node only when the world changes. Going to the world it is already
  // in keeps its node and just asks for the fly-in again.
  if (state.wolfWorldFile != w->file) {
    state.wolfWorldFile = w->file;
    state.wolfWorldNodeId = w->startNodeId.value_or(1);
    state.currentWorld = world;
  }
  w->flyIn = true;
}

void setSystemMute(GameStateStore& store, bool muted) { applyMute(store, muted); }

bool saveGame(GameStateStore& store) {
  if (!store.gamestate) return false;
  const auto path = store.savePath();
  if (!path) {
    eng::logLine(state::texts::kCannotSave);
    return false;
  }
  eng::logLine(state::texts::kSaving);
  GameState& s = *store.gamestate;
  // The old token is cleared first, so if protecting the new one fails the save holds none rather
  // than an outdated one. While the network is not in use, the protected token already in the
  // state is saved again unchanged.
  if (store.services.socialNetwork.inUse()) {
    s.facebookToken.reset();
    if (auto token = store.services.socialNetwork.getAccessToken()) {
      std::string why;
      // The key's path is built on the same folder as the save's path, which was checked above.
      s.facebookToken = TokenVault(*store.keyPath()).protect(*token, &why);
      if (!s.facebookToken) eng::logLine(state::texts::tokenNotProtected(why));
    }
  }
  std::string why;
  auto bytes = encodeSaveFile(toTree(s), &why);
  // The write is tried only if the encoding worked, so `why` tells of the step that failed.
  if (!bytes || !eng::writeFileAtomic(*path, *bytes, &why)) {
    eng::logLine(state::texts::saveFailed(why));
    return false;
  }
  return true;
}

namespace {

// Keeps an unreadable save beside the game's files as "game-state.lua.bad" (replacing an older
// one), so the player's file is not destroyed by the next save and the next start does not stumble
// over it again.
void moveSaveAside(const std::string& path, const std::string& why) {
  eng::logLine(state::texts::saveIgnored(why));
  const std::string bad = path + std::string(state::texts::kBadSaveSuffix);
  std::error_code ec;
  // The error code form does not throw. If the rename fails, the file stays under its own name and
  // the next start tries it again.
  std::filesystem::rename(path, bad, ec);
  if (ec) {
    eng::logLine(state::texts::saveFailed("cannot move the unreadable save aside: " + ec.message()));
    return;
  }
  eng::logLine(state::texts::saveMovedAside(bad));
}

// The tree a save file holds, or nullopt with the reason.
std::optional<lua::Value> readSaveTree(const std::string& path, std::string& why) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    why = ec.message();
    return std::nullopt;
  }
  // Checked before reading, so an oversized file is never brought into memory.
  if (size > kMaxSaveFileBytes) {
    why = "the file is larger than a save can be";
    return std::nullopt;
  }
  auto bytes = eng::readFile(path, &why);
  if (!bytes) return std::nullopt;
  std::size_t tooDeep = 0;
  auto tree = decodeSaveFile(*bytes, &why, &tooDeep);
  // Parts nested too deeply are dropped and counted. The rest of the tree is still used.
  if (tree && tooDeep) eng::logLine(state::texts::tooDeepDropped(tooDeep));
  return tree;
}

}  // namespace

void loadGame(GameStateStore& store) {
  const auto path = store.savePath();
  if (!path) {
    eng::logLine(state::texts::kCannotLoad);
    return;
  }
  eng::logLine(state::texts::kLoading);
  // No file is the normal case of a first start: the store stays as it is and startGameState makes
  // a new state.
  if (!eng::fileExists(*path)) return;
  std::string why;
  std::optional<GameState> loaded;
  // Whatever reading the file runs into (a hostile file included) is a save that cannot be read.
  try {
    if (auto tree = readSaveTree(*path, why)) loaded = fromTree(*tree);
  } catch (const std::exception& e) {
    why = e.what();
    loaded.reset();
  }
  if (!loaded) {
    moveSaveAside(*path, why);
    return;
  }
  GameState& s = *loaded;
  if (store.services.socialNetwork.inUse() && s.facebookToken) {
    // A token that cannot be recovered costs only the token: it is logged and cleared, and the
    // progress is loaded all the same.
    if (auto token = TokenVault(*store.keyPath()).recover(*s.facebookToken, &why)) {
      store.services.socialNetwork.setAccessToken(*token);
    } else {
      eng::logLine(state::texts::tokenNotRecovered(why));
      s.facebookToken.reset();
    }
  }
  store.gamestate = std::move(s);
}

void startGameState(GameStateStore& store, bool deleteSaveFile) {
  // A save interrupted by a kill leaves its temporary file beside the (intact) save.
  if (auto path = store.savePath()) eng::removeAtomicWriteLeftovers(*path);
  if (deleteSaveFile) {
    eng::logLine(state::texts::kDeleting);
    if (auto path = store.savePath(); path && eng::fileExists(*path)) {
      std::string why;
      if (!eng::deleteFile(*path, &why)) eng::logLine(why);
    }
  } else {
    loadGame(store);
  }
  // A save without a version counts as old. The upgrade comes before the world check, so that
  // check sees the worlds and files it has filled in.
  if (store.gamestate && (!store.gamestate->version || *store.gamestate->version < CURRENT_GAMESTATE_VERSION))
    UpdateGamestate(store);
  // Reached without a state when the save was deleted, missing or unreadable. InitGamestate may
  // throw, and then the start fails as well.
  if (!store.gamestate) InitGamestate(store, false);
  checkWorldFiles(*store.gamestate);
  // Cleared at each start, whatever the save says.
  store.gamestate->CAN_SHOW_PUSH = false;
}

void startSession(GameStateStore& store, const std::optional<std::string>& testOverworldWorld) {
  if (!store.gamestate) return;
  GameState& s = *store.gamestate;
  s.tweetedThisSession = false;
  s.FBpostThisSession = false;
  s.remindedThisSession = false;
  if (testOverworldWorld) gotoWorld(s, *testOverworldWorld);
  // Comes last and uses the loaded setting, so the volume follows the save from the start of the
  // session.
  applyMute(store, s.SOUND_MUTED);
}

}  // namespace game
