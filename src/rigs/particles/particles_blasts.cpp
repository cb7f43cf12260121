// The burst effects of play that are not debris: explosions and their stars, fire, smoke puffs,
// dust, impact stars, the balloon pop, the pig's death, the anvil cheat's boom and brimstone,
// lightning sparks, leaves and sparkles.
#include "generated/sprite_indices.hpp"
#include "rigs/particles/particle_effects.hpp"
#include "rigs/particles/particle_scripts.hpp"

namespace game {
namespace {
using namespace fx;

// kCloudEnd is one past the last cloud because pick never returns its end value.
constexpr int kCloud1 = SD_GAMEPLAY_PARTICLE_CLOUD_01, kCloudEnd = SD_GAMEPLAY_PARTICLE_CLOUD_04 + 1;

// --- particles-anvil-boom
enum : int { kPic, kDx, kDy, kRot, kScale, kW };
// Picks one of pictures 82 to 89 and a travel of 96 to 384 units in any direction. Size and angle
// are drawn once and then held, as anvilBoomRender eases neither.
void anvilBoomInit(Particle& p) {
  p.reg(kPic) = pick(p, 82, 90);
  const Vec d = direction(p, 96, 384);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kRot) = p.rand(-360, 360);
  p.reg(kScale) = p.rand(0.5, 2);
}
void anvilBoomRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(-192, In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.reg(kScale));
  s.rot = p.reg(kRot);
  s.glow = static_cast<float>(p.eased(1, 0, Out));
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// --- particles-balloonpop: one particle, three pictures, stepping right.
enum : int { kOx, kOy, kTurn };
// A negative length just points the other way, so the offset lies at most 8 units from the centre.
// It is drawn in the first state alone, and the three pictures share it.
void popInit(Particle& p) {
  const Vec o = direction(p, -8, 8);
  p.reg(kOx) = o.x, p.reg(kOy) = o.y;
  p.reg(kTurn) = p.rand(-180, 180);
}
// Enters the second and third states with a new angle but leaves kOx and kOy as popInit set them,
// so the burst keeps its place.
void popTurn(Particle& p) { p.reg(kTurn) = p.rand(-180, 180); }
template <int Picture, int Step>
void popRender(Particle& p) {
  auto& s = scaled(p.sprite(Picture), p.eased(4, 1, Out));
  s.x = p.x + p.reg(kOx) + Step;
  s.y = p.y + p.reg(kOy);
  s.rot = p.reg(kTurn);
}

// --- particles-balloonpop_smoke
void popSmokeInit(Particle& p) {
  p.reg(kPic) = pick(p, kCloud1, kCloudEnd);
  // Equal ends fix the length, so each puff travels 24 units and together they open into a ring.
  const Vec d = direction(p, 24, 24);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kRot) = p.rand(-180, 180);
  p.reg(kScale) = p.rand(0.5, 1.5);
}
void popSmokeRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.eased(1, p.reg(kScale), In));
  s.rot = p.eased(0, p.reg(kRot), In);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
}

// --- particles-brimstone
void brimstoneInit(Particle& p) {
  p.reg(kPic) = pick(p, 74, 77);
  const Vec d = direction(p, 50, 225);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kW) = p.rand(-256, -128);
  // Already falling at the start; with the change drawn into kW, the flight ends at a vy between
  // -256 and -384.
  p.vy = -128;
  p.reg(kRot) = p.rand(-360, 360);
}
// The end values here are the start values of brimstoneFall: opacity 0.5, glow 1 and two thirds of
// the turn. With kRot at 360 the piece turns to 240 here and on to 360 there. Change both together
// or the piece jumps between states.
void brimstoneFlight(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(p.reg(kW), In);
  auto& s = p.sprite(p.reg(kPic));
  s.glow = 1;
  s.opacity = static_cast<float>(p.eased(1, 0.5, Lin));
  s.rot = p.eased(0, p.reg(kRot) * 2 / 3, Lin);
}
// Sets neither position nor velocity, so the piece moves on with the vy the flight left it.
void brimstoneFall(Particle& p) {
  auto& s = p.sprite(p.reg(kPic));
  s.glow = static_cast<float>(p.eased(1, 0, In));
  s.opacity = static_cast<float>(p.eased(0.5, 0, In));
  s.rot = p.eased(p.reg(kRot) * 2 / 3, p.reg(kRot), In);
}

