#pragma once
// The unit rules of a level's physics world, in one place.
//
// - Positions, sizes, linear velocities and linear impulses are written in world units (one map
//   pixel) everywhere in the game; the physics world turns them into metres by x0.01 at its
//   boundary (100 world units make one metre), both ways.
// - Gravity is handed to the physics engine as given, in metres per second squared.
// - Angles are degrees counter-clockwise at the boundary (rotations, spins in degrees per second).
// - Mass is the physics engine's area mass at density 1: a 64 x 64 block is 0.64 m x 0.64 m, so
//   0.4096 kg. The normal impulse a post-solve handler reads is the engine's own (kg m/s), summed
//   over the contact's manifold points; the damage thresholds of the level rigs compare with it.
#include <numbers>

namespace physics {

inline constexpr double kUnitsPerMetre = 100;
inline constexpr double kMetresPerUnit = 1 / kUnitsPerMetre;

// The level's gravity, and the developer switch LOW_GRAVITY's.
inline constexpr double kGravityX = 0, kGravityY = -6;
inline constexpr double kLowGravityY = -1;

// Solver iterations while a level loads and previews, and during play.
inline constexpr int kLoadIterations = 20;
inline constexpr int kPlayIterations = 10;

constexpr double toMetres(double units) { return units * kMetresPerUnit; }
constexpr double toUnits(double metres) { return metres * kUnitsPerMetre; }

// The mass of a w x h box (world units) at density 1.
constexpr double boxMass(double width, double height) { return toMetres(width) * toMetres(height); }

constexpr double toRadians(double degrees) { return degrees * std::numbers::pi / 180; }
constexpr double toDegrees(double radians) { return radians * 180 / std::numbers::pi; }

}  // namespace physics
