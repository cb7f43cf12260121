/*
 * Decides what a hit does to a pig without touching any physics: the kind, its cracked and
 * destroyed flags and a PigHit go in, and a PigOutcome comes out. Each kind has its own switch
 * over the hit, and a destroyed pig or a boar gets the empty outcome.
 */
#include "rigs/physics/pig_rules.hpp"

namespace game {

const PigDef* findPig(std::string_view name) {
  for (const auto& p : kPigs)
    if (p.name == name) return &p;
  return nullptr;
}

namespace {

PigOutcome die(bool anchor = false, bool disable = false) {
  PigOutcome o;
  o.dies = true;
  o.withAnchor = anchor;
  o.disableContact = disable;
  return o;
}

PigOutcome crackOrDie(bool cracked, bool anchor) {
  if (cracked) return die(anchor);
  PigOutcome o;
  o.cracks = true;
  return o;
}

}  // namespace

PigOutcome pigRule(PigKind kind, bool cracked, bool destroyed, const PigHit& h, bool lowGravity) {
  using K = PigHit::Kind;
  if (destroyed) return {};
  switch (kind) {
    case PigKind::Plain:
      switch (h.kind) {
        case K::PreSolve: return h.byWolf ? die(false, true) : PigOutcome{};
        // The limit itself does not kill: an impulse of exactly 1 is survived, and under
        // lowGravity 0.5 already kills because the limit drops to 0.3.
        case K::PostSolve: return !h.byBoundary && h.impulse > (lowGravity ? 0.3 : 1) ? die(true) : PigOutcome{};
        case K::Explosion:
        case K::Kill:
        case K::IronBall: return die();
      }
      break;
    case PigKind::Armor:
      switch (h.kind) {
        case K::PreSolve: return {};
        // Unlike the plain pig, this one has no exemption for the boundary: any contact over 2
        // cracks it, and the next one kills.
        case K::PostSolve: return h.impulse > 2 ? crackOrDie(cracked, true) : PigOutcome{};
        case K::Explosion:
        case K::IronBall: return crackOrDie(cracked, false);
        case K::Kill: return die();
      }
      break;
    case PigKind::Shield:
      switch (h.kind) {
        case K::PreSolve:
        case K::Explosion:
        case K::IronBall: return {};
        case K::Kill: return die();
        case K::PostSolve:
          if (!h.openSide) {
            PigOutcome o;
            o.slowsDown = h.byWolf;
            return o;
          }
          // On the open side the wolf and an iron ball kill at any impulse; other bodies need more
          // than 2.
          if (h.byWolf || h.byIronBall) return die(false, true);
          if (!h.byBoundary && h.impulse > 2) return die(true);
          return {};
      }
      break;
    case PigKind::Boar: break;  // the boar has a rule of its own (boarRule)
  }
  return {};
}

}  // namespace game
