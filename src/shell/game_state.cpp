/*
 * Turns the player's progress record into a tree of plain values for the save and back again.
 * Writing starts a table from a record's kept unknown fields and puts the known ones on top.
 * Reading first copies the whole tree without numbers that are not finite, then takes the known
 * fields out of each record through one helper, so that what is left over becomes the record's
 * unknown fields. Bad values are logged and replaced by a default or the nearest allowed value, so
 * reading repairs a save rather than refusing it. The pruning of the credited gift ids, which the
 * same record holds, is here too.
 */
#include "shell/game_state.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/log.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/state_texts.hpp"

namespace game {
namespace {

using lua::Table;
using lua::TablePtr;
using lua::Value;

// ---- writing

void put(Table& t, const std::string& key, Value v) { t.set(Table::Key(key), std::move(v)); }

// An absent value writes no key at all. Nothing stale can show through from the extra fields,
// because reading has already taken the known keys out of them.
template <class T>
void putOptional(Table& t, const std::string& key, const std::optional<T>& v) {
  if (v) put(t, key, Value(*v));
}

// False is written as a missing key; the reader turns a missing boolean into false, so the round
// trip gives the same value.
void putTrue(Table& t, const std::string& key, bool v) {
  if (v) put(t, key, Value(true));
}

// A table that starts as a copy of the unknown fields, so known fields written after win.
Table withExtra(const TablePtr& extra) { return extra ? *extra : Table{}; }

// A set is saved as a table of member = true, and readStringSet is its inverse.
Value stringSet(const std::set<std::string>& s) {
  auto t = Table::make();
  for (const auto& k : s) put(*t, k, Value(true));
  return Value(t);
}

// As stringSet, but with the numbers themselves as keys: {2, 5} becomes [2] = true, [5] = true.
// readNumberSet takes them back.
Value numberSet(const std::set<int>& s) {
  auto t = Table::make();
  for (int k : s) t->set(Table::Key(static_cast<double>(k)), Value(true));
  return Value(t);
}

// A node with one level is saved as a plain path, one with a level per difficulty as a table
// holding just the difficulties it has. readLevel tells the two apart by the kind of value.
Value levelValue(const NodeLevel& level) {
  if (const auto* path = std::get_if<std::string>(&level)) return Value(*path);
  const auto& p = std::get<LevelPaths>(level);
  auto t = Table::make();
  putOptional(*t, "easy", p.easy);
  putOptional(*t, "medium", p.medium);
  putOptional(*t, "hard", p.hard);
  return Value(t);
}

// A price of 0 is written, since it means paid: if it were left out, mergeWorld would find no
// price at the next upgrade and charge the definition's price again.
Value nodeTree(const NodeProgress& n) {
  auto t = std::make_shared<Table>(withExtra(n.extra));
  if (n.level) put(*t, "level", levelValue(*n.level));
  putOptional(*t, "price", n.price);
  putOptional(*t, "state", n.state);
  putTrue(*t, "isNew", n.isNew);
  putTrue(*t, "destroyMe", n.destroyMe);
  putOptional(*t, "highScore", n.highScore);
  return Value(t);
}

// The node list is written in order without gaps, because a node has no id of its own: its place
// in the list is its id.
Value worldTree(const WorldProgress& w) {
  auto t = std::make_shared<Table>(withExtra(w.extra));
  put(*t, "file", Value(w.file));
  auto nodes = Table::make();
  for (const auto& n : w.nodes) nodes->array.push_back(nodeTree(n));
  put(*t, "nodes", Value(nodes));
  putOptional(*t, "startNodeId", w.startNodeId);
  put(*t, "isNew", Value(w.isNew));
  put(*t, "isLocked", Value(w.isLocked));
  put(*t, "flyIn", Value(w.flyIn));
  put(*t, "completed", Value(w.completed));
  return Value(t);
}

// ---- reading

constexpr const char* kNotFinite = "number that is not finite";

// A count as a save holds it, repaired: not finite reads as absent, negative as 0.
std::optional<double> repairedCount(const std::string& path, double n) {
  // This test has to come first: NaN compares false with 0, so the sign test below would let it
  // through.
  if (!std::isfinite(n)) {
    eng::logLine(state::texts::fieldIgnored(path, kNotFinite));
    return std::nullopt;
  }
  if (n < 0) {
    eng::logLine(state::texts::fieldRepaired(path, n, 0));
    return 0.0;
  }
  return n;
}

// A number held to its field's range, logged when it was outside.
template <class N>
N clamped(const std::string& path, N n, N lo, N hi) {
  // The caller must pass lo not above hi, which std::clamp requires. Example: 9 held to 1..5 gives
  // 5 and a log line, while 3 comes back unchanged and silent.
  const N c = std::clamp(n, lo, hi);
  if (c != n) eng::logLine(state::texts::fieldRepaired(path, static_cast<double>(n), static_cast<double>(c)));
  return c;
}

// Used for the paths in log lines only. std::to_string writes a double with six decimals, so the
// key 2 reads "[2.000000]".
std::string keyText(const Table::Key& k) {
  if (const auto* s = std::get_if<std::string>(&k)) return *s;
  return "[" + std::to_string(std::get<double>(k)) + "]";
}

// A copy of the tree without a number that is not finite, as a value or as a key: such an entry
// is dropped wherever it stands (a known field then reads as absent), so nothing the save holds
// stops a later save.
Value finiteOnly(const Value& v, const std::string& path) {
  // Anything but a table is returned as it is, so a bare number at the top is not checked here;
  // the caller below tests numbers before it descends.
  if (!v.isTable()) return v;
  auto out = Table::make();
  // Tests one entry's key and value, then descends into the value. The path grows with each level,
  // so a dropped entry is logged with its full place in the tree.
  auto keep = [&](const Table::Key& k, const Value& e) {
    const std::string at = path.empty() ? keyText(k) : path + "." + keyText(k);
    const double* n = std::get_if<double>(&k);
    if ((n && !std::isfinite(*n)) || (e.isNumber() && !std::isfinite(e.asNumber()))) {
      eng::logLine(state::texts::fieldIgnored(at, kNotFinite));
      return;
    }
    out->set(k, finiteOnly(e, at));
  };
  const Table& t = v.asTable();
  // Array positions count from 0 and the table's keys from 1. Entries are set under their old key,
  // so a dropped one leaves a gap instead of moving the later ones down.
  for (std::size_t i = 0; i < t.array.size(); ++i) keep(Table::Key(static_cast<double>(i + 1)), t.array[i]);
  for (const auto& [k, e] : t.hash) keep(k, e);
  for (std::size_t i = 0; i < t.numbers.size(); ++i) keep(Table::Key(static_cast<double>(i + 1)), Value(t.numbers[i]));
  return Value(out);
}

// The fields of one record: known ones are taken out, the rest stays as the record's extra.
class Fields {
 public:
  // A value that is not a table leaves the record empty, so each field then reads as absent. The
  // fields are taken from a copy, which leaves the caller's tree unchanged.
  Fields(const Value& v, std::string where) : where_(std::move(where)) {
    if (v.isTable()) rest_ = v.asTable();
  }

