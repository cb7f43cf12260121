/*
 * Decides what a hit does to a hard block, as pure functions of the row, the cracked and destroyed
 * flags and the Hit. breakableRule drops hits on destroyed blocks, resolves a turned row to its
 * base and hands over to the family's rule. Those rules mostly settle the wolf's powers in
 * pre-solve, before the blow is resolved, and weigh the impulse in post-solve, when it is known.
 * Nothing is remembered here: a crack followed by a break works because the caller passes the new
 * cracked flag with the next hit.
 */
#include "rigs/physics/blocks_breakable_table.hpp"

namespace game {
namespace {

using Action = BlockOutcome::Action;

// Fills only the first effect slot and leaves the contact on; callers add a second effect, a log
// line or a disabled contact themselves.
BlockOutcome destroyWith(std::string_view fx, int score, std::string_view sound = {}) {
  BlockOutcome o;
  o.action = Action::Destroy;
  o.effects = {fx, {}};
  o.score = score;
  o.sound = sound;
  return o;
}

// The common break: the member's particles, its break sound, destroy, its score.
BlockOutcome breakBlock(const BreakableBlockDef& d, bool disable = false) {
  // Disabling the contact during pre-solve makes the solver skip it for that step, so the wolf
  // ploughs through instead of bouncing off the block it breaks.
  auto o = destroyWith(d.breakFx, d.score, d.breakSound);
  o.disableContact = disable;
  return o;
}

BlockOutcome crack(const BreakableBlockDef& d, std::string_view fx, std::string_view sound) {
  BlockOutcome o;
  o.action = Action::Crack;
  // A row whose cracked index is 0, like the wood triangles, keeps its picture, yet the action
  // still marks the block as cracked.
  o.crackedPicture = d.cracked != 0;
  o.effects = {fx, {}};
  o.sound = sound;
  return o;
}

// The comparison is strict: 0.7 against a threshold of 0.7 fails. A row with no threshold never
// passes, so its break has to be decided elsewhere.
bool over(double impulse, std::optional<double> threshold) { return threshold && impulse > *threshold; }

BlockOutcome bigBrickRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  if (!h.byWolf) return {};
  if (h.kind == HitKind::PreSolve) {
    // Flame is tested before ball, so a wolf with both burns the brick.
    if (h.flags.flame) {
      auto o = destroyWith(d.burnFx, d.score);
      o.disableContact = true;
      o.log = "flame kill";
      return o;
    }
    if (h.flags.ball) {
      auto o = breakBlock(d, true);
      o.log = "wrecked";
      return o;
    }
    // Any wolf touch finishes a cracked brick, however soft. With a limit of 0.2, an impulse of
    // 0.3 cracks it and the next touch breaks it here, before an impulse exists; the contact stays
    // on, so the wolf still feels the brick.
    if (cracked) return breakBlock(d);
  }
  if (h.kind == HitKind::PostSolve && !cracked && h.impulse > d.crackAbove) return crack(d, d.crackFx, d.crackSound);
  return {};
}

BlockOutcome brickRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  // Explosion and kill callbacks arrive with byWolf unset, so they are handled before any wolf
  // test.
  switch (h.kind) {
    case HitKind::Explosion: return crack(d, d.blastFx, {});  // again on a cracked brick; never a break
    case HitKind::Kill: return breakBlock(d);
    case HitKind::PreSolve:
      if (!h.byWolf) return {};
      if (h.flags.ball) return breakBlock(d, true);
      if (cracked) return breakBlock(d);
      return {};
    case HitKind::PostSolve:
      if (h.byWolf && !cracked && h.impulse > d.crackAbove) return crack(d, d.crackFx, d.crackSound);
      return {};
  }
  return {};
}

BlockOutcome cinderblockRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  switch (h.kind) {
    case HitKind::Explosion: return crack(d, d.blastFx, d.crackSound);  // never a break
    // A kill gives neither points nor sound, unlike a break by ball, rocket or impulse.
    case HitKind::Kill: return destroyWith(d.breakFx, 0);
    case HitKind::PreSolve:
      if (h.byWolf && (h.flags.ball || h.flags.rocket)) return breakBlock(d, true);
      return {};
    case HitKind::PostSolve:
      if (!h.byWolf) return {};
      // Cracked and intact blocks have separate limits, 0.7 and 1.2: an impulse of 1.0 leaves an
      // intact block alone but breaks a cracked one.
      if (cracked) return over(h.impulse, d.breakAbove) ? breakBlock(d) : BlockOutcome{};
      if (h.impulse > d.crackAbove) return crack(d, d.crackFx, d.crackSound);
      return {};
  }
  return {};
}

