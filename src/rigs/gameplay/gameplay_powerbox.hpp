#pragma once
// The power-up box (`gameplay-powerbox`), a slot machine for power-ups at the current cannon: for
// 100 coins it flips through six power-up pictures, slowing down, stops on one at random and loads
// that power into the wolf for the next shot. No level loads it.
#include <memory>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/state_fwd.hpp"
#include "lua/value.hpp"

namespace game {

class GameplayCannon;
class Layer;
class Sound;
class Sprite;
class Textbox;
class Wolf;

struct PowerBoxDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  std::shared_ptr<Wolf> wolf;
};

// The six powers the box draws from, numbered 1 to 6 by their power kind, with their pictures.
struct PowerBoxFace {
  int power;
  unsigned picture;
};
const PowerBoxFace& powerBoxFace(int kind);

class PowerBox : public Group {
 public:
  static constexpr double kPrice = 100;
  static constexpr int kQuickFlips = 18, kSlowFlips = 10;
  static constexpr double kQuickWait = 0.01, kSlowStep = 0.05;

  // False, with nothing changed, below 100 coins or during a spin; else takes the coins and spins.
  bool spinRequest();
  bool isActive() const { return spinning_; }
  bool inside(double x, double y) const;
  void setCannon(const std::shared_ptr<GameplayCannon>& cannon);
  void fadeIcon();

  // Makes the box in env's current container (loadPowerBox opens a rig's container first).
  static std::shared_ptr<PowerBox> build(Environment& env, const PowerBoxDef& def);
  // The text the box shows for a coin total.
  static std::string textFor(double coins);

  std::shared_ptr<Sprite> icon;
  std::shared_ptr<Textbox> text;
  // The kind each flip showed in the last spin, the stop last (for tests).
  std::vector<int> flips;

 private:
  friend eng::Task<> powerBoxSpin(std::weak_ptr<PowerBox> weak);
  void show(int kind);
  void writeText();

  std::weak_ptr<Wolf> wolf_;
  std::weak_ptr<GameplayCannon> cannon_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> spin_;
  std::shared_ptr<Sound> coin_, stop_;
  bool spinning_ = false;
};

std::shared_ptr<PowerBox> loadPowerBox(Environment& env, const PowerBoxDef& def);

inline constexpr const char* kPowerBoxTag = "PowerBox";
lua::Value powerBoxHandle(const std::shared_ptr<PowerBox>& b);

}  // namespace game
