// The world map's burst effects: the lid smoke of a newly unlocked node, the debris of a collapsing
// mansion, the dust of the running map pigs and the congratulations confetti.
#include "generated/sprite_indices.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "rigs/particles/particle_scripts.hpp"

namespace game {
namespace {
using namespace fx;

// The lid smoke's registers. The debris below numbers its own from 0 again; the two sets do not
// clash, since they belong to different effects.
enum : int { kDx, kDy, kW, kRot, kGrow };
template <double LenMin, double LenMax, double GrowMin, double GrowMax>
void lidInit(Particle& p) {
  const Vec d = direction(p, LenMin, LenMax);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kW) = p.rand(32, 64);
  p.reg(kRot) = p.rand(-90, 90);
  // A growth of 1.0, the lowest the first lid row allows, keeps the puff at its size; the second
  // row draws 2 to 4.
  p.reg(kGrow) = p.rand(GrowMin, GrowMax);
}
void lidRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  // Adds this step's share of the drawn 32 to 64, so the puff gains upward speed on top of the
  // eased move.
  p.vy += p.change(p.reg(kW), In);
  auto& s = scaled(p.sprite(60), p.eased(1, p.reg(kGrow), In));
  s.rot = p.eased(0, p.reg(kRot), Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// Collapse debris: thrown sideways and up under a pull, then falling again from rest.
enum : int { kPic, kSide, kUp, kTurn };
template <int First, int End>
void collapseInit(Particle& p) {
  p.reg(kPic) = pick(p, First, End);
  // Only the sideways component is used, so the throw can be shorter than 128: a length of 200 at
  // 60 degrees gives 100. The height is drawn apart from it and is never negative, so no piece is
  // thrown downwards.
  p.reg(kSide) = direction(p, 128, 200).x;
  p.reg(kUp) = p.rand(0, 200);
  p.reg(kTurn) = p.rand(-360, 360);
}
void collapseThrow(Particle& p) {
  move(p, p.reg(kSide), p.reg(kUp), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), 1.5);
  // A quarter of the turn falls in the throw and the rest in collapseFall, which starts at this
  // angle: a kTurn of 360 gives 90 here and 270 there.
  s.rot = p.eased(0, p.reg(kTurn) / 4, Lin);
}
void collapseFall(Particle& p) {
  // Assigned, not added, so the speed gathered in the throw is dropped. A piece that falls for 1 s
  // reaches -160 and covers about 80.
  p.vy = p.eased(0, -160, Lin);
  auto& s = scaled(p.sprite(p.reg(kPic)), 1.5);
  s.rot = p.eased(p.reg(kTurn) / 4, p.reg(kTurn), Lin);
}

// One row per effect, kept on few lines each.
// clang-format off
constexpr ParticleStateDef kCollapseFall{1, 1.7, nullptr, collapseFall};

// The three collapse rows share kCollapseFall, which has no init and reads the registers filled in
// their first state.
constexpr ParticleEffectDef kWorldMap[] = {
    {.file = "particles-lid-smokepuff", .deck = "overworld", .capacity = 48, .registers = 6, .burst = 12,
     .states = {{{0.35, 1, lidInit<12.0, 20.0, 1.0, 2.5>, lidRender}}}},
    {.file = "particles-lid-smokepuff2", .deck = "overworld", .capacity = 48, .registers = 6, .burst = 12,
     .states = {{{0.35, 1, lidInit<24.0, 32.0, 2.0, 4.0>, lidRender}}}},
    {.file = "particles-mansioncollapse-bricks", .deck = "overworld", .capacity = 256, .registers = 6, .burst = 64,
     .priority = 100,
     .states = {{{0.3, 0.75, collapseInit<SD_OVERWORLD_PARTICLES_BRICKS01, SD_OVERWORLD_PARTICLES_BRICKS04 + 1>,
                  collapseThrow, 0, -160},
                 kCollapseFall}}},
    {.file = "particles-mansioncollapse-hay", .deck = "overworld", .capacity = 256, .registers = 6, .burst = 64,
     .priority = 100,
     .states = {{{0.3, 0.75, collapseInit<SD_OVERWORLD_PARTICLES_HAY01, SD_OVERWORLD_PARTICLES_HAY04 + 1>,
                  collapseThrow, 0, -160},
                 kCollapseFall}}},
    {.file = "particles-mansioncollapse-sticks", .deck = "overworld", .capacity = 256, .registers = 6, .burst = 64,
     .priority = 100,
     .states = {{{0.3, 0.75, collapseInit<SD_OVERWORLD_PARTICLES_STICKS01, SD_OVERWORLD_PARTICLES_STICKS03 + 1>,
                  collapseThrow, 0, -160},
                 kCollapseFall}}},
    {.file = "particles-pigrun-dustcloud", .deck = "overworld", .capacity = 64, .registers = 3, .burst = 10,
     .states = {{{2, 3, dustInit, dustRender<SD_OVERWORLD_PARTICLES_SMOKE03>}}}},
    {.file = "particles-congratufetti", .deck = "storePopup", .capacity = 128, .registers = 10, .burst = 24,
     .states = {{{5, 6, confettiInit<SD_STORE_CONFETTI_FIRST, SD_STORE_CONFETTI_LAST + 1>, confettiRender}}}},
};
// clang-format on

}  // namespace

std::span<const ParticleEffectDef> worldMapEffects() { return kWorldMap; }

}  // namespace game
