#pragma once
// The level's two live HUD counters: the score at the top centre (`gameplay-hud-score`) and the
// coins at the top right (`gameplay-hud-coins`), which counts the coins and gems picked up in the
// level or, overridden, follows the player's saved coin total while the pause menu is open.
#include <memory>
#include <optional>
#include <string>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Layer;

struct ScoreCounterDef {
  std::shared_ptr<Layer> layer;
  double y = 0;
};

class ScoreCounter : public Group {
 public:
  void addScore(int n);
  int getScore() const { return score; }
  // Back to 0; the texts keep showing the old number until redrawn.
  void resetScore() { score = 0; }
  void setScoreText(int n);

  int score = 0;
  std::shared_ptr<Textbox> text, shadow;
  std::shared_ptr<Sprite> plate;
};

struct CoinCounterDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
};

// The gems picked up in a level, by kind.
struct GemCounts {
  int small = 0, med = 0, large = 0, jumbo = 0;
};

class CoinCounter : public Group {
 public:
  enum class Mode { Play, Override };

  void addGameplayCoins(int n) { coins += n; }
  // Adds to the count of "small", "med", "large" or "jumbo"; other kinds count nothing.
  void addGameplayGem(const std::string& kind, int n);
  int getGameplayCoins() const { return coins; }
  GemCounts& getGameplayGems() { return gems; }
  void overrideDisplay() { enter(Mode::Override); }
  void gameplay() { enter(Mode::Play); }
  void setCoinText(double n);
  // The number the current mode shows; redrawn at a mode's entry and on each change.
  double shownNumber() const;
  void refresh();

  Mode mode = Mode::Play;
  int coins = 0;
  GemCounts gems;
  std::optional<double> drawn;
  std::shared_ptr<Textbox> text, shadow;
  std::shared_ptr<Sprite> coin, plate;

 private:
  void enter(Mode m);
};

std::shared_ptr<ScoreCounter> loadScoreCounter(Environment& env, const ScoreCounterDef& def);
std::shared_ptr<CoinCounter> loadCoinCounter(Environment& env, const CoinCounterDef& def);

lua::Value scoreCounterHandle(const std::shared_ptr<ScoreCounter>& c);
std::shared_ptr<ScoreCounter> scoreCounterOf(const lua::Value& v);
lua::Value coinCounterHandle(const std::shared_ptr<CoinCounter>& c);
std::shared_ptr<CoinCounter> coinCounterOf(const lua::Value& v);

}  // namespace game
