/*
 * Looks up soft block rows and decides, without touching the actor, what a hit does to one.
 */
#include "rigs/physics/blocks_soft_table.hpp"

namespace game {

const SoftBlockDef* findSoftBlock(std::string_view name) { return findRow(kSoftBlocks, name); }

const SoftBlockDef& softBase(const SoftBlockDef& def) { return baseRow(kSoftBlocks, def); }

BlockOutcome softRule(const SoftBlockDef& row, bool destroyed, const Hit& hit) {
  if (destroyed) return {};
  const auto& d = softBase(row);
  BlockOutcome o;
  switch (hit.kind) {
    case HitKind::PostSolve: return o;
    case HitKind::PreSolve:
      if (!hit.byWolf) return o;
      // Set before the flame test, so a burning wolf also passes through. The flame branch returns
      // early and thereby skips the sound and score that the shared ending below gives to other
      // hits.
      o.disableContact = true;
      if (hit.flags.flame) {
        o.action = BlockOutcome::Action::Destroy;
        o.effects = {d.burnFx, {}};
        return o;
      }
      break;
    case HitKind::Explosion:
    case HitKind::Kill: break;
  }
  o.action = BlockOutcome::Action::Destroy;
  o.effects = {d.breakFx, {}};
  o.sound = d.sound;
  o.score = HAY_SCORE_VALUE;
  return o;
}

}  // namespace game
