#pragma once
// The credits roll "menu-credits": a tall column of text and pictures that rises one unit a frame
// over the title screen. The player can hold it and drag it; a touch beside it closes it. Its
// activate callback hears false when it starts and true when it closes (the title's input switch).
#include <functional>
#include <memory>
#include <string>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/touch_field.hpp"

namespace game {

class Environment;

struct MenuCreditsDef {
  std::shared_ptr<Layer> layer;
};

class CreditsRoll : public std::enable_shared_from_this<CreditsRoll> {
 public:
  static constexpr double kBottom = -3000, kTop = 3000;
  using Callback = std::function<void(bool)>;

  void activate(Callback cb);
  bool isActive() const { return active; }

  bool active = false;
  Callback callback;
  std::shared_ptr<Group> group;
  std::shared_ptr<TouchField> field;

 private:
  friend std::shared_ptr<CreditsRoll> loadMenuCredits(Environment&, const MenuCreditsDef&);
  static eng::Task<> starting(std::weak_ptr<CreditsRoll> weak);
  static eng::Task<> rolling(std::weak_ptr<CreditsRoll> weak);
  static eng::Task<> dragging(std::weak_ptr<CreditsRoll> weak, double y);
  static eng::Task<> closed(std::weak_ptr<CreditsRoll> weak);
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> starting_, rolling_, closed_;
  std::shared_ptr<StateOf<double>> dragging_;  // from the touch's y
};

// The roll's lines; the version line carries the app's version ("UNKNOWN" without one; Kindle
// builds add "a").
std::string creditsText(const std::string& appVersion);

std::shared_ptr<CreditsRoll> loadMenuCredits(Environment& env, const MenuCreditsDef& def);

}  // namespace game
