#pragma once
// The three pigs: their sizes and flipbooks, and what a contact or a fixture callback does to
// each. Every threshold is strict (over the value, never at it).
#include <array>
#include <string_view>
#include <utility>

namespace game {

enum class PigKind { Plain, Armor, Shield, Boar };

struct FrameSegment {
  int first, last;
};

struct PigSpans {
  FrameSegment blink, idle, panic, walk, lookup, lookupFreak, electrocute, relief;
  bool hasPanic = true;
};

struct PigDef {
  std::string_view name;
  PigKind kind;
  double width, height;  // the body rectangle; getHeight answers the height
  bool awakeWhenBuilt;
  std::array<FrameSegment, 6> segments;  // of the gameplay flipbook, joined in order
  int segmentCount;
  PigSpans spans;
  PigSpans crackedSpans;  // the armoured pig once its armour is gone
  // The sound the enemy's pork thread plays (one of the two drawn at build when both are set).
  std::array<std::string_view, 2> porkSounds = {"resources/sound/Pig_Hit_1.wav", "resources/sound/Pig_Hit_2.wav"};
  double restMin = 5, restMax = 9;  // the idle cycle's rest between two turns, seconds
  // The cheat deaths' sizes: the lightning shake's scale and scale step, the slot stretch's growth.
  double shakeScale = 1.25, shakeStep = 0.2, stretchGrow = 0.25;
};

inline constexpr std::array<PigDef, 3> kPigs = {{
    {"physics-pig",
     PigKind::Plain,
     64,
     64,
     false,
     {{{24, 29}, {97, 144}, {332, 336}, {424, 426}, {449, 451}, {455, 458}}},
     6,
     {{1, 6}, {1, 1}, {7, 18}, {55, 59}, {60, 60}, {61, 62}, {63, 65}, {66, 70}, true},
     {}},
    {"physics-pig-armor",
     PigKind::Armor,
     72,
     88,
     true,
     {{{379, 397}, {449, 451}, {477, 488}}},
     3,
     {{1, 5}, {1, 3}, {0, 0}, {5, 9}, {23, 23}, {24, 24}, {20, 22}, {25, 28}, false},
     {{10, 14}, {18, 19}, {0, 0}, {14, 18}, {29, 29}, {30, 30}, {20, 22}, {31, 34}, false}},
    {"physics-pig-shield",
     PigKind::Shield,
     64,
     84,
     false,
     {{{369, 378}, {449, 451}, {471, 476}}},
     3,
     {{1, 5}, {9, 10}, {0, 0}, {5, 9}, {14, 14}, {15, 15}, {11, 13}, {16, 19}, false},
     {}},
}};

const PigDef* findPig(std::string_view name);

// What reached the pig.
struct PigHit {
  enum class Kind { PreSolve, PostSolve, Explosion, Kill, IronBall };
  Kind kind = Kind::PostSolve;
  bool byWolf = false;
  bool byBoundary = false;  // the other fixture is of type PHYSICS_TYPE_BOUNDARY
  bool byIronBall = false;  // the other fixture has isIronBall
  double impulse = 0;
  // The shield pig: the contact's normal, pointing from the pig to the other body, has a horizontal
  // component of the same sign as the pig's horizontal scale (0 counts as the shielded side).
  bool openSide = false;
};

struct PigOutcome {
  bool disableContact = false;
  bool dies = false;
  bool withAnchor = false;  // the camera keeps the spot in view for a second
  bool cracks = false;      // the armoured pig loses its armour
  bool slowsDown = false;   // the shield pig: its velocity becomes 0.3 of what it is
};

// Whether the open side of a shield pig faces a contact normal (pointing from the pig outwards).
inline bool shieldOpenSide(double normalX, double pigScaleX) {
  return (normalX < 0 && pigScaleX < 0) || (normalX > 0 && pigScaleX > 0);
}

// What a hit does to a pig of that kind; `cracked` is the armoured pig's lost armour. A destroyed
// pig ignores everything. `lowGravity` is the developer switch that lowers the plain pig's threshold.
PigOutcome pigRule(PigKind kind, bool cracked, bool destroyed, const PigHit& hit, bool lowGravity = false);

}  // namespace game
