/*
 * Answers questions about static block rows: which row supplies the body, how large the turned box
 * is, and what a hit does. The rule only describes an outcome; the caller carries it out.
 */
#include "rigs/physics/blocks_static_table.hpp"

#include <cmath>

namespace game {

const StaticBlockDef* findStaticBlock(std::string_view name) { return findRow(kStaticBlocks, name); }

const StaticBlockDef& staticBase(const StaticBlockDef& def) {
  // A solid block's base only lends it the plain solid block's picture.
  return def.family == StaticFamily::Solid ? def : baseRow(kStaticBlocks, def);
}

BoxSize staticBox(const StaticBlockDef& def) {
  const auto& b = staticBase(def);
  // The sign of the turn does not matter: -270 gives 270, and 270 modulo 180 is 90, so the sides
  // swap. A turn of 180 gives 0 and keeps them. The long girder, 384 by 32, becomes 32 by 384 when
  // turned by 90.
  const bool quarter = std::fmod(std::fabs(def.turn), 180.0) == 90.0;
  return quarter ? BoxSize{b.height, b.width} : BoxSize{b.width, b.height};
}

BlockOutcome staticRule(const StaticBlockDef& row, bool destroyed, const Hit& hit) {
  const auto& d = staticBase(row);
  BlockOutcome o;
  if (destroyed || d.bodyless()) return o;
  switch (hit.kind) {
    case HitKind::Explosion: return o;  // no onExplosion: a blast only pushes
    case HitKind::Kill:
      o.action = BlockOutcome::Action::Destroy;
      o.sound = d.landSound;  // triangles ring, then go
      return o;
    case HitKind::PreSolve:
      if (d.family == StaticFamily::Beam && hit.byWolf && hit.flags.flame) {
        o.action = BlockOutcome::Action::Destroy;
        o.disableContact = true;
        o.effects = {"fire", {}};
        o.log = "flame kill";
      }
      return o;
    case HitKind::PostSolve:
      if (!hit.byWolf || !d.hasHandler) return o;
      if (d.family == StaticFamily::Triangle)
        o.sound = d.landSound;  // at every landing, however soft
      else if (hit.impulse > 0.5)
        o.sound = d.knockSound;
      return o;
  }
  return o;
}

}  // namespace game
