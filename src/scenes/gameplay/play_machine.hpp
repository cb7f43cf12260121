#pragma once
// The three machines that run a level: the play machine (the flow of a shot, from the opening
// preview to the end), the audio-cue machine (the cannon's sounds and the music around each shot)
// and the title machine (the node's name and the difficulty over the preview).
//
// Every state is a fresh coroutine, started on the frame after the move that enters it. Moves
// from physics callbacks and timers take effect for the bookkeeping at once. Delayed moves to END
// are dropped by a restart made while they wait; a kill wall's move to NEXT_SHOT is dropped by any
// state change (the scene's playGeneration).
#include <memory>
#include <string>
#include <vector>

#include "code/elements/element.hpp"
#include "code/kinds/state_fwd.hpp"
#include "engine/audio/volume_fade.hpp"
#include "scenes/gameplay/gameplay_hooks.hpp"

namespace game {

class GameplayScene;
class Sound;
class SoundVoice;
class Textbox;
class Thread;

class PlayMachine : public Element, public GameplayHooks {
 public:
  enum class Play {
    None,
    Start,
    InCannon,
    Aim,
    Fire,
    Flight,
    Settle,
    NextShot,
    End,
    Tutorial,
    CheatMenu,
    Spin,
    CheatRun
  };
  enum class Cue { Music, Pull, Shot, Crash, Return, Next, Quiet };

  PlayMachine();

  // A move to a state; `win` is END's (a state that takes an argument gets its default: wheel 1 for
  // SPIN, no cheat key for CHEAT_RUN).
  void go(Play state, bool win = false);
  // SPIN with its wheel number; CHEAT_RUN with the key of the cheat it runs.
  void goSpin(int wheel);
  void goCheatRun(std::string key);
  void cue(Cue c);
  // Silences the cue voice (the level's end).
  void stopCueVoice();
  // Stops the music fade the last cue started, leaving the volume where it is.
  void stopMusicFade();
  Play state() const { return state_; }
  // GameplayHooks: a kill wall's NEXT_SHOT; the restart's last step (the wolf halted at the
  // current cannon, START, CUE_MUSIC).
  void enterNextShot() override { go(Play::NextShot); }
  void restart() override;
  // The states entered, by name, in order (for tests and diagnostics).
  std::vector<std::string> trace;
  // Set when a crash, return, next or quiet cue has sounded; cleared when aiming begins.
  bool crashCued = false;
  bool cheatPressed = false;
  // IN_CANNON has reached its every-frame polling: a touch on the pull handle starts the aim.
  bool polling = false;
  // Ready for the cannon to take a touch: polling in IN_CANNON, the scene current, no pause menu
  // open and enemies left (what an input script's "wait ready" waits for).
  bool readyForShot() const;
  std::uint64_t restarts = 0;
  // Shows the level's titles over the preview (START), on the one thread of every play's titles.
  void showTitles(const std::vector<std::weak_ptr<Textbox>>& titles);

 private:
  friend std::shared_ptr<PlayMachine> buildPlayMachines(GameplayScene& scene);
  std::weak_ptr<GameplayScene> scene_;
  std::shared_ptr<StateMachine> machine_;
  // Makes the move's bookkeeping; false when the scene is gone.
  bool enter(Play st);
  // The states by Play, for the trace and the moves without an argument; END, SPIN and CHEAT_RUN
  // are entered through their typed records.
  std::vector<std::shared_ptr<StateBase>> states_;
  std::shared_ptr<StateOf<bool>> end_;
  std::shared_ptr<StateOf<int>> spin_;
  std::shared_ptr<StateOf<std::string>> cheatRun_;
  std::shared_ptr<SoundVoice> voice_;
  std::shared_ptr<Sound> pull_, shot_, crash_, return_, next_;
  std::shared_ptr<Thread> cueThread_, titleThread_;
  std::shared_ptr<eng::VolumeFade> musicFade_;  // the running music fade, for the next cue to stop
  Play state_ = Play::None;
};

// Makes the machines on the scene (set-up step 27): the cue sounds, the wolf's impact listener, the
// scene's hooks (the kill walls' move and the restart); the play machine waits for START.
std::shared_ptr<PlayMachine> buildPlayMachines(GameplayScene& scene);

// The line the level-list test writes at the end of each level.
std::string testLevelLine(const GameplayScene& scene, bool won);

}  // namespace game
