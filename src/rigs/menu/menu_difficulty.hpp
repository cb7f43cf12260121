#pragma once
// The difficulty picker "menu-difficulty" of the world map: a panel that slides in with three
// bacon-strip buttons (easy, medium, hard) and a back button. The node's state decides which
// difficulties are open; the closed ones are darkened under a lock. The picker only animates,
// tests touches and calls the callbacks the map sets before each use.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"

namespace game {

class Environment;

struct MenuDifficultyDef {
  std::shared_ptr<Layer> layer;  // the world map's UI layer
};

class DifficultyPicker : public std::enable_shared_from_this<DifficultyPicker> {
 public:
  using Callback = std::function<void(DifficultyPicker&)>;
  static constexpr double kScale = 1.3, kRestX = 1000;

  // Sets the locks from the node's state (a LEVEL_STATE_ value) and slides the picker in. Call it
  // only while the picker is at rest.
  void spawn(int levelState);
  void setEasySelectCallback(Callback f) { onEasySelect = std::move(f); }
  void setMediumSelectCallback(Callback f) { onMediumSelect = std::move(f); }
  void setHardSelectCallback(Callback f) { onHardSelect = std::move(f); }
  void setBackSelectCallback(Callback f) { onBackSelect = std::move(f); }

  Callback onEasySelect, onMediumSelect, onHardSelect, onBackSelect;
  // True while sliding in or out.
  bool animating = false;
  // easy, medium, hard
  std::array<bool, 3> locked{true, true, true};

  std::shared_ptr<Group> root, background, buttons;
  std::shared_ptr<Sprite> panel, back;
  std::array<std::shared_ptr<Sprite>, 3> difficulty, locks;
  std::array<std::shared_ptr<Sprite>, 3> labels;  // the words over the banners, untinted

 private:
  friend std::shared_ptr<DifficultyPicker> loadMenuDifficulty(Environment&, const MenuDifficultyDef&);
  static eng::Task<> slideIn(std::weak_ptr<DifficultyPicker> weak);
  static eng::Task<> waiting(std::weak_ptr<DifficultyPicker> weak);
  static eng::Task<> slideOut(std::weak_ptr<DifficultyPicker> weak);
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> slideIn_, waiting_, slideOut_;
};

std::shared_ptr<DifficultyPicker> loadMenuDifficulty(Environment& env, const MenuDifficultyDef& def);

namespace menu::texts {
inline constexpr const char* kEasyNotSet = "EasySelectCallback not set";
inline constexpr const char* kMediumNotSet = "MediumSelectCallback not set";
inline constexpr const char* kHardNotSet = "HardSelectCallback not set";
inline constexpr const char* kBackNotSet = "BackSelectCallback not set";
}  // namespace menu::texts

}  // namespace game