  // The key is cleared whatever kind its value has, so a known field of the wrong kind is not
  // written back as an extra one. A field can be taken once; a second take finds nil.
  Value take(const std::string& key) {
    Value v = rest_.get(key);
    rest_.set(Table::Key(key), Value());
    return v;
  }

  std::optional<double> number(const std::string& key) {
    Value v = take(key);
    if (v.isNumber()) return v.asNumber();
    wrong(key, v);
    return std::nullopt;
  }
  // A count the game adds to and pays from (coins, experience, coupons, counters): one that is
  // no finite number reads as absent (its default), a negative one as 0, so nothing a save says
  // starts a balance below zero.
  std::optional<double> count(const std::string& key) {
    std::optional<double> n = number(key);
    if (n) n = repairedCount(path(key), *n);
    return n;
  }
  // Accepts whole numbers in int's range only: 3.0 gives 3, while 2.5 and 3e9 are logged and read
  // as absent. The range is tested before the cast, because casting a double that does not fit is
  // undefined.
  std::optional<int> integer(const std::string& key) {
    Value v = take(key);
    if (v.isNumber()) {
      const double d = v.asNumber();
      if (d == std::floor(d) && d >= INT_MIN && d <= INT_MAX) return static_cast<int>(d);
    }
    wrong(key, v);
    return std::nullopt;
  }
  std::optional<std::string> string(const std::string& key) {
    Value v = take(key);
    if (v.isString()) return v.asString();
    wrong(key, v);
    return std::nullopt;
  }
  // Only a real boolean counts. A number such as 1, though true in a condition, is logged and
  // dropped.
  std::optional<bool> boolean(const std::string& key) {
    Value v = take(key);
    if (v.kind() == Value::Kind::Boolean) return v.asBoolean();
    wrong(key, v);
    return std::nullopt;
  }
  std::optional<Value> table(const std::string& key) {
    Value v = take(key);
    if (v.isTable()) return v;
    wrong(key, v);
    return std::nullopt;
  }

