#pragma once
// The player's whole progress and settings: the record every subsystem reads and changes in
// place, with its conversion to and from a tree of plain values (what the save file holds).
//
// Fields keep their save-file names. Fields a save holds that this record does not know (dormant
// ones such as `items`, or those of a newer layout) are kept in `extra` and written back, so a
// load and a save lose nothing; the same holds inside world and node records. A known field of
// the wrong kind is dropped with a log line and its default applies.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "code/services/gift_id.hpp"
#include "lua/value.hpp"
#include "shell/world_definitions.hpp"

namespace game {

struct NodeProgress {
  std::optional<NodeLevel> level;
  std::optional<double> price;  // coins still to pay; 0 once paid
  std::optional<int> state;     // LEVEL_STATE_ value; level nodes only
  bool isNew = false;           // unlocked, reveal pending
  bool destroyMe = false;       // its mansion collapses at the next map visit
  std::optional<double> highScore;
  lua::TablePtr extra;
};

struct WorldProgress {
  std::string file;
  std::vector<NodeProgress> nodes;  // node i is nodes[i - 1]
  std::optional<int> startNodeId;
  bool isNew = false;
  bool isLocked = false;
  bool flyIn = false;
  bool completed = false;
  lua::TablePtr extra;

  NodeProgress* node(int id) {
    return id >= 1 && static_cast<std::size_t>(id) <= nodes.size() ? &nodes[static_cast<std::size_t>(id) - 1] : nullptr;
  }
};

struct TotalScore {
  double overall = 0, forest = 0, cave = 0, city = 0;
};

struct BoughtItems {
  std::set<std::string> trails = {"dots"};  // each saved as trail id = true
  double spins = 0;                         // cheat-wheel coupons
};

// Ids of the coin gifts already credited, each with the time it was credited (seconds of the
// calendar clock; 0 for ids of older saves, which kept no time), so a gift the service lists
// again after a failed redemption is not credited twice. Bounded: the ids of the last 30 days or
// the last 500, whichever are more, are kept and the oldest dropped. Saved as a table of id =
// time: a text id under its text, a number id under the number.
class CreditedGifts {
 public:
  static constexpr std::size_t kKeepAtLeast = 500;
  static constexpr double kKeepSeconds = 30 * 24 * 60 * 60;

  bool contains(const GiftId& id) const { return times_.count(id) > 0; }
  // Remembers an id credited at `now`, and drops what the bound no longer keeps.
  void add(const GiftId& id, double now);
  void erase(const GiftId& id) { times_.erase(id); }
  // As read from a save (no pruning: the next add prunes).
  void set(const GiftId& id, double when) { times_[id] = when; }
  const std::map<GiftId, double>& times() const { return times_; }
  std::size_t size() const { return times_.size(); }
  bool empty() const { return times_.empty(); }

 private:
  std::map<GiftId, double> times_;
};

// The longest pause of the resume video offer, in frames (resumesTilNextAd counts it down to 0).
inline constexpr double kResumeAdPauseFrames = 18000;

struct GameState {
  std::optional<double> version;
  std::optional<bool> SOUND_MUTED;
  double coins = 0;
  std::set<std::string> boughtCostumes = {"normal"};
  BoughtItems boughtItems;
  std::optional<double> xpboost;  // absent: not owned
  bool coinboost = true;
  int wolfLevel = 1;
  lua::TablePtr powerups;  // kept for the layout; nothing reads it
  TotalScore totalScore;
  std::set<int> usedPowerups;  // POWER_ kinds
  std::set<std::string> usedCheats;
  std::set<int> tutorials;  // TUTORIAL_ ids
  // The keys found in key chests: their ids (saved as id = true) and how many were taken.
  std::set<int> acquiredKeys;
  double keys = 0;
  bool neverReview = false;
  std::set<std::string> apsalarFlags;
  bool remindedThisSession = false;
  bool tweetedThisSession = false;
  bool FBpostThisSession = false;
  std::optional<std::string> currentPlayerUniqueID;
  std::optional<std::string> currentPlayerName;
  std::optional<std::string> OSMERCloudID;
  std::string costume = "normal";
  std::string trail = "dots";
  std::map<std::string, WorldProgress> worlds;  // by world name
  std::string wolfWorldFile;
  int wolfWorldNodeId = 1;
  std::string currentWorld;
  bool CAN_SHOW_PUSH = false;
  // The social network's session token, protected (TokenVault): base64 of nonce, ciphertext and
  // tag. Never the token itself.
  std::optional<std::string> facebookToken;
  bool registered = false;
  bool threePigs = false;
  std::optional<std::string> event;
  std::optional<double> resumesTilNextAd;
  std::optional<double> levelsToAskForName;
  std::optional<double> nextTicker;
  CreditedGifts creditedGifts;  // kept by the player's reset
  lua::TablePtr extra;

  WorldProgress* world(const std::string& name) {
    auto it = worlds.find(name);
    return it == worlds.end() ? nullptr : &it->second;
  }
};

// The state as a tree of plain values (a table).
lua::Value toTree(const GameState& s);
// The state a tree describes; fields it lacks keep their defaults (version stays absent). Every
// number of the state, its unknown fields included, is finite; a number outside its field's
// range is held to it.
GameState fromTree(const lua::Value& tree);

}  // namespace game
