// The debris of breaking blocks: brick, big brick, cinder block, crate, splinter and hay, with the
// darkened burnt variants. Pieces get a downward speed at entry, are thrown by an eased move over
// the first state while they speed up downwards, and fall on at the speed they reached.
#include "generated/sprite_indices.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "rigs/particles/particle_scripts.hpp"

namespace game {
namespace {
using namespace fx;

// Registers of the falling pieces.
enum : int { kPic, kDx, kDy, kW, kRot, kScale };

// Brick: travel in any direction, a fade in the second state.
void brickInit(Particle& p) {
  p.reg(kPic) = pick(p, 32, 35);
  const Vec d = direction(p, 30, 120);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kW) = p.rand(-400, -300);
  p.vy = -32;
  p.reg(kRot) = p.rand(-360, 360);
  p.reg(kScale) = p.rand(0.5, 1.5);
}
void brickFlight(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(p.reg(kW), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.eased(0, p.reg(kRot), In);
}
void brickFall(Particle& p) {
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.reg(kRot);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

void bigBrickInit(Particle& p) {
  p.reg(kPic) = pick(p, 32, 35);
  const Vec d = direction(p, 30, 120);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.vy = -32;
  p.reg(kRot) = p.rand(-720, 720);
  p.reg(kScale) = p.rand(1, 2);
}
void bigBrickRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += -4;
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.eased(0, p.reg(kRot), In);
}

// The cinder block's chunks have one picture, so their registers start at the travel.
enum : int { kCinderDx, kCinderDy, kCinderW, kCinderRot, kCinderScale };
void cinderInit(Particle& p) {
  const Vec d = direction(p, 128, 256);
  p.reg(kCinderDx) = d.x, p.reg(kCinderDy) = d.y;
  p.reg(kCinderW) = p.rand(-128, -64);
  p.reg(kCinderRot) = p.rand(-360, 360);
  p.reg(kCinderScale) = p.rand(1, 2);
}
void cinderRender(Particle& p) {
  move(p, p.reg(kCinderDx), p.reg(kCinderDy), In);
  p.vy += p.change(p.reg(kCinderW), In);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CINDERBLOCK), p.reg(kCinderScale));
  s.rot = p.eased(0, p.reg(kCinderRot), In);
  s.opacity = static_cast<float>(p.eased(1, 0.25, In));
}

// Crate and splinter pieces: dx is one component of a random vector of length 50 to 300 and dy one
// component of another of length 50 to 120 (the horizontal and the vertical one).
template <int First, int End>
void woodInit(Particle& p) {
  p.reg(kPic) = pick(p, First, End);
  p.reg(kDx) = direction(p, 50, 300).x;
  p.reg(kDy) = direction(p, 50, 120).y;
  p.reg(kW) = p.rand(-400, -300);
  p.vy = -64;
  p.reg(kRot) = p.rand(-360, 360);
  p.reg(kScale) = p.rand(0.25, 0.75);
}
template <double Tint>
void woodFlight(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(p.reg(kW), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.eased(0, p.reg(kRot), In);
  tint(s, Tint, Tint, Tint);
}
template <double Tint>
void woodFall(Particle& p) {
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.reg(kRot);
  tint(s, Tint, Tint, Tint);
}

void hayInit(Particle& p) {
  p.reg(kPic) = pick(p, SD_GAMEPLAY_PARTICLE_HAY_01, SD_GAMEPLAY_PARTICLE_HAY_04 + 1);
  const Vec d = direction(p, 0, 160);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kW) = p.rand(-192, -64);
  p.vy = -64;
  p.reg(kRot) = p.rand(-360, 360);
}
template <double Tint>
void hayFlight(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(p.reg(kW), In);
  auto& s = p.sprite(p.reg(kPic));
  s.rot = p.eased(0, p.reg(kRot), In);
  tint(s, Tint, Tint, Tint);
}
void hayFall(Particle& p) { p.sprite(p.reg(kPic)).rot = p.reg(kRot); }
void burntHayFall(Particle& p) {
  auto& s = p.sprite(p.reg(kPic));
  s.rot = p.reg(kRot);
  tint(s, 0.1, 0.1, 0.1);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
}

constexpr int kCrateFirst = SD_GAMEPLAY_PARTICLE_CRATE_PIECES_01, kCrateEnd = SD_GAMEPLAY_PARTICLE_CRATE_PIECES_02 + 1;

// One row per effect, kept on few lines each.
// clang-format off
constexpr ParticleEffectDef kDebris[] = {
    {.file = "particles-brick", .deck = "gameplay", .capacity = 256, .registers = 7, .burst = 20,
     .states = {{{0.5, 1, brickInit, brickFlight}, {2, 2.5, nullptr, brickFall}}}},
    {.file = "particles-brick-big", .deck = "gameplay", .capacity = 128, .registers = 7, .burst = 20,
     .states = {{{3, 4, bigBrickInit, bigBrickRender}}}},
    {.file = "particles-cinderblock", .deck = "gameplay", .capacity = 256, .registers = 5, .burst = 32,
     .states = {{{0.5, 1, cinderInit, cinderRender, 0, -64}}}},
    {.file = "particles-crate_splinter", .deck = "gameplay", .capacity = 256, .registers = 6, .burst = 20,
     .states = {{{0.5, 1, woodInit<kCrateFirst, kCrateEnd>, woodFlight<1.0>}, {2, 2.5, nullptr, woodFall<1.0>}}}},
    {.file = "particles-crate-burnt", .deck = "gameplay", .capacity = 256, .registers = 6, .burst = 20,
     .states = {{{0.5, 1, woodInit<kCrateFirst, kCrateEnd>, woodFlight<0.2>}, {2, 2.5, nullptr, woodFall<0.2>}}}},
    {.file = "particles-splinter", .deck = "gameplay", .capacity = 256, .registers = 6, .burst = 20,
     .states = {{{0.5, 1, woodInit<177, 179>, woodFlight<1.0>}, {2, 2.5, nullptr, woodFall<1.0>}}}},
    {.file = "particles-splinter-burnt", .deck = "gameplay", .capacity = 256, .registers = 6, .burst = 20,
     .states = {{{0.5, 1, woodInit<177, 179>, woodFlight<0.1>}, {2, 2.5, nullptr, woodFall<0.1>}}}},
    {.file = "particles-hay", .deck = "gameplay", .capacity = 256, .registers = 5, .burst = 48,
     .states = {{{0.5, 1, hayInit, hayFlight<1.0>}, {2, 3, nullptr, hayFall}}}},
    {.file = "particles-hay-burnt", .deck = "gameplay", .capacity = 256, .registers = 5, .burst = 48,
     .states = {{{2, 3, hayInit, hayFlight<0.1>}, {2, 3, nullptr, burntHayFall}}}},
};
// clang-format on

}  // namespace

std::span<const ParticleEffectDef> debrisEffects() { return kDebris; }

}  // namespace game
