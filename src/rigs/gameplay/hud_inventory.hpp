#pragma once
// The inventory bar (`gameplay-hud-inventory`): eight item slots that slide in from the left. A
// touch on a slot with items uses one: an extra shot for the current cannon, or a power loaded
// into the wolf while it sits in the cannon, which a second touch on the same icon gives back. The
// counts are the game state's `items`, saved at each change. A dormant HUD part: no scene loads it.
#include <array>
#include <memory>
#include <optional>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_fwd.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class GameplayCannon;
class Layer;
class Sound;
class Wolf;

struct InventoryBarDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  std::shared_ptr<Wolf> wolf;
};

class InventoryBar : public Group {
 public:
  static constexpr int kSlots = 8;
  static constexpr double kSlideDistance = 576, kSlideSeconds = 0.5;
  enum class Phase { None, Hidden, Shown, SlideIn, SlideOut, Bounce };

  struct SlotKind {
    const char* item;  // the key in the game state's `items`
    unsigned icon;     // 0: the slot has no icon
    int power;         // loaded into the wolf; 0 for none
    bool extraShot;    // one more shot for the current cannon instead
  };
  static const std::array<SlotKind, kSlots>& slotKinds();

  // Slides in when hidden, out when shown; nothing while it slides.
  void toggle();
  // Slides out when shown.
  void forceClose();
  bool isHidden() const { return hidden; }
  // Every digit redrawn from the state; a slot whose count grew since the last look bounces (the
  // last one when several did); the look is renewed.
  void update();
  // The bar's place and layering when it shows on its own.
  void displayMode();
  // Places the wolf's power icon.
  void setActiveIconLoc(double x, double y);
  void setCurCannon(const std::shared_ptr<GameplayCannon>& cannon) { cannon_ = cannon; }
  // Every icon white and unpicked; picked mode off.
  void unlock();
  // A touch at (x, y) of the layer: gives the picked item back, or uses the first item under it.
  void iconInside(double x, double y);

  // The game state's count of the slot's item (0 when the table or the entry is missing).
  int count(int slot) const;

  bool hidden = true, animating = false, pickedMode = false;
  std::array<bool, kSlots> picked{};
  std::array<int, kSlots> snapshot{};
  Phase phase = Phase::None;
  std::shared_ptr<Sprite> bar;
  std::array<std::shared_ptr<Sprite>, kSlots> icons, digits;

 private:
  friend std::shared_ptr<InventoryBar> loadInventoryBar(Environment& env, const InventoryBarDef& def);
  static eng::Task<> slide(std::weak_ptr<InventoryBar> weak, bool in);
  static eng::Task<> bounce(std::weak_ptr<InventoryBar> weak, int slot);
  void enter(Phase p, int slot = 0);
  void setCount(int slot, int n);
  void drawDigit(int slot);
  void takeSnapshot();

  std::weak_ptr<Wolf> wolf_;
  std::weak_ptr<GameplayCannon> cannon_;
  std::shared_ptr<Sound> hop_, use_, giveBack_, poof_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> hiddenState_, shownState_, slideIn_, slideOut_;
  std::shared_ptr<StateOf<int>> bounce_;  // the slot that bounces
};

std::shared_ptr<InventoryBar> loadInventoryBar(Environment& env, const InventoryBarDef& def);

lua::Value inventoryBarHandle(const std::shared_ptr<InventoryBar>& bar);
std::shared_ptr<InventoryBar> inventoryBarOf(const lua::Value& v);

}  // namespace game