// --- particles-explosion_big and _small: a fiery flight, then a smoky stand.
enum : int { kGlow0 = 3, kGreen = 4, kTurnAll = 5 };
// Registers 3 to 5 are the slots other effects call kRot, kScale and kW, so those names must not
// be mixed in here. Travel is drawn per axis, which fills a square: with Spread 112 a corner puff
// goes about 158 units.
template <double Spread>
void blastInit(Particle& p) {
  p.reg(kPic) = pick(p, kCloud1, kCloud1 + 4);
  p.reg(kDx) = p.rand(-Spread, Spread);
  p.reg(kDy) = p.rand(-Spread, Spread);
  p.reg(kGlow0) = p.rand(0.66, 0.75);
  p.reg(kGreen) = p.rand(0.33, 0.75);
  p.reg(kTurnAll) = p.rand(-360, 360);
}
// S1 must match the S1 of the blastSmoke in the same row, as in 1 to 3 followed by 3 to 4, or the
// cloud changes size at the switch. A quarter of the turn happens here: of 360 degrees, 90 now and
// 270 in the smoke.
template <double S0, double S1>
void blastFire(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.eased(S0, S1, Lin));
  s.rot = p.eased(0, p.reg(kTurnAll) / 4, Lin);
  s.glow = static_cast<float>(p.eased(p.reg(kGlow0), 1, kDefault));
  tint(s, 1, p.reg(kGreen), 0);
}
// Adds no movement. The tint starts from the colour blastFire held and its three channels end at
// 0.25, a dark grey; the fade to clear belongs to this state alone.
template <double S1, double S2>
void blastSmoke(Particle& p) {
  auto& s = scaled(p.sprite(p.reg(kPic)), p.eased(S1, S2, kDefault));
  s.rot = p.eased(p.reg(kTurnAll) / 4, p.reg(kTurnAll), In);
  s.glow = static_cast<float>(p.eased(1, 0.25, kDefault));
  tint(s, p.eased(1, 0.25, kDefault), p.eased(p.reg(kGreen), 0.25, kDefault), p.eased(0, 0.25, kDefault));
  s.opacity = static_cast<float>(p.eased(1, 0, Lin));
}

// --- particles-explosion_big_stars
void blastStarsInit(Particle& p) {
  p.reg(kDx) = p.rand(-128, 128);
  p.reg(kDy) = p.rand(-128, 128);
  p.reg(kRot) = p.rand(-180, 180);
}
void blastStarsRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  auto& s = p.sprite(SD_GAMEPLAY_PARTICLE_STAR);
  s.rot = p.eased(0, p.reg(kRot), In);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
}

// --- particles-fire: a half-clear puff brightening yellow to orange, then rising dark smoke.
enum : int { kA, kR0, kH };
void fireInit(Particle& p) {
  p.reg(kA) = p.rand(-8, 8);
  p.reg(kR0) = p.rand(-45, 45);
  p.reg(kH) = p.rand(-32, 32);
}
// The eased values end where fireSmoke begins: size 2, opacity 1, glow 0.5, green 0.5. An edit to
// one needs the same edit in the other.
void fireFlame(Particle& p) {
  move(p, p.reg(kR0), p.reg(kH), In);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CLOUD_03), p.eased(1, 2, Lin));
  s.rot = p.reg(kR0);
  s.opacity = static_cast<float>(p.eased(0.5, 1, Out));
  s.glow = static_cast<float>(p.eased(1, 0.5, Out));
  tint(s, 1, p.eased(0.82, 0.5, Out), 0);
}
// Has no move of its own: the rise is the upward pull of 64 in the table row, which adds 48 to 96
// units per second over the state's 0.75 to 1.5 seconds.
void fireSmoke(Particle& p) {
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CLOUD_03), p.eased(2, 4, Lin));
  s.rot = p.eased(p.reg(kR0), p.reg(kR0) + p.reg(kA) / 32, In);
  s.opacity = static_cast<float>(p.eased(1, 0, SharpOut));
  s.glow = static_cast<float>(p.eased(0.5, 0, SharpOut));
  tint(s, p.eased(1, 0, SharpOut), p.eased(0.5, 0, SharpOut), 0);
}

