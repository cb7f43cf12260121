#pragma once
// What the gameplay scene asks of the machine that plays it. The play machine answers; a test may
// stand in for it. The scene holds it weakly, so a level whose machines are gone asks nothing.

namespace game {

class GameplayHooks {
 public:
  virtual ~GameplayHooks() = default;
  // A kill wall's move, a second after it: on to the next shot.
  virtual void enterNextShot() = 0;
  // The restart's last step: the machines back to the level's start.
  virtual void restart() = 0;
};

}  // namespace game
