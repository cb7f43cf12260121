#pragma once
// The cheat wheel (`gameplay-roulette`): the overlay in which a pig host sells a spin of a prize
// wheel in the middle of a level. It slides the wheel in, spins it step by step (each step one
// degree slower than the one before), reads the angle under its flipper and reports the cheat the
// wheel stopped on. The level's play machine owns the flow and polls the hit tests; the wheel only
// animates.
//
// The cheat vocabulary lives here too: the six cheat keys with their names and balloon texts, the
// three wheel layouts, and the reading arithmetic on the wheel's whole-degree rotation.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/kinds/group.hpp"
#include "code/kinds/state_fwd.hpp"
#include "engine/task.hpp"

namespace game {

class Anim;
class Environment;
class Layer;
class Sound;
class Sprite;
class Textbox;
class Thread;

namespace cheat {

struct CheatInfo {
  const char* key;
  const char* name;  // never shown
  const char* text;  // the balloon's line when the wheel stops there
};
inline constexpr std::array<CheatInfo, 6> kCheats = {{
    {"anvil", "ANVIL RAIN", "Flaming anvils will fall from the sky, obliterating everything!"},
    {"bomb", "ROCKET LAUNCH", "Set three targets to fire rockets at them! Swipe to move the camera."},
    {"shot", "EXTRA SHOT", "Just an extra cannon shot, but maybe you'll need it!"},
    {"lightning", "LIGHTNING", "Lightning obliterates all pigs (except me)! This one's a sure win."},
    {"death", "SLOT OF DEATH", "Feeling lucky? There's a one-in-three chance of success."},
    {"treasure", "TREASURE", "Mystery box! Inside could be a power-up, or some coins."},
}};
// The key's record; nullptr for a text that names no cheat.
const CheatInfo* cheatInfo(std::string_view key);

inline constexpr int kSegments = 12;
inline constexpr int kSegmentDegrees = 360 / kSegments;
// Segment 1 first; wheel w is kWheelLayouts[w - 1].
inline constexpr std::array<std::array<const char*, kSegments>, 3> kWheelLayouts = {{
    {"treasure", "anvil", "bomb", "shot", "lightning", "death", "treasure", "anvil", "bomb", "shot", "lightning",
     "death"},
    {"anvil", "death", "lightning", "bomb", "anvil", "death", "lightning", "bomb", "anvil", "death", "lightning",
     "bomb"},
    {"lightning", "anvil", "death", "lightning", "anvil", "death", "lightning", "anvil", "death", "lightning", "anvil",
     "death"},
}};
inline constexpr std::array<int, 3> kStartPrices = {200, 400, 600};

// The reading arithmetic. `rotation` is the wheel's rotation in degrees (counter-clockwise
// positive; a spin lowers it).
// a: the absolute rotation modulo 360.
double wheelAngle(double rotation);
// p: how far the angle under the pointer is past the segment boundary below it (each carries a peg).
double pegDistance(double rotation);
// The flipper's bend for that distance: 5 - p within 5 degrees before a peg, 5 + (30 - p) within
// 5 degrees past it, else 0.
double flipperBend(double p);
// The reading in whole degrees 0 to 359: (floor(360 - a + bend) + 90) mod 360.
int wheelReading(double rotation, double bend);
// Readings 0 to 30 give segment 1, 31 to 60 segment 2, ..., 331 to 359 segment 12.
int wheelSegment(int reading);
// The cheat that segment of wheel w (1 to 3) holds.
const char* wheelCheat(int wheel, int segment);
// A spin of n steps turns n(n+1)/2 degrees.
inline constexpr int spinDegrees(int steps) { return steps * (steps + 1) / 2; }
inline constexpr int kSpecialSteps = 31;
inline constexpr int kMinSteps = 40, kMaxSteps = 80;
inline constexpr double kStepSeconds = 0.1;

}  // namespace cheat

struct CheatWheelDef {
  std::shared_ptr<Layer> layer;  // the level's HUD layer
  double x = 0, y = 0;           // the main group's place
  // FORCE_CHEAT: every spin awards this cheat at once (a cheat key).
  std::optional<std::string> forcedCheat;
};

class CheatWheel : public Group {
 public:
  CheatWheel();

  void choose();
  void getReadyToSpin(int wheel);
  void spin(int wheel);
  const std::optional<std::string>& getCheat() const { return awarded_; }
  bool isReady() const { return ready_; }
  bool isSpinning() const { return spinning_; }
  bool yesInside(double x, double y) const;
  bool noInside(double x, double y) const;
  bool execInside(double x, double y) const;
  bool respinInside(double x, double y) const;
  void setText(const std::string& text);
  void setYesNoVisible(bool shown);
  void clear(bool keepMusic = false);
  std::vector<int>& getWheelPrices() { return prices_; }
  void setWheelPrices(std::vector<int> prices) { prices_ = std::move(prices); }
  void setSpecialMode() { special_ = true; }
  bool specialMode() const { return special_; }
  void updateCoins();

  // What the wheel shows (for tests and the level).
  int rotation() const { return rotation_; }
  void setRotation(int degrees);
  int reading() const { return reading_; }
  double bend() const { return bend_; }
  const std::string& text() const;
  const std::shared_ptr<Sound>& music() const { return music_; }

  // The pieces, by the names of their pictures.
  std::shared_ptr<Sprite> backdrop, balloon, coinPlate, coinIcon, flipper, host, execute, again, wheelBack, wheel, yes,
      no, promptBack, promptFront;
  std::shared_ptr<Textbox> balloonText, coinText;
  std::shared_ptr<Group> wheelGroup, promptGroup;
  std::array<std::shared_ptr<Sprite>, 9> lights, lightBases;

 private:
  friend std::shared_ptr<CheatWheel> loadCheatWheel(Environment& env, const CheatWheelDef& def);
  enum class Lights { Offer, Spinning, Win };
  void showLights(Lights pattern);
  void dimSigns(bool dim);
  void showWheelPicture(int wheel);
  static eng::Task<> spinBody(std::weak_ptr<CheatWheel> self, int wheel);
  static eng::Task<> slideInBody(std::weak_ptr<CheatWheel> self);
  static eng::Task<> flipperBody(std::weak_ptr<CheatWheel> self);
  static eng::Task<> hostIdleBody(std::weak_ptr<CheatWheel> self);
  static eng::Task<> hostReactBody(std::weak_ptr<CheatWheel> self);

  std::weak_ptr<Environment> env_;
  std::optional<std::string> forced_;
  std::optional<std::string> awarded_;
  int reading_ = 0;
  double bend_ = 0;
  bool clickArmed_ = false;
  bool spinning_ = false, ready_ = false, special_ = false;
  int rotation_ = 0;
  int wheelShown_ = 1;
  std::vector<int> prices_{cheat::kStartPrices.begin(), cheat::kStartPrices.end()};
  std::shared_ptr<Sound> music_, click_, thud_;
  std::shared_ptr<StateMachine> wheelMachine_, hostMachine_;
  std::shared_ptr<StateOf<int>> spinState_;  // the wheel number
  std::shared_ptr<State> slideState_, idleState_, reactState_;
  std::shared_ptr<Thread> flipperThread_;
  std::array<std::shared_ptr<Anim>, 3> patterns_;
};

std::shared_ptr<CheatWheel> loadCheatWheel(Environment& env, const CheatWheelDef& def);

inline constexpr const char* kCheatWheelTag = "CheatWheel";

}  // namespace game