// --- particles-leaves: a flutter of leaves thrown in any direction.
void leavesInit(Particle& p) {
  p.reg(kFlutPic) = pick(p, 166, 168);
  const Vec d = direction(p, -128, 128);
  p.reg(kFlutDx) = d.x, p.reg(kFlutDy) = d.y;
  // flutterThrow and flutterFall also read the sink, angle, flip and rate registers, which this
  // call fills.
  flutterInit(p);
}

// --- particles-pigsplode
enum : int { kSplodeDx, kSplodeDy, kSplodeRot, kSplodeScale };
// Uses four registers, as many as its row allots, so another value needs a larger count there.
void pigsplodeInit(Particle& p) {
  const Vec d = direction(p, 12, 48);
  p.reg(kSplodeDx) = d.x, p.reg(kSplodeDy) = d.y;
  p.reg(kSplodeRot) = p.rand(-90, 90);
  p.reg(kSplodeScale) = p.rand(1, 1.5);
}
void pigsplodeRender(Particle& p) {
  move(p, p.reg(kSplodeDx), p.reg(kSplodeDy), SharpIn);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CLOUD_02), p.reg(kSplodeScale));
  s.rot = p.reg(kSplodeRot);
  s.opacity = static_cast<float>(p.eased(1, 0, SharpOut));
}

// --- particles-smokepuff
void puffInit(Particle& p) {
  p.reg(kPic) = pick(p, kCloud1, kCloudEnd);
  const Vec d = direction(p, 96, 160);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  // Positive, so the puff gathers upward speed while it spreads, 32 to 64 by the end.
  p.reg(kW) = p.rand(32, 64);
  p.reg(kRot) = p.rand(-90, 90);
  p.reg(kScale) = p.rand(2, 3);
}
void puffRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.vy += p.change(p.reg(kW), In);
  auto& s = scaled(p.sprite(p.reg(kPic)), p.eased(1, p.reg(kScale), In));
  s.rot = p.eased(0, p.reg(kRot), Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// --- particles-sparkles: a pulse per sparkle, glow drawn anew every frame.
enum : int { kPulse = 4, kPulseRate = 5, kRed = 6, kGreenTint = 7, kBlue = 8 };
// The pulse starts at 1, so a sparkle first shows near its natural size. The sign of the rate
// decides whether it grows or shrinks from there.
void sparklesInit(Particle& p) {
  const Vec d = direction(p, 80, 160);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kRot) = p.rand(-360, 360);
  p.reg(kPulse) = 1;
  p.reg(kPulseRate) = p.rand(-0.2, 0.2);
  p.reg(kRed) = p.rand(0.5, 1), p.reg(kGreenTint) = p.rand(0.5, 1), p.reg(kBlue) = p.rand(0.5, 1);
}
void sparklesRender(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  p.reg(kPulse) += p.eased(0, p.reg(kPulseRate), In);
  // The pulse may run past 2, and cycled folds it back: 2.3 gives 1.7. Below 0 the picture is
  // mirrored on both axes.
  auto& s = scaled(p.sprite(199), cycled(p.reg(kPulse), -2, 2));
  s.rot = p.eased(0, p.reg(kRot), In);
  s.glow = static_cast<float>(p.rand(0.5, 0.75));
  tint(s, p.reg(kRed), p.reg(kGreenTint), p.reg(kBlue));
}

