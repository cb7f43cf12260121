/*
 * Names the particle effects each scene loads and turns such a list into a table the scene can
 * query by key. The arrays are plain data, pairs of a key and a rig name; buildParticleTable walks
 * one of them, finds each rig's definition and builds it into the given environment. A missing
 * definition costs just its own entry, which gets a silent effect instead. The trail list stands
 * one step further off: trailEffectKey turns a shop id into a key, which is then looked up in the
 * table built from the gameplay list.
 */
#include "rigs/particles/particle_table.hpp"

#include <string>

#include "code/kinds/effects_texts.hpp"
#include "engine/log.hpp"
#include "rigs/particles/particle_effects.hpp"

namespace game {

// The same rig may stand under two keys: hud_sparkles and sparkles both name particles-sparkles,
// and each is built separately, with its own capacity of 256 particles. The size in the type must
// follow the rows: too many do not compile, too few leave entries with an empty key and file at
// the end.
const std::array<ParticleTableEntry, 44> kGameplayParticleEffects = {{
    {"anvil_trail", "rigs/particles-anvil-trail"},
    {"anvil_boom", "rigs/particles-anvil-boom"},
    {"balloon_pop", "rigs/particles-balloonpop"},
    {"balloon_pop_smoke", "rigs/particles-balloonpop_smoke"},
    {"brick", "rigs/particles-brick"},
    {"brick_big", "rigs/particles-brick-big"},
    {"brimstone", "rigs/particles-brimstone"},
    {"bubbles", "rigs/particles-bubbletrail"},
    {"cinderblock", "rigs/particles-cinderblock"},
    {"crate", "rigs/particles-crate_splinter"},
    {"crate_burnt", "rigs/particles-crate-burnt"},
    {"dustcloud", "rigs/particles-dustcloud"},
    {"explosion_big", "rigs/particles-explosion_big"},
    {"explosion_big_stars", "rigs/particles-explosion_big_stars"},
    {"explosion_small", "rigs/particles-explosion_small"},
    {"farticles", "rigs/particles-farticles"},
    {"fire", "rigs/particles-fire"},
    {"fire_smoke", "rigs/particles-fire_smokeplume"},
    {"flowers", "rigs/particles-flowertrail"},
    {"goodluck_charms", "rigs/particles-goodluckcharms"},
    {"hay", "rigs/particles-hay"},
    {"hay_burnt", "rigs/particles-hay-burnt"},
    {"hearticles", "rigs/particles-hearticles"},
    {"hud_sparkles", "rigs/particles-sparkles"},
    {"leaves", "rigs/particles-leaves"},
    {"missile", "rigs/particles-missile-smoke"},
    {"money", "rigs/particles-dollabillz"},
    {"pigfetti", "rigs/particles-pigfetti"},
    {"pigrun", "rigs/particles-pigrun-dustcloud"},
    {"pigsplode", "rigs/particles-pigsplode"},
    {"rainbow", "rigs/particles-rainbow"},
    {"rainbow_dbl", "rigs/particles-doublerainbow"},
    {"rocket", "rigs/particles-rocketsmoke"},
    {"sheetmusic", "rigs/particles-sheetmusic"},
    {"smokepuff", "rigs/particles-smokepuff"},
    {"sparks", "rigs/particles-sparks"},
    {"sparkles", "rigs/particles-sparkles"},
    {"sparkle_emit", "rigs/particles-sparkle-emitter"},
    {"sparktickles", "rigs/particles-sparkticles"},
    {"splinter", "rigs/particles-splinter"},
    {"splinter_burnt", "rigs/particles-splinter-burnt"},
    {"stars", "rigs/particles-stars"},
    {"steam", "rigs/particles-steam"},
    {"wolf_fire", "rigs/particles-wolffire"},
}};

// Keys belong to one table: pigdust here loads the rig that the gameplay list calls pigrun.
const std::array<ParticleTableEntry, 8> kOverworldParticleEffects = {{
    {"lid_smoke1", "rigs/particles-lid-smokepuff"},
    {"lid_smoke2", "rigs/particles-lid-smokepuff2"},
    {"collapse_hay", "rigs/particles-mansioncollapse-hay"},
    {"collapse_sticks", "rigs/particles-mansioncollapse-sticks"},
    {"collapse_bricks", "rigs/particles-mansioncollapse-bricks"},
    {"collapse_smoke", "rigs/particles-mansioncollapse-smoke"},
    {"congratufetti", "rigs/particles-congratufetti"},
    {"pigdust", "rigs/particles-pigrun-dustcloud"},
}};

const std::array<ParticleTableEntry, 13> kMemoryTestParticleEffects = {{
    {"brick", "rigs/particles-brick"},
    {"cinderblock", "rigs/particles-cinderblock"},
    {"dustcloud", "rigs/particles-dustcloud"},
    {"fire", "rigs/particles-fire"},
    {"fire_smoke", "rigs/particles-fire_smokeplume"},
    {"hay", "rigs/particles-hay"},
    {"leaves", "rigs/particles-leaves"},
    {"pigfetti", "rigs/particles-pigfetti"},
    {"pigsplode", "rigs/particles-pigsplode"},
    {"smokepuff", "rigs/particles-smokepuff"},
    {"sparkles", "rigs/particles-sparkles"},
    {"splinter", "rigs/particles-splinter"},
    {"stars", "rigs/particles-stars"},
}};

// Each key must also be in kGameplayParticleEffects; nothing checks this at compile time, so
// renaming a key there means renaming it here.
const std::array<TrailEffect, 10> kTrailEffects = {{
    {"heartTrail", "hearticles"},
    {"rainbowTrail", "rainbow"},
    {"dblRainbowTrail", "rainbow_dbl"},
    {"sparkleTrail", "sparktickles"},
    {"stinker", "farticles"},
    {"bubbleTrail", "bubbles"},
    {"flowerTrail", "flowers"},
    {"luckyTrail", "goodluck_charms"},
    {"musicTrail", "sheetmusic"},
    {"moneyTrail", "money"},
}};

// Compares ids exactly, so "stinker" gives "farticles". The view returned points at a string
// literal and stays valid after the call.
std::optional<std::string_view> trailEffectKey(std::string_view trailId) {
  for (const auto& e : kTrailEffects)
    if (e.trailId == trailId) return e.key;
  return std::nullopt;
}

// The effects go inside the environment's current container and end with it, so that must be the
// scene's own at the time of the call.
ParticleTable buildParticleTable(Environment& env, std::span<const ParticleTableEntry> entries) {
  ParticleTable table;
  for (const auto& e : entries) {
    const ParticleEffectDef* def = findParticleEffect(e.file);
    if (!def) {
      eng::logLine(std::string(effects::texts::kNoRigForEntry) + "\"" + std::string(e.file) + "\" for the key \"" +
                   std::string(e.key) + "\"");
      // The key answers an effect that plays nothing, so its users log nothing more.
      table.set(std::string(e.key), ParticleEffect::inert(std::string(e.key)));
      // Without this the null definition would be dereferenced below.
      continue;
    }
    // Passing the row already found avoids a second lookup by name.
    table.set(std::string(e.key), loadParticleEffect(env, *def));
  }
  return table;
}

}  // namespace game
