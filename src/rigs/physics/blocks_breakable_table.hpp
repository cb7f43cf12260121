#pragma once
// The hard materials of the pigs' houses: bricks, cinderblocks, crates, ice blocks, planks and wood
// triangles, one row each. A family shares its rules (breakableRule); the rows give what sets a
// member apart. Rotated members name their base row and the turn.
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/physics/block_rows.hpp"
#include "rigs/physics/block_rules.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

enum class BreakableFamily { BigBrick, Brick, Cinderblock, Crate, Ice, Plank, Triangle };

struct BreakableBlockDef {
  std::string_view name;  // the registered rig name
  BreakableFamily family = BreakableFamily::Crate;
  // A rotation variant: the row it turns, and the turn in degrees counter-clockwise.
  std::string_view base;
  double turn = 0;

  std::string_view deck = "gameplay";
  int intact = 0;
  bool twoPictures = false;  // the intact picture is `intact` or the next one, drawn once at build
  int cracked = 0;           // 0: no cracked picture
  int crackedSecond = 0;     // the cracked picture of the second intact picture

  // A centred rectangle, or a polygon of three points when `triangle` is set.
  double width = 0, height = 0;
  std::optional<std::array<double, 6>> triangle;

  double mass = 1, friction = 1, restitution = 0.1;
  bool startsAwake = true;

  double crackAbove = 0;             // post-solve wolf impulse that cracks a NORMAL block
  std::optional<double> breakAbove;  // post-solve wolf impulse that breaks a CRACKED one; none: any touch
  int score = 0;                     // the score of a break
  int calloutScore = 0;              // the score of an explosion or kill break, when it differs

  std::string_view breakFx;  // break particles
  std::string_view burnFx;   // the flame's particles
  std::string_view crackFx;  // particles at a contact crack
  std::string_view blastFx;  // particles at an explosion crack
  std::string_view crackSound;
  std::string_view breakSound;
  std::string_view knockSound;  // planks: every wolf contact over 0.5

  // The category filter of the contact handler: the bricks listen to the wolf and enemies only.
  bool wolfAndEnemyFilter = false;
  bool hasCallbacks = true;  // the big brick has no onExplosion, onKill or onIronBall
};

namespace detail {
inline constexpr std::string_view kConcrete = "Wolf_Impact_Concrete_3.L.wav";
inline constexpr std::string_view kWood = "Wolf_Impact_Wood_2.L.wav";
inline constexpr std::string_view kCrate = "Wolf_Impact_Crate_1.L.wav";
inline constexpr std::string_view kHollow = "Wolf_Impact_Wood_Hollow_1.L.wav";

constexpr BreakableBlockDef brick(std::string_view name, BreakableFamily f, std::string_view deck, int intact, bool two,
                                  int cracked, int cracked2, double side, std::string_view fx, std::string_view crackFx,
                                  std::string_view blastFx) {
  BreakableBlockDef d;
  d.name = name;
  d.family = f;
  d.deck = deck;
  d.intact = intact;
  d.twoPictures = two;
  d.cracked = cracked;
  d.crackedSecond = cracked2;
  d.width = d.height = side;
  d.mass = 1, d.friction = 1, d.restitution = 0.1;
  d.crackAbove = 0.2;
  d.score = BRICK_SCORE_VALUE;
  d.breakFx = fx;
  d.crackFx = crackFx;
  d.blastFx = blastFx;
  d.crackSound = kConcrete;
  d.breakSound = "Wolf_Hit_Brick_1.wav";
  d.wolfAndEnemyFilter = true;
  return d;
}

constexpr BreakableBlockDef crate(std::string_view name, int intact, int cracked, double side, double restitution,
                                  double crack, std::optional<double> brk, int score) {
  BreakableBlockDef d;
  d.name = name;
  d.family = BreakableFamily::Crate;
  d.intact = intact;
  d.cracked = cracked;
  d.width = d.height = side;
  d.friction = 0.1;
  d.restitution = restitution;
  d.crackAbove = crack;
  d.breakAbove = brk;
  d.score = score;
  d.breakFx = "crate";
  d.burnFx = "crate_burnt";
  d.crackSound = kWood;
  d.breakSound = kCrate;
  return d;
}

constexpr BreakableBlockDef ice(std::string_view name, int intact, int cracked, double side, double crack, double brk,
                                int score, std::string_view crackFx, std::string_view breakSound) {
  BreakableBlockDef d;
  d.name = name;
  d.family = BreakableFamily::Ice;
  d.intact = intact;
  d.cracked = cracked;
  d.width = d.height = side;
  d.mass = 2, d.friction = 0.018, d.restitution = 0;
  d.crackAbove = crack;
  d.breakAbove = brk;
  d.score = score;
  d.breakFx = "cinderblock";
  d.crackFx = crackFx;
  d.blastFx = "cinderblock";
  d.breakSound = breakSound;
  return d;
}

constexpr BreakableBlockDef plank(std::string_view name, int intact, int cracked, double height, double threshold,
                                  int score) {
  BreakableBlockDef d;
  d.name = name;
  d.family = BreakableFamily::Plank;
  d.intact = intact;
  d.cracked = cracked;
  d.width = 33;
  d.height = height;
  d.friction = 0.1, d.restitution = 0.2;
  d.crackAbove = threshold;
  d.breakAbove = threshold;
  d.score = score;
  d.breakFx = "splinter";
  d.burnFx = "splinter_burnt";
  d.knockSound = kHollow;
  return d;
}

constexpr BreakableBlockDef triangle(std::string_view name, int intact, std::array<double, 6> pts) {
  BreakableBlockDef d;
  d.name = name;
  d.family = BreakableFamily::Triangle;
  d.deck = "gameplay2";
  d.intact = intact;
  d.triangle = pts;
  d.friction = 0.5, d.restitution = 0.2;
  d.crackAbove = 0.8;
  d.breakAbove = 0.6;
  d.score = CRATE_SMALL_SCORE_VALUE;
  d.calloutScore = PLANK_SHORT_SCORE_VALUE;
  d.breakFx = "splinter";
  d.burnFx = "splinter_burnt";
  d.crackFx = "splinter";
  d.blastFx = "splinter";
  d.breakSound = kCrate;
  return d;
}

constexpr BreakableBlockDef bigBrick() {
  auto d = brick("physics-bigbrick", BreakableFamily::BigBrick, "gameplay", SD_GAMEPLAY_BRICK, true, 149, 151, 128,
                 "brick", "brick", "");
  d.burnFx = "fire";
  d.startsAwake = false;
  d.hasCallbacks = false;
  return d;
}

constexpr BreakableBlockDef cinderblock() {
  BreakableBlockDef d;
  d.name = "physics-cinderblock";
  d.family = BreakableFamily::Cinderblock;
  d.intact = SD_GAMEPLAY_CINDERBLOCK;
  d.cracked = SD_GAMEPLAY_CINDERBLOCK_CRACKED;
  d.width = 64;
  d.height = 112;
  d.crackAbove = 1.2;
  d.breakAbove = 0.7;
  d.score = CINDERBLOCK_SCORE_VALUE;
  d.breakFx = d.crackFx = d.blastFx = "cinderblock";
  d.crackSound = kConcrete;
  d.breakSound = "Wolf_Hit_Brick_2.wav";
  return d;
}
}  // namespace detail

