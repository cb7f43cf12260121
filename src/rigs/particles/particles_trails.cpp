// The effects with emitters: the wolf's ten trails, the flame and rocket smoke of its powers, the
// anvil trail and missile smoke that other actors feed, the treasure sparkles, the mansion
// collapse smoke and the (unshown) fire smoke plume. Each also bursts like any effect.
#include "generated/sprite_indices.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "rigs/particles/particle_scripts.hpp"

namespace game {
namespace {
using namespace fx;
namespace op = effect_op;

// The operations shared by the rows whose emitter rides a parent; the mansion collapse smoke lists
// its own, since its parent is None.
constexpr unsigned kFollow = op::Emitters | op::SetParent;

// --- Smoke and fire: a sideways shift at birth, a short hot state, a longer cooling one.
enum : int { kShift, kRot0 };
// The shift moves x once, at birth, and is also stored, because the cooling state derives its
// final angle from it. The cooling states have no init of their own, so what is drawn here must
// stay in the registers through both states.
void hotInit(Particle& p) {
  p.reg(kShift) = p.rand(-8, 8);
  p.x += p.reg(kShift);
  p.reg(kRot0) = p.rand(-45, 45);
}
// The anvil trail and the wolf's flame: orange turning dark red, ending at r0 + a / 32.
template <int Picture, double S0, double S1, eng::Ease GlowEase>
void emberHot(Particle& p) {
  // S1 is where emberCool has to start. The same holds for the 0.5 of glow and the 0.5 of green
  // below, which emberCool takes up as its first values; changing one side alone makes the piece
  // jump at the state change.
  auto& s = scaled(p.sprite(Picture), p.eased(S0, S1, Lin));
  s.rot = p.reg(kRot0);
  s.glow = static_cast<float>(p.eased(1, 0.5, GlowEase));
  tint(s, 1, p.eased(0.82, 0.5, In), 0);
}
// The picture may differ from the hot state's: the wolf's flame goes from picture 171 to a cloud
// here, while the anvil trail keeps 75.
template <int Picture, double S1, double S2, eng::Ease ScaleEase>
void emberCool(Particle& p) {
  auto& s = scaled(p.sprite(Picture), p.eased(S1, S2, ScaleEase));
  // The turn is relative to the start angle and tiny: a shift of 8 adds 8 / 32 = 0.25.
  s.rot = p.eased(p.reg(kRot0), p.reg(kRot0) + p.reg(kShift) / 32, Out);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
  s.glow = static_cast<float>(p.eased(0.5, 0, In));
  tint(s, p.eased(1, 0, In), p.eased(0.5, 0, In), 0);
}
// The missile and rocket smoke: white-hot turning to white smoke, ending at a * 180 / 32.
template <int Picture, double S0, double S1, eng::Ease ScaleEase, double G0, double G1>
void rocketHot(Particle& p) {
  auto& s = scaled(p.sprite(Picture), p.eased(S0, S1, ScaleEase));
  s.rot = p.reg(kRot0);
  // G1 must equal the Glow given to rocketCool, which holds it constant: the missile goes from 1
  // to 0 and stays at 0, the rocket from 0.5 to 1 and stays at 1.
  s.glow = static_cast<float>(p.eased(G0, G1, In));
  tint(s, 1, 1, p.eased(0, 1, In));
}
template <int Picture, double S1, double S2, double Glow>
void rocketCool(Particle& p) {
  auto& s = scaled(p.sprite(Picture), p.eased(S1, S2, In));
  // Unlike emberCool's, the end angle is absolute: a shift of 8 ends at 8 * 180 / 32 = 45 whatever
  // the start angle was, so a piece born at -45 turns by 90.
  s.rot = p.eased(p.reg(kRot0), p.reg(kShift) * 180 / 32, In);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
  s.glow = static_cast<float>(Glow);
}

// --- particles-bubbletrail
enum : int { kBx, kBy, kBs, kBo, kBq, kBk, kBred };
void bubbleInit(Particle& p) {
  const Vec d = direction(p, 24, 96);
  p.reg(kBx) = d.x, p.reg(kBy) = d.y;
  p.reg(kBs) = p.rand(-16, 16);
  p.reg(kBo) = p.rand(0.5, 1);
  p.reg(kBq) = p.rand(-180, 180);
  p.reg(kBk) = p.rand(0.5, 1);
  p.reg(kBred) = p.rand(0.85, 1);
}
void bubbleRise(Particle& p) {
  // The same shift is taken from both components, which slides the end point along a diagonal: a
  // travel of (50, 40) with shift 16 becomes (34, 24).
  move(p, p.reg(kBx) - p.reg(kBs), p.reg(kBy) - p.reg(kBs), In);
  auto& s = p.sprite(107);
  s.rot = p.eased(0, p.reg(kBq), In);
  // Only the width is eased; the height has its final value from the start. With kBk at 0.8 the
  // bubble goes from 0.5 by 0.8 to 0.8 by 0.8, so it is born narrow and fills out.
  s.sx = p.eased(0.5, p.reg(kBk), In);
  s.sy = p.reg(kBk);
  tint(s, p.reg(kBred), 1, 1);
  s.opacity = static_cast<float>(p.reg(kBo));
  s.glow = 0.1f;
}
void bubblePop(Particle& p) {
  auto& s = scaled(p.sprite(108), p.eased(0.5, 1.5, In));
  // Starts from the bubble's own opacity, so the swap from picture 107 to 108 brings no jump in
  // it.
  s.opacity = static_cast<float>(p.eased(p.reg(kBo), 0, In));
}

// --- particles-dollabillz: bills thrown back and down that flutter, flipping over.
void billInit(Particle& p) {
  // pick leaves its end out, so this gives 102 to 106. flutterInit is called once the picture and
  // the travel are in their registers.
  p.reg(kFlutPic) = pick(p, 102, 107);
  p.reg(kFlutDx) = p.rand(-128, 0);
  p.reg(kFlutDy) = p.rand(-128, 64);
  flutterInit(p);
}

// --- Ribbons (rainbow, double rainbow, the music staff): each piece keeps the small downward
// velocity it was emitted with and is turned by 225 degrees minus its direction.
enum : int { kDir };
void ribbonInit(Particle& p) { p.reg(kDir) = p.direction(); }
template <int Picture, double Scale>
void ribbonRender(Particle& p) {
  auto& s = scaled(p.sprite(Picture), Scale);
  // The ribbon emitters send at 269 to 271, so a piece emitted at 270 is turned by 225 - 270 =
  // -45.
  s.rot = 225 - p.reg(kDir);
  s.opacity = static_cast<float>(p.eased(1, 0, Lin));
}

// --- Puffs whose velocity is eased from a start to a drawn end (stink, flowers, charms, hearts,
// music notes).
enum : int { kPPic, kPVx, kPVy, kPRot, kPDir };
// Leaves kPRot alone, so a caller whose render reads that register has to fill it. Round spreads
// the end velocity over a disc; otherwise each axis is drawn separately over a square, whose
// corners are faster: with Spread 64 the speed can reach about 90 instead of 64.
template <int First, int End, double Spread, bool Round>
void puffInit(Particle& p) {
  p.reg(kPPic) = pick(p, First, End);
  if (Round) {
    const Vec v = direction(p, -Spread, Spread);
    p.reg(kPVx) = v.x, p.reg(kPVy) = v.y;
  } else {
    p.reg(kPVx) = p.rand(-Spread, Spread), p.reg(kPVy) = p.rand(-Spread, Spread);
  }
}
// Overwrites the velocity rather than adding to it, so the speed and angle given by the emitter
// are lost at the first call. What depends on the emission direction has to be read in an init, as
// noteInit does.
void easeVelocity(Particle& p, double fromX, double fromY) {
  p.vx = p.eased(fromX, p.reg(kPVx), In);
  p.vy = p.eased(fromY, p.reg(kPVy), In);
}
void stinkInit(Particle& p) {
  puffInit<SD_GAMEPLAY_PARTICLE_CLOUD_01, SD_GAMEPLAY_PARTICLE_CLOUD_03 + 1, 64.0, true>(p);
  p.reg(kPRot) = p.rand(-45, 45);
}
// The puff starts at rest and reaches its drawn velocity at the end of the state. Green rises from
// 0.5 to 0.65, past the fixed red of 0.62, so the tint shifts from brownish to greenish.
void stinkRender(Particle& p) {
  easeVelocity(p, 0, 0);
  auto& s = scaled(p.sprite(p.reg(kPPic)), p.eased(0.5, 2.1, In));
  s.rot = p.eased(0, p.reg(kPRot), In);
  tint(s, 0.62, p.eased(0.5, 0.65, Lin), 0.32);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}
void flowerInit(Particle& p) {
  puffInit<113, 117, 64.0, false>(p);
  p.reg(kPRot) = p.rand(-45, 45);
}
void flowerRender(Particle& p) {
  easeVelocity(p, 8, 8);
  auto& s = scaled(p.sprite(p.reg(kPPic)), p.eased(0.1, 1.5, In));
  s.rot = p.reg(kPRot);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}
// Draws the velocity itself instead of through puffInit, which has no lower bound on the speed:
// with a length of 8 to 64 no charm ends up standing still.
void charmInit(Particle& p) {
  p.reg(kPPic) = pick(p, 109, 113);
  const Vec v = direction(p, 8, 64);
  p.reg(kPVx) = v.x, p.reg(kPVy) = v.y;
  p.reg(kPRot) = p.rand(-90, 90);
}
void charmRender(Particle& p) {
  easeVelocity(p, 8, 8);
  auto& s = scaled(p.sprite(p.reg(kPPic)), p.eased(0.3, 1, In));
  s.rot = p.eased(0, p.reg(kPRot), Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}
void heartInit(Particle& p) {
  puffInit<228, 231, 96.0, false>(p);
  p.reg(kPRot) = p.rand(-45, 45);
}
void heartRender(Particle& p) {
  easeVelocity(p, 0, 0);
  auto& s = scaled(p.sprite(p.reg(kPPic)), p.eased(0.5, 1.8, In));
  s.rot = p.eased(0, p.reg(kPRot), In);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}
void noteInit(Particle& p) {
  // Read at birth, since easeVelocity later replaces the emitted velocity. kPDir is index 4, so
  // the notes' row needs five registers where the other puffs need four.
  p.reg(kPDir) = p.direction();
  puffInit<96, 102, 64.0, false>(p);
}
void noteRender(Particle& p) {
  easeVelocity(p, 8, 8);
  auto& s = scaled(p.sprite(p.reg(kPPic)), p.eased(0.1, 1, SharpIn));
  s.rot = 225 - p.reg(kPDir);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// --- particles-fire_smokeplume: its velocity drifts by a sideways and by -64 vertically over the
// lifetime (no user shows it).
enum : int { kFa, kFr1 };
void plumeInit(Particle& p) {
  p.reg(kFa) = p.rand(-8, 8);
  p.reg(kFr1) = p.reg(kFa) / 32 + p.rand(-45, 45);
}
void plumeRender(Particle& p) {
  // change hands out this step's share of a total, and the shares add up to it over the state, so
  // these two lines build on the emitted velocity instead of replacing it.
  p.vx += p.change(p.reg(kFa), Lin);
  p.vy += p.change(-64, Lin);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CLOUD_03), p.eased(1, 3, Lin));
  s.rot = p.eased(0, p.reg(kFr1), In);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
  s.glow = static_cast<float>(p.eased(0.3, 0, In));
  tint(s, p.eased(1, 0, In), p.eased(0.3, 0, In), 0);
}

// --- particles-mansioncollapse-smoke
enum : int { kCPic, kCX0, kCX1, kCW, kCRot, kCGrow };
void collapseSmokeInit(Particle& p) {
  p.reg(kCPic) = pick(p, 74, 76);
  p.reg(kCX0) = p.rand(-48, 48);
  p.reg(kCX1) = p.rand(-64, 64);
  p.reg(kCW) = p.rand(32, 64);
  p.reg(kCRot) = p.rand(-180, 180);
  p.reg(kCGrow) = p.rand(3, 5);
}
void collapseSmokeRender(Particle& p) {
  // Only the difference of the two draws counts: the puff is not moved to kCX0 first but slides by
  // kCX1 - kCX0 from where it was emitted, for -48 and 64 by 112.
  p.x += p.change(p.reg(kCX1) - p.reg(kCX0), In);
  p.vy += p.change(p.reg(kCW), In);
  auto& s = scaled(p.sprite(p.reg(kCPic)), p.eased(1, p.reg(kCGrow), In));
  s.rot = p.eased(0, p.reg(kCRot), In);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// --- Sparkles fed by an emitter (the treasure's and the sparkle trail).
enum : int { kSx, kSy, kSRot, kSPulse, kSRate, kSR, kSG, kSB };
template <double Reach>
void sparkInit(Particle& p) {
  const Vec d = direction(p, 0, Reach);
  p.reg(kSx) = d.x, p.reg(kSy) = d.y;
  p.reg(kSRot) = p.rand(-360, 360);
  p.reg(kSPulse) = p.rand(0.5, 1);
  p.reg(kSRate) = p.rand(-0.2, 0.2);
  p.reg(kSR) = p.rand(0.5, 1), p.reg(kSG) = p.rand(0.5, 1), p.reg(kSB) = p.rand(0.5, 1);
}
template <double PulseFrom, double GlowMin, double GlowMax, bool Fades>
void sparkRender(Particle& p) {
  move(p, p.reg(kSx), p.reg(kSy), In);
  // The register is a running phase: on each call the eased rate is added to what was there. A
  // negative kSRate can make the phase sink instead of rise. With PulseFrom 0 and a rate of 0.2
  // the addition grows from 0 to 0.2 over the life, so the pulse quickens.
  p.reg(kSPulse) += p.eased(PulseFrom, p.reg(kSRate), In);
  auto& s = scaled(p.sprite(199), cycled(p.reg(kSPulse), -2, 2));
  s.rot = p.eased(0, p.reg(kSRot), In);
  // Drawn anew on each call, unlike the colour and the travel, which makes the spark flicker.
  s.glow = static_cast<float>(p.rand(GlowMin, GlowMax));
  tint(s, p.reg(kSR), p.reg(kSG), p.reg(kSB));
  if (Fades) s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

constexpr ParticleEmitterDef timed(double every, double a0, double a1, double m0, double m1, double radius) {
  return {EmitterKind::Timed, every, a0, a1, m0, m1, radius};
}
// The interval here is a distance, so the spacing of the pieces does not depend on the speed; a
// move of 80 gives about ten. The magnitude is passed as both bounds, so the pieces start equally
// fast.
constexpr ParticleEmitterDef ribbon(double magnitude) {
  return {EmitterKind::Distance, 8, 269, 271, magnitude, magnitude, 0};
}

// The music trail's second system: the notes, fed by a timed emitter.
// One row per effect, kept on few lines each.
// clang-format off
constexpr ParticleEffectDef kMusicNotes{.file = "particles-sheetmusic", .deck = "gameplay2", .capacity = 80,
                                        .registers = 5, .burst = 0, .states = {{{0.75, 1, noteInit, noteRender}}},
                                        .emitter = timed(0.04, 179, 181, 5, 10, 10)};

// In the rows with a hot and a cool state, the scale the first ends on has to be the one the
// second starts on, as with 3.0 for the anvil trail. The ribbon rows have a burst of 0, so their
// pieces come from the emitter. The music staff points at kMusicNotes, which must be declared
// before this table.
constexpr ParticleEffectDef kTrails[] = {
    {.file = "particles-anvil-trail", .deck = "gameplay2", .capacity = 1024, .registers = 6, .burst = 24,
     .states = {{{0.25, 0.5, hotInit, emberHot<75, 1.0, 3.0, Lin>}, {2, 3.5, nullptr, emberCool<75, 3.0, 5.0, In>, 0, 64}}},
     .emitter = timed(0.01, 45, 135, 5, 10, 32), .parent = EmitterParent::Immediate, .ops = kFollow | op::GetSystem},
    {.file = "particles-bubbletrail", .deck = "gameplay2", .capacity = 64, .registers = 7, .burst = 32,
     .states = {{{0.5, 1.5, bubbleInit, bubbleRise, 0, 16}, {0.33, 0.66, nullptr, bubblePop, 0, 16}}},
     .emitter = timed(0.02, 85, 95, 0.5, 2, 20), .parent = EmitterParent::Immediate, .ops = kFollow | op::SetPriority},
    {.file = "particles-dollabillz", .deck = "gameplay2", .capacity = 96, .registers = 9, .burst = 24,
     .states = {{{0.35, 0.5, billInit, flutterThrow, 0, -250}, {1.5, 2.75, nullptr, flutterFall, 0, -250}}},
     .emitter = timed(0.01, 0, 0, 0.25, 2, 8), .parent = EmitterParent::Deferred, .ops = kFollow},
    {.file = "particles-doublerainbow", .deck = "gameplay", .capacity = 228, .registers = 4, .burst = 0,
     .states = {{{1, 1, ribbonInit, ribbonRender<232, 1.0>}}}, .emitter = ribbon(0.125),
     .parent = EmitterParent::Deferred, .ops = kFollow},
    {.file = "particles-farticles", .deck = "gameplay", .capacity = 104, .registers = 4, .burst = 24,
     .states = {{{0.6, 0.85, stinkInit, stinkRender}}}, .emitter = timed(0.03, 75, 105, 5, 10, 10),
     .parent = EmitterParent::Immediate, .ops = kFollow},
    {.file = "particles-fire_smokeplume", .deck = "gameplay", .capacity = 64, .registers = 5, .burst = 36,
     .states = {{{0.75, 2, plumeInit, plumeRender}}}, .emitter = timed(0.1, 85, 95, 5, 10, 0),
     .parent = EmitterParent::Immediate, .ops = kFollow},
    {.file = "particles-flowertrail", .deck = "gameplay2", .capacity = 104, .registers = 4, .burst = 24,
     .states = {{{0.75, 1, flowerInit, flowerRender}}}, .emitter = timed(0.015, 179, 181, 5, 10, 10),
     .parent = EmitterParent::Immediate, .ops = kFollow},
    {.file = "particles-goodluckcharms", .deck = "gameplay2", .capacity = 104, .registers = 4, .burst = 24,
     .states = {{{0.75, 1, charmInit, charmRender}}}, .emitter = timed(0.02, 179, 181, 5, 10, 10),
     .parent = EmitterParent::Immediate, .ops = kFollow},
    {.file = "particles-hearticles", .deck = "gameplay", .capacity = 104, .registers = 4, .burst = 24,
     .states = {{{0.5, 0.75, heartInit, heartRender}}}, .emitter = timed(0.01, 75, 105, 5, 10, 10),
     .parent = EmitterParent::Immediate, .ops = kFollow},
    {.file = "particles-mansioncollapse-smoke", .deck = "overworld", .capacity = 48, .registers = 7, .burst = 48,
     .priority = 90, .states = {{{0.66, 3, collapseSmokeInit, collapseSmokeRender}}},
     .emitter = timed(0.05, 85, 95, 5, 10, 0), .parent = EmitterParent::None, .ops = op::Emitters | op::Emit2,
     .burst2 = 2, .startSurge = 48},
    {.file = "particles-missile-smoke", .deck = "gameplay", .capacity = 256, .registers = 4, .burst = 4,
     .states = {{{0.25, 0.25, hotInit, rocketHot<SD_GAMEPLAY_PARTICLE_CLOUD_02, 1.0, 3.0, Lin, 1.0, 0.0>},
                 {2, 2.5, nullptr, rocketCool<SD_GAMEPLAY_PARTICLE_CLOUD_02, 3.0, 8.0, 0.0>}}},
     .emitter = timed(0.005, 85, 95, 5, 10, 0), .parent = EmitterParent::Immediate,
     .ops = kFollow | op::SetLoc | op::GetSystem | op::SetPriority},
    {.file = "particles-rainbow", .deck = "gameplay", .capacity = 228, .registers = 4, .burst = 0,
     .states = {{{1, 1, ribbonInit, ribbonRender<231, 2.0>}}}, .emitter = ribbon(0.125),
     .parent = EmitterParent::Deferred, .ops = kFollow},
    {.file = "particles-rocketsmoke", .deck = "gameplay", .capacity = 128, .registers = 4, .burst = 4,
     .states = {{{0.25, 0.25, hotInit, rocketHot<SD_GAMEPLAY_PARTICLE_CLOUD_03, 0.25, 1.5, In, 0.5, 1.0>},
                 {2, 2.5, nullptr, rocketCool<SD_GAMEPLAY_PARTICLE_CLOUD_03, 1.5, 3.0, 1.0>, 0, 64}}},
     .emitter = timed(0.005, 85, 95, 5, 10, 0), .parent = EmitterParent::Immediate,
     .ops = kFollow | op::SetLoc | op::GetSystem | op::SetPriority},
    {.file = "particles-sheetmusic", .deck = "gameplay2", .capacity = 96, .registers = 1, .burst = 0,
     .states = {{{1, 1, ribbonInit, ribbonRender<95, 1.0>}}}, .emitter = ribbon(0.25),
     .parent = EmitterParent::Deferred, .ops = kFollow, .second = &kMusicNotes},
    {.file = "particles-sparkle-emitter", .deck = "gameplay", .capacity = 512, .registers = 11, .burst = 32,
     .states = {{{1, 3, sparkInit<128.0>, sparkRender<0.0, 0.85, 1.0, true>, 0, 16}}},
     .emitter = timed(0.01, 85, 95, 5, 10, 0), .parent = EmitterParent::Immediate, .ops = kFollow | op::SetPriority},
    {.file = "particles-sparkticles", .deck = "gameplay", .capacity = 96, .registers = 11, .burst = 32,
     .states = {{{1, 3, sparkInit<60.0>, sparkRender<0.05, 0.25, 0.6, false>, 0, 16}}},
     .emitter = timed(0.01, 85, 95, 5, 10, 0), .parent = EmitterParent::Immediate,
     .ops = kFollow | op::SetPriority | op::IsBusy},
    {.file = "particles-wolffire", .deck = "gameplay", .capacity = 104, .registers = 4, .burst = 24,
     .states = {{{0.25, 0.5, hotInit, emberHot<171, 1.0, 2.0, In>},
                 {1, 2, nullptr, emberCool<SD_GAMEPLAY_PARTICLE_CLOUD_03, 2.0, 4.0, Lin>, 0, 64}}},
     .emitter = timed(0.01, 85, 95, 5, 10, 0), .parent = EmitterParent::Immediate, .ops = kFollow},
};
// clang-format on

}  // namespace

// The span refers to a constant with static storage, so it stays valid for the whole run and
// nobody has to free it.
std::span<const ParticleEffectDef> trailEffects() { return kTrails; }

}  // namespace game
