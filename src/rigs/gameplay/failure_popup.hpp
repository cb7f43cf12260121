#pragma once
// The failure popup (`gameplay-failure-popup`): "You lost, try again!", the coin balance, NEXT back
// to the world map, REPLAY, and a store sign that opens the shops over the level. It animates and
// answers hit tests; the gameplay scene polls the tests on each release and acts. The store sign
// is its own: a release on it pushes the shop hub and refreshes the balance afterwards.
#include <memory>

#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Layer;

struct FailurePopupDef {
  std::shared_ptr<Layer> layer;
};

class FailurePopup : public Group {
 public:
  enum class Phase { None, Show, Ready };
  static constexpr const char* kTitle = "You lost, try again!";
  static constexpr const char* kVoice = "resources/sound/Pelloquin_Try_Again.ogg";

  // Shows the popup: SHOW from any state, READY 0.25 s later.
  void failureBreakdown();
  // Whether (x, y) of the layer lies on NEXT or REPLAY; false until READY and while a button's
  // touch handling is off.
  bool nextInside(double x, double y) const;
  bool restartInside(double x, double y) const;
  // In READY: the buttons off and transparent, the group hidden at (0, 0). Elsewhere nothing.
  void dismiss();
  // Redraws the balance as a plain number.
  void updateCoins();

  Phase phase = Phase::None;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<Sprite> window, next, replay, storeSign, coinIcon;
  std::shared_ptr<Textbox> title, coinText;
  std::shared_ptr<Sound> voice, click;
  std::shared_ptr<StateMachine> machine;
  std::shared_ptr<State> show, ready;
};

std::shared_ptr<FailurePopup> loadFailurePopup(Environment& env, const FailurePopupDef& def);

lua::Value failurePopupHandle(const std::shared_ptr<FailurePopup>& p);
std::shared_ptr<FailurePopup> failurePopupOf(const lua::Value& v);

}  // namespace game
