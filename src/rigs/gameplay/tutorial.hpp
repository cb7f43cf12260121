#pragma once
// The tutorial card (`tutorial`): a full picture that explains one element of play. The play
// machine loads a cannon's map tutorial or asks whether a power's tutorial was seen in this save,
// fades the card in, waits for a touch and slides it away. A map tutorial shows every time; a power
// tutorial once per save (recorded in the game state's `tutorials`, saved with the next save).
#include <memory>
#include <optional>

#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Layer;

struct TutorialCardDef {
  std::shared_ptr<Layer> layer;
  int tutorial = 0;  // the picture loaded at once; 0: none
};

class TutorialCard : public Sprite {
 public:
  // The number's picture on the card; the number already loaded changes nothing.
  void loadTutorial(int number);
  // false when the number had not been seen: it is recorded (not saved) and its picture loaded;
  // true when it had (or there is no game state to record it in), and nothing changes.
  bool registerTutorial(int number);
  // Shown, then faded from transparent to white in 0.5 s.
  eng::Task<> animateIn();
  // Slid 960 to the left in 0.25 s, then hidden, back at (0, 0) and transparent.
  eng::Task<> animateOut();
  // The tutorial whose picture is on the card; 0 before any.
  int loaded() const { return loaded_; }

  std::shared_ptr<GfxQuad> quad;

 private:
  int loaded_ = 0;
};

// The picture file of a tutorial number; nullptr for a number without one.
const char* tutorialPicture(int number);

std::shared_ptr<TutorialCard> loadTutorialCard(Environment& env, const TutorialCardDef& def);

lua::Value tutorialCardHandle(const std::shared_ptr<TutorialCard>& card);
std::shared_ptr<TutorialCard> tutorialCardOf(const lua::Value& v);

}  // namespace game
