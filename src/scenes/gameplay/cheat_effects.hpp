#pragma once
// The six cheat effects of the gameplay scene (`cheatEffects`, keyed by cheat key) and what they
// share: the curve builder, the rocket HUD's ambience, the spotlight switch, the storm sky of
// anvil rain and lightning, and small helpers for the pictures each run builds anew. An effect
// runs inside CHEAT_RUN and returns when it has finished, with the camera fitter back in its
// default fitting and the level music back at 0.5 when enemies remain.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/ease.hpp"
#include "engine/task.hpp"

namespace eng {
class AnimCurve;
class ActionManager;
}  // namespace eng

namespace game {

class AmbientSoundPlayer;
class Element;
class GameplayScene;
class Layer;
class Sprite;
class Sound;
class Pig;

// What the effects share for the scene's life, in every cheat mode.
struct CheatKit {
  std::shared_ptr<AmbientSoundPlayer> rocketHudAmbience;
  // The slot of death's turns in order: the enemy's place in the enemy list and the draw (4 to 6;
  // 4 ends on the death symbol).
  struct SlotTurn {
    std::size_t enemy = 0;
    int draw = 0;
  };
  std::vector<SlotTurn> slotTurns;
  // Anvils the anvil rain has dropped so far.
  int anvilsDropped = 0;
};

// The scene's cheat set-up (set-up step 28): the kit always, the effects table unless the
// level's cheat mode is "off".
void buildCheatEffects(GameplayScene& s);

// One key of buildCurve: time, value and the ease to the next key (the default when absent).
struct CurveKey {
  CurveKey(double time, double value, std::optional<eng::Ease> ease = std::nullopt) : t(time), v(value), et(ease) {}
  double t = 0, v = 0;
  std::optional<eng::Ease> et;
};
std::shared_ptr<eng::AnimCurve> buildCurve(const std::vector<CurveKey>& keys, eng::Ease defaultEase);

// Spotlights of the background on (white at once) or off (faded out over 1 s).
void setSpotlights(GameplayScene& s, bool on);

namespace cheatfx {

using WeakScene = std::weak_ptr<GameplayScene>;

eng::ActionManager& act();
// A picture of a deck on the layer.
std::shared_ptr<Sprite> picture(GameplayScene& s, const char* deck, unsigned index, const std::shared_ptr<Layer>& layer,
                                int priority);
// A picture of a texture file: a w by h quad, the texture's coordinates as given (u0, v0 at the
// lower left), the texture wrapped when asked.
std::shared_ptr<Sprite> texturePicture(GameplayScene& s, const std::string& path, double w, double h,
                                       const std::shared_ptr<Layer>& layer, int priority, double u1 = 1, double v0 = 1,
                                       bool wrap = false);
std::shared_ptr<Sound> sound(GameplayScene& s, const char* file, double volume, bool streamed = false);
// A flipbook sprite of the frames first to last of the file.
std::shared_ptr<Sprite> flipbook(GameplayScene& s, const char* file, int first, int last,
                                 const std::shared_ptr<Layer>& layer, int priority);

// A living enemy of the level as the cheats strike it (a pig), with its place in the enemy list.
struct Enemy {
  std::size_t index = 0;
  std::shared_ptr<Pig> pig;
};
// The first enemy from list position `from` on that is still alive; none when no one is left.
std::optional<Enemy> nextLivingEnemy(GameplayScene& s, std::size_t from);

// The next turn of an effect that visits the living enemies one by one in list order, each
// enemy's life read when its turn comes; `next` moves past the enemy. The scene is held for the
// turn's first step (let it go before the turn waits); it is null when the scene is gone, and the
// enemy is none when no one is left.
struct EnemyTurn {
  std::shared_ptr<GameplayScene> scene;
  std::optional<Enemy> enemy;
};
EnemyTurn nextEnemyTurn(const WeakScene& ws, std::size_t& next);

// The level music fades to 0.5 when enemies remain; the returned wait lasts `seconds` (0 when
// nothing fades).
double fadeMusicBack(GameplayScene& s, double seconds, eng::Ease ease = eng::Ease::SharpEaseIn);

// What an effect puts back when it is cut off before its end (a restart from the pause menu ends
// CHEAT_RUN in the middle of it): the pictures it kept hidden, its sounds stopped, its loops ended,
// the sky, ambient and mask colours, the spotlights, the HUD buttons, the physics world and the
// camera back as play needs them. An effect that reaches its end says so with finished().
class EffectRun {
 public:
  explicit EffectRun(WeakScene ws) : ws_(std::move(ws)) {}
  ~EffectRun();
  EffectRun(const EffectRun&) = delete;
  EffectRun& operator=(const EffectRun&) = delete;
  template <class T>
  std::shared_ptr<T> keep(std::shared_ptr<T> element) {
    kept_.push_back(std::static_pointer_cast<Element>(element));
    return element;
  }
  void keepFlag(std::shared_ptr<bool> running) { flags_.push_back(std::move(running)); }
  void finished() { finished_ = true; }

 private:
  WeakScene ws_;
  std::vector<std::weak_ptr<Element>> kept_;
  std::vector<std::shared_ptr<bool>> flags_;
  bool finished_ = false;
};

// The storm sky of anvil rain and lightning.
struct Storm {
  std::vector<std::shared_ptr<Sprite>> bands, fogs;
  std::shared_ptr<bool> running;  // the drifts' and breathing's flag
  bool lightning = false;
};
Storm buildStorm(GameplayScene& s, bool lightning);
// Everything of the storm, kept by the effect's run.
void keepStorm(EffectRun& run, const Storm& storm);
// Draw-in (5 s) and draw-out (2 s); the caller's coroutine waits inside them.
eng::Task<> stormIn(WeakScene ws, Storm storm);
eng::Task<> stormOut(WeakScene ws, Storm storm);

}  // namespace cheatfx

// The effects, each started by its table entry.
eng::Task<> anvilRain(std::weak_ptr<GameplayScene> ws);
eng::Task<> extraShot(std::weak_ptr<GameplayScene> ws);
eng::Task<> treasureChest(std::weak_ptr<GameplayScene> ws);
eng::Task<> rocketLaunch(std::weak_ptr<GameplayScene> ws);
eng::Task<> lightningStrikes(std::weak_ptr<GameplayScene> ws);
eng::Task<> slotOfDeath(std::weak_ptr<GameplayScene> ws);

}  // namespace game