// --- particles-sparks
void sparksInit(Particle& p) {
  p.reg(kPic) = pick(p, SD_GAMEPLAY2_PARTICLE_SPARK_01, SD_GAMEPLAY2_PARTICLE_SPARK_02 + 1);
  const Vec d = direction(p, 96, 192);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kRot) = p.rand(-360, 360);
}
void sparksRender(Particle& p) {
  p.x += p.change(p.reg(kDx), SharpIn);
  p.y += p.change(p.reg(kDy), SharpIn);
  p.vy += p.change(-288, SoftOut);
  // Drawn anew at each render, so the spark flickers between sizes 1 and 3 instead of growing.
  auto& s = scaled(p.sprite(p.reg(kPic)), p.rand(1, 3));
  s.rot = p.eased(0, p.reg(kRot), Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, SharpOut));
  s.glow = static_cast<float>(p.eased(1, 0, SharpOut));
}

// --- particles-stars: fly out, then fall for a second with a wandering angle.
enum : int { kStarScale = 4 };
void starsInit(Particle& p) {
  const Vec d = direction(p, 64, 128);
  p.reg(kDx) = d.x, p.reg(kDy) = d.y;
  p.reg(kRot) = p.rand(-360, 360);
  p.reg(kStarScale) = p.rand(0.5, 1);
}
void starsFly(Particle& p) {
  move(p, p.reg(kDx), p.reg(kDy), In);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_STAR), p.reg(kStarScale));
  s.rot = p.eased(0, p.reg(kRot), In);
}
void starsFall(Particle& p) {
  // A fixed 5 per step with no ease: ten steps take 50 off vy.
  p.vy += -5;
  // starsFly ended at the angle in kRot, so this goes on without a jump. The register keeps the
  // random steps, which add up to a wander; the size below is drawn afresh around kStarScale and
  // just trembles.
  p.reg(kRot) += p.rand(-5, 5) * p.t;
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_STAR), p.reg(kStarScale) + p.rand(-0.5, 0.25) * p.t);
  s.rot = p.reg(kRot);
  s.opacity = static_cast<float>(p.eased(1, 0, Out));
}

// --- particles-steam
enum : int { kSteamA, kSteamH, kSteamR0 };
void steamInit(Particle& p) {
  p.reg(kSteamA) = p.rand(-48, 48);
  p.reg(kSteamH) = p.rand(16, 48);
  p.reg(kSteamR0) = p.rand(0, 360);
}
void steamRender(Particle& p) {
  move(p, p.reg(kSteamA), p.reg(kSteamH), In);
  auto& s = scaled(p.sprite(SD_GAMEPLAY_PARTICLE_CLOUD_01), p.eased(0.5, 2, In));
  // The drift sets the turn as well: 32 units sideways turn the cloud 90 degrees and the extreme
  // of 48 turns it 135, the opposite way for a negative drift.
  s.rot = p.eased(p.reg(kSteamR0), p.reg(kSteamR0) + p.reg(kSteamA) * 90 / 32, Lin);
  s.opacity = static_cast<float>(p.eased(1, 0, In));
  s.glow = 1;
}

// Wraps the three-argument confettiInit because a state's script takes just the particle. That
// call writes registers 0 to 8, so the row must allot at least nine.
void pigfettiInit(Particle& p) {
  confettiInit(p, SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_01, SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_06 + 1);
}