  std::string path(const std::string& key) const { return where_.empty() ? key : where_ + "." + key; }

  // Must be the last call on a record: it moves the remaining fields away, and before the known
  // ones are taken they would be among them. Null means nothing was left, which withExtra turns
  // into an empty table.
  TablePtr extra() { return rest_.size() ? std::make_shared<Table>(std::move(rest_)) : nullptr; }

 private:
  void wrong(const std::string& key, const Value& v) const {
    // Nil is an absent field, which is normal, so only a value of another kind is logged.
    if (!v.isNil()) eng::logLine(state::texts::fieldIgnored(path(key), lua::Value::kindName(v.kind())));
  }
  Table rest_;
  std::string where_;
};

// Calls f with each entry of the array part, under its key counted from 1, and then of the hash
// part. Number keys can come from either, so callers must look at the key and not at the order.
template <class F>
void eachEntry(const Table& t, F&& f) {
  for (std::size_t i = 0; i < t.array.size(); ++i) f(Table::Key(static_cast<double>(i + 1)), t.array[i]);
  for (const auto& [k, v] : t.hash) f(k, v);
}

// The value must be a table. Number keys and entries that are false are left out: {a = true, b =
// false, [3] = true} gives just "a".
std::set<std::string> readStringSet(const Value& v) {
  std::set<std::string> s;
  eachEntry(v.asTable(), [&](const Table::Key& k, const Value& e) {
    if (const auto* name = std::get_if<std::string>(&k); name && e.truthy()) s.insert(*name);
  });
  return s;
}

std::set<int> readNumberSet(const Value& v) {
  std::set<int> s;
  eachEntry(v.asTable(), [&](const Table::Key& k, const Value& e) {
    const auto* n = std::get_if<double>(&k);
    // The key must be a whole number that fits an int before it is cast, so [2] = true is kept and
    // [2.5] = true is skipped. Skipped keys are not logged.
    if (n && e.truthy() && *n == std::floor(*n) && *n >= INT_MIN && *n <= INT_MAX) s.insert(static_cast<int>(*n));
  });
  return s;
}

// Nullopt means neither form fits. A table without a usable path still counts as a level, one with
// no difficulty filled in.
std::optional<NodeLevel> readLevel(const Value& v) {
  if (v.isString()) return NodeLevel(v.asString());
  if (!v.isTable()) return std::nullopt;
  auto path = [&](const char* key) -> std::optional<std::string> {
    const Value& p = v.field(key);
    if (p.isString()) return p.asString();
    return std::nullopt;
  };
  return NodeLevel(LevelPaths{path("easy"), path("medium"), path("hard")});
}

NodeProgress readNode(const Value& v, const std::string& where) {
  Fields f(v, where);
  NodeProgress n;
  // An entry that is not a table becomes an empty node instead of being skipped: nodes are found
  // by position, so skipping one would give every later node its neighbour's progress.
  if (!v.isTable()) {
    eng::logLine(state::texts::fieldIgnored(where, lua::Value::kindName(v.kind())));
    return n;
  }
  // Taken as a raw value because a path and a table are both right, which the helpers for a single
  // kind would not allow.
  Value level = f.take("level");
  n.level = readLevel(level);
  if (!n.level && !level.isNil())
    eng::logLine(state::texts::fieldIgnored(f.path("level"), lua::Value::kindName(level.kind())));
  n.price = f.count("price");
  n.state = f.integer("state");
  // The clamp relies on the level states being ordered from locked to completed hard. An absent
  // state stays absent, since nodes that are not levels have none.
  if (n.state) n.state = clamped(f.path("state"), *n.state, LEVEL_STATE_LOCKED, LEVEL_STATE_COMPLETED_HARD);
  n.isNew = f.boolean("isNew").value_or(false);
  n.destroyMe = f.boolean("destroyMe").value_or(false);
  n.highScore = f.count("highScore");
  n.extra = f.extra();
  return n;
}

WorldProgress readWorld(const Value& v, const std::string& where) {
  Fields f(v, where);
  WorldProgress w;
  w.file = f.string("file").value_or("");
  if (auto nodes = f.table("nodes")) {
    const auto& list = nodes->asTable().array;
    // The list ends at its first nil, as later nodes could not keep their numbers across a gap.
    for (std::size_t i = 0; i < list.size() && !list[i].isNil(); ++i)
      w.nodes.push_back(readNode(list[i], f.path("nodes") + "[" + std::to_string(i + 1) + "]"));
  }
  w.startNodeId = f.integer("startNodeId");
  // With 5 nodes a start of 9 becomes 5 and a start of 0 becomes 1. An empty list is left out
  // because its upper bound, 0, would lie below the lower bound, 1, which std::clamp does not
  // allow.
  if (w.startNodeId && !w.nodes.empty())
    w.startNodeId = clamped(f.path("startNodeId"), *w.startNodeId, 1, static_cast<int>(w.nodes.size()));
  w.isNew = f.boolean("isNew").value_or(false);
  w.isLocked = f.boolean("isLocked").value_or(false);
  w.flyIn = f.boolean("flyIn").value_or(false);
  w.completed = f.boolean("completed").value_or(false);
  w.extra = f.extra();
  return w;
}

}  // namespace

void CreditedGifts::add(const GiftId& id, double now) {
  // An id that is already known gets the new time, so it counts as fresh again.
  times_[id] = now;
  if (times_.size() <= kKeepAtLeast) return;
  // Oldest first; an id goes only while more than kKeepAtLeast are left and it is older than the
  // kept span.
  std::vector<std::pair<double, GiftId>> byAge;
  // The ages are copied into a list of their own, so ids can be erased from the map while the list
  // is walked.
  byAge.reserve(times_.size());
  for (const auto& [gift, when] : times_) byAge.emplace_back(when, gift);
  std::sort(byAge.begin(), byAge.end());
  for (const auto& [when, gift] : byAge) {
    // The list is sorted by time, so the first id still inside the span ends the loop. With 503
    // ids, 5 of them older than 30 days, the 3 oldest go and 500 stay. The id just added has the
    // time `now` and cannot be dropped here.
    if (times_.size() <= kKeepAtLeast || when >= now - kKeepSeconds) break;
    times_.erase(gift);
  }
}

lua::Value toTree(const GameState& s) {
  auto t = std::make_shared<Table>(withExtra(s.extra));
  Table& r = *t;
  putOptional(r, "version", s.version);
  putOptional(r, "SOUND_MUTED", s.SOUND_MUTED);
  put(r, "coins", Value(s.coins));
  put(r, "boughtCostumes", stringSet(s.boughtCostumes));
  {
    // The trails and the spin count share one table, with the count under "spins". It is written
    // last, so it would win over a trail of the same name.
    auto items = Table::make();
    for (const auto& trail : s.boughtItems.trails) put(*items, trail, Value(true));
    put(*items, "spins", Value(s.boughtItems.spins));
    put(r, "boughtItems", Value(items));
  }
  putOptional(r, "xpboost", s.xpboost);
  put(r, "coinboost", Value(s.coinboost));
  put(r, "wolfLevel", Value(s.wolfLevel));
  put(r, "powerups", Value(s.powerups ? s.powerups : Table::make()));
  {
    auto score = Table::make();
    put(*score, "overall", Value(s.totalScore.overall));
    put(*score, "forest", Value(s.totalScore.forest));
    put(*score, "cave", Value(s.totalScore.cave));
    put(*score, "city", Value(s.totalScore.city));
    put(r, "totalScore", Value(score));
  }
  put(r, "usedPowerups", numberSet(s.usedPowerups));
  put(r, "usedCheats", stringSet(s.usedCheats));
  put(r, "tutorials", numberSet(s.tutorials));
  put(r, "acquiredKeys", numberSet(s.acquiredKeys));
  put(r, "keys", Value(s.keys));
  put(r, "neverReview", Value(s.neverReview));
  put(r, "apsalarFlags", stringSet(s.apsalarFlags));
  if (!s.creditedGifts.empty()) {
    auto gifts = Table::make();
    // A number id is held as text and turned back into a number key, which keeps the number 12 and
    // the text "12" apart in the save.
    for (const auto& [id, when] : s.creditedGifts.times()) {
      if (id.kind == GiftId::Kind::Text)
        put(*gifts, id.text, Value(when));
      else
        gifts->set(Table::Key(std::stod(id.text)), Value(when));
    }
    put(r, "creditedGifts", Value(gifts));
  }
  put(r, "remindedThisSession", Value(s.remindedThisSession));
  put(r, "tweetedThisSession", Value(s.tweetedThisSession));
  put(r, "FBpostThisSession", Value(s.FBpostThisSession));
  putOptional(r, "currentPlayerUniqueID", s.currentPlayerUniqueID);
  putOptional(r, "currentPlayerName", s.currentPlayerName);
  putOptional(r, "OSMERCloudID", s.OSMERCloudID);
  put(r, "costume", Value(s.costume));
  put(r, "trail", Value(s.trail));
  {
    auto worlds = Table::make();
    for (const auto& [name, w] : s.worlds) put(*worlds, name, worldTree(w));
    put(r, "worlds", Value(worlds));
  }
  put(r, "wolfWorldFile", Value(s.wolfWorldFile));
  put(r, "wolfWorldNodeId", Value(s.wolfWorldNodeId));
  put(r, "currentWorld", Value(s.currentWorld));
  put(r, "CAN_SHOW_PUSH", Value(s.CAN_SHOW_PUSH));
  putOptional(r, "facebookToken", s.facebookToken);
  putTrue(r, "registered", s.registered);
  putTrue(r, "threePigs", s.threePigs);
  putOptional(r, "event", s.event);
  putOptional(r, "resumesTilNextAd", s.resumesTilNextAd);
  putOptional(r, "levelsToAskForName", s.levelsToAskForName);
  putOptional(r, "nextTicker", s.nextTicker);
  return Value(t);
}

GameState fromTree(const lua::Value& saved) {
  // Everything below reads this cleaned copy, so no field needs its own guard against infinite
  // numbers or NaN, and the unknown fields are clean as well.
  const Value tree = finiteOnly(saved, "");
  Fields f(tree, "");
  GameState s;
  // Left absent when the save has none, which startGameState takes as an old layout to upgrade.
  s.version = f.number("version");
  s.SOUND_MUTED = f.boolean("SOUND_MUTED");
  s.coins = f.count("coins").value_or(0);
  if (auto v = f.table("boughtCostumes")) s.boughtCostumes = readStringSet(*v);
  if (auto v = f.table("boughtItems")) {
    // The record starts out owning "dots". A saved table replaces that default instead of adding
    // to it.
    s.boughtItems = BoughtItems{{}, 0};
    eachEntry(v->asTable(), [&](const Table::Key& k, const Value& e) {
      const auto* name = std::get_if<std::string>(&k);
      if (!name) return;
      if (*name == "spins") {
        if (e.isNumber()) s.boughtItems.spins = repairedCount("boughtItems.spins", e.asNumber()).value_or(0);
      } else if (e.truthy()) {
        s.boughtItems.trails.insert(*name);
      }
    });
  }
  s.xpboost = f.count("xpboost");
  s.coinboost = f.boolean("coinboost").value_or(true);
  s.wolfLevel = f.integer("wolfLevel").value_or(1);
  if (s.wolfLevel < 1 || s.wolfLevel > XPLEVEL_CAP) {
    const int level = std::clamp(s.wolfLevel, 1, XPLEVEL_CAP);
    eng::logLine(state::texts::fieldRepaired("wolfLevel", s.wolfLevel, level));
    s.wolfLevel = level;
  }
  if (auto v = f.table("powerups")) s.powerups = v->tablePtr();
  if (auto v = f.table("totalScore")) {
    // A part that is missing or not a number counts as 0 without a log line; a negative one is
    // raised to 0 with one.
    auto score = [&](const char* key) {
      const Value& n = v->field(key);
      return n.isNumber() ? repairedCount(std::string("totalScore.") + key, n.asNumber()).value_or(0) : 0.0;
    };
    // The values are matched by position, so their order must stay that of the members of
    // TotalScore.
    s.totalScore = {score("overall"), score("forest"), score("cave"), score("city")};
  }
  if (auto v = f.table("usedPowerups")) s.usedPowerups = readNumberSet(*v);
  if (auto v = f.table("usedCheats")) s.usedCheats = readStringSet(*v);
  if (auto v = f.table("tutorials")) s.tutorials = readNumberSet(*v);
  if (auto v = f.table("acquiredKeys")) s.acquiredKeys = readNumberSet(*v);
  s.keys = f.count("keys").value_or(0);
  s.neverReview = f.boolean("neverReview").value_or(false);
  if (auto v = f.table("apsalarFlags")) s.apsalarFlags = readStringSet(*v);
  if (auto v = f.table("creditedGifts")) {
    // id = time credited; older saves wrote id = true (no time: the oldest). A number key is a
    // number id.
    eachEntry(v->asTable(), [&](const Table::Key& k, const Value& e) {
      std::optional<GiftId> id;
      if (const auto* text = std::get_if<std::string>(&k)) {
        id = GiftId::ofText(*text);
      } else {
        const double n = std::get<double>(k);
        // Only a whole number small enough for a double to hold exactly can be an id. Beyond that,
        // neighbouring ids would share one value; such keys, and ones like 12.5, are skipped.
        if (n == std::floor(n) && std::fabs(n) <= kLargestExactGiftNumber)
          id = GiftId::ofNumber(static_cast<long long>(n));
      }
      if (!id) return;
      // An entry that is false is not taken as credited. The time 0 sorts before real times, so
      // these ids are the first that a later add drops.
      if (e.isNumber())
        s.creditedGifts.set(*id, e.asNumber());
      else if (e.truthy())
        s.creditedGifts.set(*id, 0);
    });
  }
  s.remindedThisSession = f.boolean("remindedThisSession").value_or(false);
  s.tweetedThisSession = f.boolean("tweetedThisSession").value_or(false);
  s.FBpostThisSession = f.boolean("FBpostThisSession").value_or(false);
  s.currentPlayerUniqueID = f.string("currentPlayerUniqueID");
  s.currentPlayerName = f.string("currentPlayerName");
  s.OSMERCloudID = f.string("OSMERCloudID");
  s.costume = f.string("costume").value_or("normal");
  s.trail = f.string("trail").value_or("dots");
  if (auto v = f.table("worlds")) {
    eachEntry(v->asTable(), [&](const Table::Key& k, const Value& w) {
      if (const auto* name = std::get_if<std::string>(&k)) s.worlds[*name] = readWorld(w, "worlds." + *name);
    });
  }
  s.wolfWorldFile = f.string("wolfWorldFile").value_or("");
  // Only the lower bound can be set here. Whether the world has that many nodes is checked by
  // checkWorldFiles, once the wolf's world file is known.
  s.wolfWorldNodeId = clamped("wolfWorldNodeId", f.integer("wolfWorldNodeId").value_or(1), 1, INT_MAX);
  s.currentWorld = f.string("currentWorld").value_or("");
  s.CAN_SHOW_PUSH = f.boolean("CAN_SHOW_PUSH").value_or(false);
  s.facebookToken = f.string("facebookToken");
  s.registered = f.boolean("registered").value_or(false);
  s.threePigs = f.boolean("threePigs").value_or(false);
  s.event = f.string("event");
  s.resumesTilNextAd = f.count("resumesTilNextAd");
  // Absent stays absent; a saved 50000 is cut to 18000, so a save cannot hold the offer back for
  // longer than the longest pause.
  if (s.resumesTilNextAd)
    s.resumesTilNextAd = clamped("resumesTilNextAd", *s.resumesTilNextAd, 0.0, kResumeAdPauseFrames);
  s.levelsToAskForName = f.number("levelsToAskForName");  // counts below 0 after the prompt's win
  s.nextTicker = f.count("nextTicker");
  // Comes after every known field has been taken; one read later than this would be lost from the
  // state and kept as an unknown field.
  s.extra = f.extra();
  return s;
}

}  // namespace game
