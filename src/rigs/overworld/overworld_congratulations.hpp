#pragma once
// The world-cleared popup (`overworld-congratulations`): a panel with a sun, six trumpets that
// blow out pair by pair with bursts of confetti, a banner that drops in and bobs, "World Cleared!"
// with the world's completion, three medals and a completion stamp. Hidden until `animate`; from
// then until `dismiss` it holds the map's input (nothing behind it takes a touch).
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "engine/anim/anim.hpp"
#include "engine/task.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {

class Environment;
class Layer;

struct WorldClearedDef {
  std::shared_ptr<Layer> layer;  // the map's UI layer
  std::string world;
};

class WorldClearedPopup : public Group {
 public:
  // The entrance (2.25 s); the caller's coroutine waits inside it.
  eng::Task<> animate();
  void dismiss();
  // True while animate runs; false before the first animate and after it.
  bool isAnimating() const { return busy.value_or(false); }

  // The world's completion in whole percent, rounded up; fixed when the popup is built.
  int percent = 0;
  std::optional<bool> busy;
  std::shared_ptr<Sprite> panel, cycling, sun, stamp, banner;
  std::array<std::shared_ptr<Sprite>, 6> trumpets;  // L1, L2, L3, R1, R2, R3
  std::array<std::shared_ptr<Sprite>, 3> medals;    // bronze, silver, gold
  std::shared_ptr<Textbox> text;
  std::shared_ptr<eng::Anim> bannerBob;
  std::shared_ptr<Sound> cheer, fanfare;
  std::shared_ptr<Layer> layer;
  Environment* env = nullptr;
  menu::InputHold hold;
};

// The text of the popup for a completion percentage.
std::string worldClearedText(int percent);

std::shared_ptr<WorldClearedPopup> loadWorldClearedPopup(Environment& env, const WorldClearedDef& def);

}  // namespace game