inline constexpr std::array<BreakableBlockDef, 17> kBreakableBlocks = {
    detail::bigBrick(),
    detail::brick("physics-brick-big", BreakableFamily::Brick, "gameplay2", SD_GAMEPLAY2_BIG_BRICK, false,
                  SD_GAMEPLAY2_BIG_CRACKED, 0, 128, "brick_big", "brick_big", "brick_big"),
    detail::brick("physics-brick", BreakableFamily::Brick, "gameplay", SD_GAMEPLAY_BRICK, true, 149, 151, 64, "brick",
                  "brick", ""),
    detail::cinderblock(),
    detail::crate("physics-crate-big", SD_GAMEPLAY_CRATE_BIG, SD_GAMEPLAY_CRATE_BIG_CRACKED, 128, 0.3, 1.6, 1.2,
                  CRATE_BIG_SCORE_VALUE),
    detail::crate("physics-crate-frail", SD_GAMEPLAY_CRATE_FRAIL, SD_GAMEPLAY_CRATE_FRAIL_CRACKED, 64, 0.2, 0.2,
                  std::nullopt, CRATE_FRAIL_SCORE_VALUE),
    detail::crate("physics-crate-grate", SD_GAMEPLAY_CRATE_GRATE, SD_GAMEPLAY_CRATE_GRATE_CRACKED, 64, 0.2, 1.1, 3.1,
                  CRATE_GRATE_SCORE_VALUE),
    detail::crate("physics-crate-small", SD_GAMEPLAY_CRATE_SMALL, SD_GAMEPLAY_CRATE_SMALL_CRACKED, 64, 0.2, 0.8, 0.6,
                  CRATE_SMALL_SCORE_VALUE),
    detail::ice("physics-ice-big", SD_GAMEPLAY_ICE_BIG, SD_GAMEPLAY_ICE_BIG_CRACKED, 128, 4.3, 3.5, ICE_BIG_SCORE_VALUE,
                "cinderblock", "Wolf_Impact_Glass_1.L.wav"),
    detail::ice("physics-ice-small", SD_GAMEPLAY_ICE_SMALL, SD_GAMEPLAY_ICE_SMALL_CRACKED, 64, 3.2, 2.1,
                ICE_SMALL_SCORE_VALUE, "", ""),
    detail::plank("physics-plank-vertical-long", SD_GAMEPLAY_PLANK_LONG, SD_GAMEPLAY_PLANK_LONG_CRACKED, 384, 2.5,
                  PLANK_LONG_SCORE_VALUE),
    detail::plank("physics-plank-vertical-short", SD_GAMEPLAY_PLANK_SHORT, SD_GAMEPLAY_PLANK_SHORT_CRACKED, 192, 2,
                  PLANK_SHORT_SCORE_VALUE),
    turnedRow<BreakableBlockDef>("physics-plank-horizontal-long", "physics-plank-vertical-long", 90),
    turnedRow<BreakableBlockDef>("physics-plank-horizontal-short", "physics-plank-vertical-short", 90),
    detail::triangle("physics-triangle-wood-iso", SD_GAMEPLAY2_TRIANGLE_WOOD_ISO, {0, 83, -96, -83, 96, -83}),
    detail::triangle("physics-triangle-wood-right", SD_GAMEPLAY2_TRIANGLE_WOOD_RIGHT, {96, 96, -96, -96, 96, -96}),
    turnedRow<BreakableBlockDef>("physics-triangle-wood-right-hflip", "physics-triangle-wood-right", -90),
};

// The row of a rig name, or nullptr.
const BreakableBlockDef* findBreakableBlock(std::string_view name);
// A rotation variant's base row (the row itself when it turns nothing).
const BreakableBlockDef& breakableBase(const BreakableBlockDef& def);

// What a hit does to a block of the row (its base row for a variant) that is CRACKED or not and
// destroyed or not. A destroyed block ignores everything, so one break scores once.
BlockOutcome breakableRule(const BreakableBlockDef& def, bool cracked, bool destroyed, const Hit& hit);

}  // namespace game
