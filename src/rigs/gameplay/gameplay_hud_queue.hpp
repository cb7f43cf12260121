#pragma once
// The power-up queue (`gameplay-hud-queue`): the row of power-up icons at the top left of the
// level's HUD. While the wolf sits in a cannon, tapping an icon loads its power into the wolf (the
// icon flies to the cannon as the wolf's power icon and the row closes up); tapping the power icon
// or another icon gives the loaded one back to the end of the row. Firing uses the loaded one up.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/kinds/group.hpp"
#include "engine/host_options.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"
#include "shell/levels/level_definition.hpp"

namespace game {

class GameplayCannon;
class Layer;
class Sound;
class Sprite;
class Wolf;

struct PowerUpQueueDef {
  std::shared_ptr<Layer> layer;  // the HUD layer
  std::vector<levels::QueueEntry> queue;
  std::shared_ptr<Wolf> wolf;
};

// The eight names a queue knows, in the order a random pick draws from.
struct QueuePowerUp {
  const char* name;
  unsigned icon;  // picture of the `gameplay` deck
  int power;      // what it loads into the wolf
};
const std::vector<QueuePowerUp>& queuePowerUps();
const QueuePowerUp* findQueuePowerUp(const std::string& name);

class PowerUpQueue : public Group {
 public:
  static constexpr double kPlaceStep = 72;
  static constexpr double kIconMove = 0.25;
  static constexpr double kPulseScale = 1.4;
  static constexpr double kPulseTime = 0.15;

  struct Item {
    std::shared_ptr<Sprite> icon;
    std::string name;
    int power = 0;
    int slot = -1;  // the slot it sits in; -1 while it is loaded into the wolf
    bool used = false;
  };
  struct Slot {
    double x = 0, y = 0;  // within the group
    int item = -1;        // -1: empty
  };

  PowerUpQueue();

  // Rebuilds the row from a level's list.
  void reset(const std::vector<levels::QueueEntry>& list);
  // Adds an icon of the named power-up (a random one of the eight without a name) at the end of
  // the row; nothing for a name outside the eight.
  std::shared_ptr<Sprite> addItem(const std::optional<std::string>& name = std::nullopt);
  // The items not used yet (the loaded one counts until it is fired).
  int getItemCount() const;
  void setDisable(bool disabled) { disabled_ = disabled; }
  bool isDisabled() const { return disabled_; }
  // The current cannon; the wolf's power icon moves to its icon point at once.
  void setCannon(const std::shared_ptr<GameplayCannon>& cannon);
  // Enables the queue and pulses the waiting icons one after the other; ends when the pulse is over.
  eng::Task<> pulseAll();
  bool isPulsing() const { return pulsing_; }
  // While a loaded icon flies to the cannon the queue takes no taps.
  bool isLoading() const { return loading_; }

  // The level's list, which the scene's resetQueue rebuilds the row from.
  std::vector<levels::QueueEntry> levelList;

  const std::vector<Item>& items() const { return items_; }
  const std::vector<Slot>& slots() const { return slots_; }
  int loadedItem() const { return loaded_; }
  double nextPlace() const { return nextX_; }
  // The window point a tap loads item k from (the centre of its icon in its slot); none for an
  // item that is used, loaded or not there. Scripts and tools tap it the way a player does.
  std::optional<eng::Vec2> tapPoint(int k) const;
  // The scripted tap on item k's icon at `frame` (down, up three frames later); none when tapPoint
  // has none.
  std::vector<eng::ScriptedInput> loadTouches(int k, std::uint64_t frame) const;
  // The first item waiting in the row with the named power-up; none when there is none.
  std::optional<int> findWaiting(const std::string& name) const;

 private:
  friend std::shared_ptr<PowerUpQueue> buildPowerUpQueue(Environment& env, const PowerUpQueueDef& def);
  friend eng::Task<> queueWatcher(std::weak_ptr<PowerUpQueue> weak);
  friend eng::Task<> queueTap(std::weak_ptr<PowerUpQueue> weak, int k);
  friend eng::Task<> queuePulse(std::weak_ptr<PowerUpQueue> weak);
  std::shared_ptr<Sprite> makeIcon(const QueuePowerUp& p);
  // The loaded item back to the end of the row.
  void unload(int k);
  // Starts loading item k; the returned action is the power icon's flight to the cannon.
  std::shared_ptr<const eng::Waitable> load(int k);
  void closeGap();
  void didFire();
  // A point of the group in HUD-layer world coordinates.
  eng::Vec2 hudPoint(double x, double y) const;
  void sparkle(double x, double y, bool smoke);
  eng::Vec2 iconPoint() const;

  std::weak_ptr<Environment> env_;
  std::shared_ptr<Layer> layer_;
  std::weak_ptr<Wolf> wolf_;
  std::weak_ptr<GameplayCannon> cannon_;
  std::shared_ptr<Sound> poof_;
  std::vector<Item> items_;
  std::vector<Slot> slots_;
  int loaded_ = -1;
  double nextX_ = 0;
  bool disabled_ = true;
  bool pulsing_ = false;
  bool loading_ = false;
};

// Makes the queue as a rig of its own in env: the did-fire callback on the wolf, the watcher thread,
// and the row of the def's list.
std::shared_ptr<PowerUpQueue> loadPowerUpQueue(Environment& env, const PowerUpQueueDef& def);

inline constexpr const char* kPowerUpQueueTag = "PowerUpQueue";
lua::Value powerUpQueueHandle(const std::shared_ptr<PowerUpQueue>& q);
std::shared_ptr<PowerUpQueue> powerUpQueueOf(const lua::Value& v);

}  // namespace game