BlockOutcome crateRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  switch (h.kind) {
    case HitKind::Explosion: return cracked ? breakBlock(d) : crack(d, {}, d.crackSound);
    case HitKind::Kill: return breakBlock(d);
    case HitKind::PreSolve: {
      if (!h.byWolf) return {};
      if (h.flags.flame || h.flags.rocket) {
        // Burning or rocketing through a crate scores 0 and is silent. When both flags are set,
        // flame picks the particles.
        auto o = destroyWith(h.flags.flame ? d.burnFx : d.breakFx, 0);
        o.disableContact = true;
        return o;
      }
      if (h.flags.ball) return breakBlock(d, true);
      // The missing threshold would make the post-solve test below fail for good, so this row
      // breaks in pre-solve instead.
      if (cracked && !d.breakAbove) return breakBlock(d, true);  // the frail crate: any touch
      return {};
    }
    case HitKind::PostSolve:
      if (!h.byWolf) return {};
      // The break limit may exceed the crack limit. The grate crate cracks over 1.1 but breaks
      // over 3.1, so two blows of 2.0 leave it cracked.
      if (cracked) return over(h.impulse, d.breakAbove) ? breakBlock(d, true) : BlockOutcome{};
      if (h.impulse > d.crackAbove) return crack(d, {}, d.crackSound);
      return {};
  }
  return {};
}

BlockOutcome iceRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  switch (h.kind) {
    case HitKind::Explosion: return cracked ? breakBlock(d) : crack(d, d.blastFx, {});
    case HitKind::Kill: return breakBlock(d);
    case HitKind::PreSolve:
      if (h.byWolf && h.flags.flame) {
        // Melting by flame gives no particles, sound or points. Ball and rocket have no branch
        // here, so such a wolf must still pass the impulse limits.
        auto o = destroyWith({}, 0);
        o.disableContact = true;
        o.log = "flame kill";
        return o;
      }
      return {};
    case HitKind::PostSolve:
      if (!h.byWolf) return {};
      if (cracked) return over(h.impulse, d.breakAbove) ? breakBlock(d) : BlockOutcome{};
      if (h.impulse > d.crackAbove) return crack(d, d.crackFx, {});
      return {};
  }
  return {};
}

BlockOutcome plankRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  auto smash = [&](std::string_view fx) {
    auto o = destroyWith(fx, d.score);
    o.disableContact = true;
    return o;
  };
  switch (h.kind) {
    case HitKind::Explosion: return cracked ? destroyWith(d.breakFx, d.score) : crack(d, {}, {});
    case HitKind::Kill: return destroyWith(d.breakFx, d.score);
    case HitKind::PreSolve:
      if (!h.byWolf) return {};
      if (h.flags.flame) {
        // Uses both effect slots, fire first and the burnt splinters second.
        auto o = smash("fire");
        o.effects[1] = d.burnFx;
        return o;
      }
      if (h.flags.rocket || h.flags.ball) return smash(d.breakFx);
      return {};
    case HitKind::PostSolve: {
      if (!h.byWolf) return {};
      BlockOutcome o;
      // One limit serves both stages: on a short plank (2) a blow of 2.3 cracks it and another 2.3
      // destroys it.
      if (h.impulse > d.crackAbove) o = cracked ? destroyWith(d.breakFx, d.score) : crack(d, {}, {});
      // Set after the action so that cracks and breaks knock as well. A blow of 0.7 on a short
      // plank yields no action, only this sound.
      if (h.impulse > 0.5) o.sound = d.knockSound;
      return o;
    }
  }
  return {};
}

BlockOutcome triangleRule(const BreakableBlockDef& d, bool cracked, const Hit& h) {
  switch (h.kind) {
    // Callout breaks use their own score and the burnt particles, while a flame or rocket break
    // below scores 0.
    case HitKind::Explosion: return cracked ? destroyWith(d.burnFx, d.calloutScore) : crack(d, d.blastFx, {});
    case HitKind::Kill: return destroyWith(d.burnFx, d.calloutScore);
    case HitKind::PreSolve:
      if (h.byWolf && (h.flags.flame || h.flags.rocket)) {
        auto o = destroyWith(h.flags.flame ? d.burnFx : d.breakFx, 0);
        o.disableContact = true;
        return o;
      }
      return {};
    case HitKind::PostSolve:
      if (!h.byWolf) return {};
      if (cracked) return over(h.impulse, d.breakAbove) ? breakBlock(d, true) : BlockOutcome{};
      if (h.impulse > d.crackAbove) return crack(d, d.crackFx, {});
      return {};
  }
  return {};
}

}  // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and may be kept.
const BreakableBlockDef* findBreakableBlock(std::string_view name) { return findRow(kBreakableBlocks, name); }

const BreakableBlockDef& breakableBase(const BreakableBlockDef& def) { return baseRow(kBreakableBlocks, def); }

BlockOutcome breakableRule(const BreakableBlockDef& row, bool cracked, bool destroyed, const Hit& hit) {
  if (destroyed) return {};
  // A turned row holds just name, base and turn, with defaults elsewhere. Dispatching on it
  // directly would treat a horizontal plank as a crate, the default family, with zero limits.
  const auto& d = breakableBase(row);
  switch (d.family) {
    case BreakableFamily::BigBrick: return bigBrickRule(d, cracked, hit);
    case BreakableFamily::Brick: return brickRule(d, cracked, hit);
    case BreakableFamily::Cinderblock: return cinderblockRule(d, cracked, hit);
    case BreakableFamily::Crate: return crateRule(d, cracked, hit);
    case BreakableFamily::Ice: return iceRule(d, cracked, hit);
    case BreakableFamily::Plank: return plankRule(d, cracked, hit);
    case BreakableFamily::Triangle: return triangleRule(d, cracked, hit);
  }
  return {};
}

}  // namespace game