// One row per effect, kept on few lines each.
// clang-format off
constexpr ParticleEffectDef kBlasts[] = {
    {.file = "particles-anvil-boom", .deck = "gameplay2", .capacity = 128, .registers = 6, .burst = 18,
     .states = {{{0.5, 0.6, anvilBoomInit, anvilBoomRender}}}, .ops = effect_op::GetSystem},
    {.file = "particles-balloonpop", .deck = "gameplay", .capacity = 4, .registers = 4, .burst = 1,
     .states = {{{0.15, 0.15, popInit, popRender<50, 0>},
                 {0.15, 0.15, popTurn, popRender<49, 12>},
                 {0.15, 0.15, popTurn, popRender<51, 36>}}}},
    {.file = "particles-balloonpop_smoke", .deck = "gameplay", .capacity = 24, .registers = 5, .burst = 8,
     .states = {{{1, 1.5, popSmokeInit, popSmokeRender}}}},
    {.file = "particles-brimstone", .deck = "gameplay2", .capacity = 128, .registers = 6, .burst = 16,
     .states = {{{0.3, 0.75, brimstoneInit, brimstoneFlight}, {0.5, 1, nullptr, brimstoneFall}}}},
    {.file = "particles-dustcloud", .deck = "gameplay", .capacity = 64, .registers = 3, .burst = 10,
     .states = {{{2, 3, dustInit, dustRender<SD_GAMEPLAY_PARTICLE_CLOUD_03>}}}},
    {.file = "particles-explosion_big", .deck = "gameplay", .capacity = 128, .registers = 9, .burst = 48,
     .states = {{{0.25, 0.66, blastInit<112.0>, blastFire<1.0, 3.0>}, {1, 2, nullptr, blastSmoke<3.0, 4.0>}}}},
    {.file = "particles-explosion_big_stars", .deck = "gameplay", .capacity = 128, .registers = 9, .burst = 20,
     .states = {{{2, 3, blastStarsInit, blastStarsRender}}}},
    {.file = "particles-explosion_small", .deck = "gameplay", .capacity = 128, .registers = 9, .burst = 48,
     .states = {{{0.25, 0.66, blastInit<64.0>, blastFire<1.0, 2.0>}, {1, 2, nullptr, blastSmoke<2.0, 3.0>}}}},
    {.file = "particles-fire", .deck = "gameplay", .capacity = 64, .registers = 5, .burst = 8,
     .states = {{{0.2, 0.4, fireInit, fireFlame}, {0.75, 1.5, nullptr, fireSmoke, 0, 64}}},
     .ops = effect_op::GetSystem},
    {.file = "particles-leaves", .deck = "gameplay", .capacity = 48, .registers = 9, .burst = 24,
     .states = {{{0.35, 0.75, leavesInit, flutterThrow, 0, -250}, {1, 2.5, nullptr, flutterFall, 0, -250}}}},
    {.file = "particles-pigfetti", .deck = "gameplay", .capacity = 128, .registers = 10, .burst = 24,
     .states = {{{5, 6, pigfettiInit, confettiRender}}}},
    {.file = "particles-pigsplode", .deck = "gameplay", .capacity = 32, .registers = 4, .burst = 32,
     .priority = 101, .states = {{{0.5, 0.75, pigsplodeInit, pigsplodeRender}}}},
    {.file = "particles-smokepuff", .deck = "gameplay", .capacity = 48, .registers = 6, .burst = 48,
     .states = {{{0.35, 0.75, puffInit, puffRender}}}},
    {.file = "particles-sparkles", .deck = "gameplay", .capacity = 256, .registers = 11, .burst = 20,
     .states = {{{0.5, 1, sparklesInit, sparklesRender}}}},
    {.file = "particles-sparks", .deck = "gameplay2", .capacity = 256, .registers = 5, .burst = 32,
     .states = {{{0.9, 1.05, sparksInit, sparksRender}}}},
    {.file = "particles-stars", .deck = "gameplay", .capacity = 32, .registers = 6, .burst = 7,
     .states = {{{0.5, 1, starsInit, starsFly}, {1, 1, nullptr, starsFall}}}},
    {.file = "particles-steam", .deck = "gameplay", .capacity = 64, .registers = 4, .burst = 16,
     .states = {{{1.25, 2.5, steamInit, steamRender}}}},
};
// clang-format on

}  // namespace

// The rows are constants with static storage, so the span and pointers to its rows stay valid for
// the whole run.
std::span<const ParticleEffectDef> blastEffects() { return kBlasts; }

}  // namespace game
