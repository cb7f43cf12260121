#pragma once
// The scenes' tables of particle effects: which effect file each key loads, and the one call that
// builds a scene's table from such a list.
//
//   scene.particleTable = buildParticleTable(scene.env(), kGameplayParticleEffects);
//   scene.particleTable.get("brick")->emit(x, y);
#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "code/kinds/particle_effect.hpp"

namespace game {

class Environment;

struct ParticleTableEntry {
  std::string_view key;
  std::string_view file;  // the effect's rig, "rigs/particles-brick"
};

// The gameplay scene's 44 effects, in the order it loads them.
extern const std::array<ParticleTableEntry, 44> kGameplayParticleEffects;
// The world map's 8.
extern const std::array<ParticleTableEntry, 8> kOverworldParticleEffects;
// The memory test scene's 13 (each the file of the gameplay key of that name).
extern const std::array<ParticleTableEntry, 13> kMemoryTestParticleEffects;

// Loads each entry's effect (a rig of its own, no arguments) in order, under its key. An entry
// whose file no effect answers is logged once, and its key holds an effect that plays nothing.
ParticleTable buildParticleTable(Environment& env, std::span<const ParticleTableEntry> entries);

// The wolf's trails: the key of the gameplay table that each TrailId of the item shop shows ("dots"
// shows none: the wolf's own dot trail is drawn whatever the trail).
struct TrailEffect {
  std::string_view trailId;  // a TrailId of the item shop
  std::string_view key;      // its effect's key in the gameplay table
};
extern const std::array<TrailEffect, 10> kTrailEffects;
// The key for a trail id; no value for "dots" and for an id without a trail effect.
std::optional<std::string_view> trailEffectKey(std::string_view trailId);

}  // namespace game
