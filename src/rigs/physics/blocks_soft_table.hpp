#pragma once
// The soft materials: straw bales, hay bales and ice sheets, one row each. Any wolf touch breaks a
// soft block with HAY_SCORE_VALUE and the wolf flies on through it; a burning wolf burns it
// without score; explosions, the cheat anvil and iron balls break it with score.
#include <array>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/physics/block_rows.hpp"
#include "rigs/physics/block_rules.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {

struct SoftBlockDef {
  std::string_view name;
  std::string_view base;  // a rotation variant's base row
  double turn = 0;
  std::string_view deck = "gameplay";
  int picture = 0;
  bool twoPictures = false;  // the hay bale: `picture` or the next one, drawn at every reset
  double width = 0, height = 0;
  double restitution = 0.001;
  std::string_view breakFx;
  std::string_view burnFx;
  std::string_view sound;
};

namespace detail {
constexpr SoftBlockDef soft(std::string_view name, std::string_view deck, int picture, double w, double h,
                            double restitution, std::string_view breakFx, std::string_view burnFx,
                            std::string_view sound, bool two = false) {
  SoftBlockDef d;
  d.name = name;
  d.deck = deck;
  d.picture = picture;
  d.twoPictures = two;
  d.width = w;
  d.height = h;
  d.restitution = restitution;
  d.breakFx = breakFx;
  d.burnFx = burnFx;
  d.sound = sound;
  return d;
}
inline constexpr std::string_view kHay1 = "Wolf_Hit_Hay_1.wav";
inline constexpr std::string_view kHay3 = "Wolf_Hit_Hay_3.wav";
}  // namespace detail

inline constexpr std::array<SoftBlockDef, 10> kSoftBlocks = {
    detail::soft("physics-straw-big", "gameplay", SD_GAMEPLAY_STRAW_BIG, 128, 128, 0.003, "hay", "hay", detail::kHay1),
    detail::soft("physics-straw-huge", "gameplay", SD_GAMEPLAY_STRAW_HUGE, 208, 136, 0.004, "hay", "hay",
                 detail::kHay1),
    detail::soft("physics-straw-med", "gameplay", SD_GAMEPLAY_STRAW_MED, 128, 64, 0.002, "hay", "hay", detail::kHay1),
    detail::soft("physics-straw-small", "gameplay", SD_GAMEPLAY_STRAW_SMALL, 64, 64, 0.001, "hay", "hay",
                 detail::kHay1),
    detail::soft("physics-hay", "gameplay", SD_GAMEPLAY_HAY, 64, 96, 0.001, "hay", "fire", detail::kHay3, true),
    turnedRow<SoftBlockDef>("physics-hay2", "physics-hay", 90),
    detail::soft("physics-ice-sheet-horiz-long", "gameplay2", SD_GAMEPLAY2_ICE_SHEET_LONG, 384, 32, 0.001,
                 "cinderblock", "fire", detail::kHay3),
    detail::soft("physics-ice-sheet-horiz-short", "gameplay2", SD_GAMEPLAY2_ICE_SHEET_SHORT, 192, 32, 0.001,
                 "cinderblock", "fire", detail::kHay3),
    turnedRow<SoftBlockDef>("physics-ice-sheet-vert-long", "physics-ice-sheet-horiz-long", 90),
    turnedRow<SoftBlockDef>("physics-ice-sheet-vert-short", "physics-ice-sheet-horiz-short", 90),
};

const SoftBlockDef* findSoftBlock(std::string_view name);
const SoftBlockDef& softBase(const SoftBlockDef& def);

// What a hit does to a soft block. A destroyed block ignores everything, before any other test;
// contacts reach it in the pre-solve phase only.
BlockOutcome softRule(const SoftBlockDef& def, bool destroyed, const Hit& hit);

}  // namespace game
