#pragma once
// The score popup (`gameplay-score-popup`): a number in small digits that rises from where
// something scored and fades out within a second. Every scoring rig makes one for its layer and
// calls popup at each score; the points go to the scene's score separately.
#include <memory>

#include "code/elements/element.hpp"
#include "code/elements/registry.hpp"

namespace game {

class Environment;
class Layer;

struct ScorePopupDef {
  std::shared_ptr<Layer> layer;  // the scoring object's layer: the numbers move with its camera
};

class ScorePopup : public Element {
 public:
  ScorePopup();
  static constexpr double kRise = 20;  // each of the two half-second moves
  static constexpr double kHalfTime = 0.5;

  // Shows value centred at (x, y) on the layer; returns at once, the number animates by itself on
  // a thread registered in the scene's current container.
  void popup(double x, double y, long long value);

 private:
  friend std::shared_ptr<ScorePopup> loadScorePopup(Environment& env, const ScorePopupDef& def);
  std::weak_ptr<Environment> env_;
  std::weak_ptr<Layer> layer_;
};

std::shared_ptr<ScorePopup> loadScorePopup(Environment& env, const ScorePopupDef& def);

inline constexpr const char* kScorePopupTag = "ScorePopup";
std::shared_ptr<ScorePopup> scorePopupOf(const lua::Value& v);

}  // namespace game
