#pragma once
// The level's pickups: still pictures with a wolf-only sensor, collected at the wolf's first touch.
// The base (`gameplay-powerup`) builds the sensor; on it stand the four gems
// (`gameplay-gem-small` … `-jumbo`, one table), the treasure chest (`gameplay-treasure`), the
// secret star (`gameplay-secret`), the coin (`gameplay-coin`) and the nine power-up pickups
// (`gameplay-powerup-binoculars` … `-wings`, one table).
//
// The sensor is a static 64 by 64 box that only the wolf's fixtures touch; it reports contacts and
// pushes nothing. A pickup taken inside a physics step is marked destroyed and hidden at once, its
// body leaves the world after the step. Every pickup leaves the world's tracked set at its build,
// so none counts among the bodies a shot waits for.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "code/kinds/sound.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/level/physics_object.hpp"

namespace game {

class CoinCounter;
class Layer;
class ScorePopup;
class Wolf;

struct PickupDef {
  std::shared_ptr<Layer> layer;
  std::shared_ptr<GameplayWorld> world;
  double x = 0, y = 0;
  bool animated = false;
};

class Pickup : public PhysicsActor {
 public:
  static constexpr double kSensorSize = 64;

  // Rebuilds the pickup from any state at its place and returns the new sensor fixture.
  std::shared_ptr<PhysicsFixture> resetIcon();
  // Runs fn when a contact of the wolf with the sensor begins (the handler goes onto the sensor
  // given, or the current one).
  void onWolfTouch(std::function<void()> fn, std::shared_ptr<PhysicsFixture> fixture = nullptr);

  std::shared_ptr<PhysicsFixture> sensor;
  std::weak_ptr<Layer> layer;
  double x = 0, y = 0;
};

// Makes a pickup of kind T (T derives from Pickup) and builds its sensor once.
template <class T>
std::shared_ptr<T> makePickup(Environment& env, const PickupDef& def) {
  auto p = makePhysicsActor<T>(env, {def.world, def.animated});
  p->layer = def.layer;
  p->x = def.x;
  p->y = def.y;
  p->resetIcon();
  return p;
}

// --- Gems ---
struct GemDef {
  std::string_view rig;
  std::string_view kind;      // the coin counter's tally key
  int firstFrame, lastFrame;  // of the gameplay flipbook
  int points;
};
const std::vector<GemDef>& gemTable();

class Gem : public Pickup {
 public:
  // Rebuilds the sensor (with the gem's frames) and registers the collection on it.
  void rebuild();
  // The wolf's touch: sparkles, the sound, gone, counted, the points shown and scored.
  void collect();

  const GemDef* def = nullptr;
  std::weak_ptr<CoinCounter> coins;
  std::shared_ptr<ScorePopup> popup;
  std::shared_ptr<Sound> sound;
  std::shared_ptr<StateMachine> glint;
  std::shared_ptr<State> rest, shine;
  Environment* env = nullptr;
};

struct GemLoad {
  PickupDef pickup;
  std::shared_ptr<CoinCounter> coins;  // the level's; without one (the memory test scene) nothing is tallied
};
std::shared_ptr<Gem> loadGem(Environment& env, const GemDef& def, const GemLoad& load);

// --- Treasure chest ---
class TreasureChest : public Pickup {
 public:
  bool hasProperties() const override { return true; }
  // The map object's counts, in the table's order of properties; an empty result keeps the
  // contents.
  bool setContents(const lua::Value& properties) override;
  void rebuild();

  std::vector<int> contents;  // booty kinds, spilled in order
  bool opened = false;
  std::optional<eng::Vec2> spillAt;
  std::shared_ptr<Sound> sound;
  std::shared_ptr<Thread> spiller;
  Environment* env = nullptr;
};
// The booty kinds the properties of a map object give (empty when none counts).
std::vector<int> treasureContents(const lua::Value& properties);
std::shared_ptr<TreasureChest> loadTreasureChest(Environment& env, const PickupDef& def);

// --- Key chest ---
// A numbered key: the first time the wolf opens the chest the world stops while the key rises,
// spins and fades, and the key is recorded in the game state for good.
class TreasureKeyChest : public Pickup {
 public:
  bool hasProperties() const override { return true; }
  // The key's id (0 when absent): a chest whose key is 0 or already found shows open.
  bool setKeyIndex(int id) override;

  int keyId = 0;
  bool opened = false;
  std::optional<eng::Vec2> openAt;
  std::shared_ptr<Sprite> key;
  std::shared_ptr<Sound> sound;
  std::shared_ptr<Thread> revealer;
  Environment* env = nullptr;
  bool revealing = false;
};
std::shared_ptr<TreasureKeyChest> loadTreasureKeyChest(Environment& env, const PickupDef& def);

// --- Secret star ---
class SecretStar : public Pickup {
 public:
  bool isSecret() const override { return true; }
  void setDeathCallback(std::function<void()> fn) override { death = std::move(fn); }
  void rebuild();

  std::function<void()> death;  // kept, never called
  Environment* env = nullptr;
};
std::shared_ptr<SecretStar> loadSecretStar(Environment& env, const PickupDef& def);

// --- Coin ---
class CoinPickup : public Pickup {
 public:
  std::weak_ptr<CoinCounter> coins;
  std::shared_ptr<eng::AttrTween> flip;
  std::shared_ptr<Thread> flipper;
};
std::shared_ptr<CoinPickup> loadCoinPickup(Environment& env, const PickupDef& def, std::shared_ptr<CoinCounter> coins);

// --- Power-up pickups ---
struct PowerPickupDef {
  std::string_view rig;
  bool animated;
  int picture;                // of the `gameplay` deck, when not animated
  int firstFrame, lastFrame;  // of the gameplay flipbook, when animated
  std::optional<int> power;   // given to the wolf
  bool staysSpent;            // the flame: it stays, spent, where it is
};
const std::vector<PowerPickupDef>& powerPickupTable();

class PowerPickup : public Pickup {
 public:
  const PowerPickupDef* def = nullptr;
  bool taken = false;
  std::weak_ptr<Wolf> wolf;
};
std::shared_ptr<PowerPickup> loadPowerPickup(Environment& env, const PowerPickupDef& def, const PickupDef& pickup,
                                             std::shared_ptr<Wolf> wolf);

}  // namespace game
