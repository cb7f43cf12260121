#pragma once
// What a hit does to a block or a pig, decided from plain values: the rigs read the contact (its
// phase, the other fixture's type and flags, the normal impulse) into a Hit, ask their rule
// function, and carry out the Outcome (particles, sound, picture, destroy, score). Keeping the
// decision apart from Box2D lets one table of cases check every member.
#include <array>
#include <string_view>

namespace game {

// The wolf's power flags on the fixture that touched the block (read only from wolf fixtures).
struct WolfFlags {
  bool flame = false;
  bool rocket = false;
  bool ball = false;
};

// What reached the block: a contact in one of two phases, or one of the fixture callbacks that
// explosions, the cheat anvil and iron balls call (onIronBall is onKill for every block).
enum class HitKind { PreSolve, PostSolve, Explosion, Kill };

struct Hit {
  HitKind kind = HitKind::PostSolve;
  bool byWolf = false;  // the other fixture is of type PHYSICS_TYPE_WOLF
  WolfFlags flags;      // its flags, when byWolf
  double impulse = 0;   // the contact's normal impulse (post-solve)
};

// At most two particle effects per action (a burning plank shows fire and burnt splinters).
using EffectKeys = std::array<std::string_view, 2>;

struct BlockOutcome {
  enum class Action { None, Crack, Destroy };
  Action action = Action::None;
  bool disableContact = false;
  bool crackedPicture = false;  // a crack shows the cracked picture (the wood triangles have none)
  EffectKeys effects{};         // emitted at the block's location, read before any destroy
  std::string_view sound;       // file under resources/sound/, or empty
  int score = 0;                // popup and addScore after the destroy; 0 scores nothing
  std::string_view log;         // a log line, or empty

  bool destroys() const { return action == Action::Destroy; }
  bool cracks() const { return action == Action::Crack; }
};

}  // namespace game
