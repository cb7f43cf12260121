#pragma once
// The static blocks: beams, girders, the bouncing rgirders, metal and rubber triangles, and the
// solid blocks and bar, one row each. They never crack and never score. Beams are the only dynamic
// bodies (they topple, and a flaming wolf burns through them); girders, rgirders and triangles are
// static; the solid blocks and the bar are pictures without a body. Turned rows name their base
// row and the turn; the city and metal solid blocks are the plain solid block with a picture.
#include <array>
#include <optional>
#include <string_view>

#include "generated/sprite_indices.hpp"
#include "rigs/physics/block_rows.hpp"
#include "rigs/physics/block_rules.hpp"

namespace game {

enum class StaticFamily { Beam, Girder, RGirder, Triangle, Solid };

struct StaticBlockDef {
  std::string_view name;
  StaticFamily family = StaticFamily::Girder;
  // A turned row: the row it turns, and the turn in degrees counter-clockwise. A solid block's
  // base is the plain solid block, which it gives a picture (turn 0).
  std::string_view base;
  double turn = 0;

  std::string_view deck = "gameplay2";
  int picture = 0;       // 0: draws nothing
  int pictureCount = 1;  // solid blocks: `picture` or one of the next, drawn once when built
  int priority = 0;      // solid blocks' draw priority

  bool dynamic = false;
  bool startsAwake = true;
  // A centred rectangle, or a triangle's outline (three points, body coordinates, y up).
  double width = 0, height = 0;
  std::optional<std::array<double, 6>> triangle;
  double friction = 1, restitution = 0;

  // Beams, the long girder and rgirders: played on a wolf contact with a normal impulse over 0.5.
  std::string_view knockSound;
  // Triangles: played at every post-solve wolf contact, and when the cheat anvil removes them.
  std::string_view landSound;
  bool hasHandler = true;  // the short girder has no contact handler

  bool bodyless() const { return family == StaticFamily::Solid; }
};

namespace static_rows {
inline constexpr std::string_view kHollow1 = "Wolf_Impact_Wood_Hollow_1.L.wav";
inline constexpr std::string_view kHollow2 = "Wolf_Impact_Wood_Hollow_2.L.wav";
inline constexpr std::string_view kLand = "Wolf_Land_Ground_3.L.wav";
inline constexpr std::array<double, 6> kIsoOutline = {0, 84, -84, -84, 84, -84};     // apex up
inline constexpr std::array<double, 6> kRightOutline = {96, 96, -96, -96, 96, -96};  // right angle lower right

constexpr StaticBlockDef beam(std::string_view name, int picture, double height, bool awake) {
  StaticBlockDef d;
  d.name = name;
  d.family = StaticFamily::Beam;
  d.deck = "gameplay";
  d.picture = picture;
  d.dynamic = true;
  d.startsAwake = awake;
  d.width = 32, d.height = height;
  d.friction = 0.1, d.restitution = 0.2;
  d.knockSound = kHollow1;
  return d;
}
constexpr StaticBlockDef girder(std::string_view name, int picture, double width, std::string_view sound) {
  StaticBlockDef d;
  d.name = name;
  d.family = StaticFamily::Girder;
  d.picture = picture;
  d.width = width, d.height = 32;
  d.knockSound = sound;
  d.hasHandler = !sound.empty();
  return d;
}
constexpr StaticBlockDef rgirder(std::string_view name, int picture, double height, double restitution) {
  StaticBlockDef d;
  d.name = name;
  d.family = StaticFamily::RGirder;
  d.picture = picture;
  d.width = 384, d.height = height;
  d.restitution = restitution;
  d.knockSound = kHollow1;
  return d;
}
constexpr StaticBlockDef triangle(std::string_view name, int picture, bool iso, double restitution) {
  StaticBlockDef d;
  d.name = name;
  d.family = StaticFamily::Triangle;
  d.picture = picture;
  d.startsAwake = false;
  d.triangle = iso ? kIsoOutline : kRightOutline;
  d.width = d.height = iso ? 168 : 192;
  d.friction = 0.1, d.restitution = restitution;
  d.landSound = kLand;
  return d;
}
constexpr StaticBlockDef solid(std::string_view name, std::string_view base, int picture, int count, int priority,
                               double width = 64, double height = 64) {
  StaticBlockDef d;
  d.name = name;
  d.family = StaticFamily::Solid;
  d.base = base;
  d.deck = "gameplay";
  d.picture = picture;
  d.pictureCount = count;
  d.priority = priority;
  d.width = width, d.height = height;  // the picture's size: the catalogue's box
  return d;
}
}  // namespace static_rows

inline constexpr auto kStaticBlocks = std::to_array<StaticBlockDef>({
    static_rows::beam("physics-beam-vertical-long", SD_GAMEPLAY_BEAM_LONG, 384, true),
    static_rows::beam("physics-beam-vertical-short", SD_GAMEPLAY_BEAM_SHORT, 192, false),
    turnedRow<StaticBlockDef>("physics-beam-horizontal-long", "physics-beam-vertical-long", 90),
    turnedRow<StaticBlockDef>("physics-beam-horizontal-short", "physics-beam-vertical-short", 90),
    static_rows::girder("physics-girder-horizontal-long", SD_GAMEPLAY2_LONG_GIRDER, 384, static_rows::kHollow2),
    static_rows::girder("physics-girder-horizontal-short", SD_GAMEPLAY2_SHORT_GIRDER, 192, {}),
    turnedRow<StaticBlockDef>("physics-girder-vertical-long", "physics-girder-horizontal-long", 90),
    turnedRow<StaticBlockDef>("physics-girder-vertical-short", "physics-girder-horizontal-short", 90),
    // The eight rgirder bodies (the two up rigs that the turned rows name, hlongup-rside and
    // hshortup-mside, are ours, in the form of the other up rigs). The short ones carry the short
    // pictures on a body as long as the long ones'.
    static_rows::rgirder("physics-rgirder-hlong-mside", SD_GAMEPLAY2_RGIRDER_LONG_MSIDE, 16, 0),
    static_rows::rgirder("physics-rgirder-hlong-rside", SD_GAMEPLAY2_RGIRDER_LONG_RSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hlongup-mside", SD_GAMEPLAY2_RGIRDER_LONG_MSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hlongup-rside", SD_GAMEPLAY2_RGIRDER_LONG_RSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hshort-mside", SD_GAMEPLAY2_RGIRDER_SHORT_MSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hshort-rside", SD_GAMEPLAY2_RGIRDER_SHORT_RSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hshortup-mside", SD_GAMEPLAY2_RGIRDER_SHORT_MSIDE, 32, 0.9),
    static_rows::rgirder("physics-rgirder-hshortup-rside", SD_GAMEPLAY2_RGIRDER_SHORT_RSIDE, 32, 0.9),
    turnedRow<StaticBlockDef>("physics-rgirder-hlongdn-mside", "physics-rgirder-hlongup-mside", 180),
    turnedRow<StaticBlockDef>("physics-rgirder-hlongdn-rside", "physics-rgirder-hlongup-rside", 180),
    turnedRow<StaticBlockDef>("physics-rgirder-hshortdn-mside", "physics-rgirder-hshortup-mside", 180),
    turnedRow<StaticBlockDef>("physics-rgirder-hshortdn-rside", "physics-rgirder-hshortup-rside", 180),
    turnedRow<StaticBlockDef>("physics-rgirder-vlong-mside", "physics-rgirder-hlong-mside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vlong-rside", "physics-rgirder-hlong-rside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vlongl-mside", "physics-rgirder-hlongup-mside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vlongl-rside", "physics-rgirder-hlongup-rside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vlongr-mside", "physics-rgirder-hlongup-mside", -90),
    turnedRow<StaticBlockDef>("physics-rgirder-vlongr-rside", "physics-rgirder-hlongup-rside", -90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshort-mside", "physics-rgirder-hshort-mside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshort-rside", "physics-rgirder-hshort-rside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshortl-mside", "physics-rgirder-hshortup-mside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshortl-rside", "physics-rgirder-hshortup-rside", 90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshortr-mside", "physics-rgirder-hshortup-mside", -90),
    turnedRow<StaticBlockDef>("physics-rgirder-vshortr-rside", "physics-rgirder-hshortup-rside", -90),
    static_rows::triangle("physics-triangle-metal-iso", SD_GAMEPLAY2_TRIANGLE_METAL_ISO, true, 0.2),
    static_rows::triangle("physics-triangle-metal-right", SD_GAMEPLAY2_TRIANGLE_METAL_RIGHT, false, 0.2),
    static_rows::triangle("physics-triangle-rubber-iso", SD_GAMEPLAY2_TRIANGLE_RUBBER_ISO, true, 2),
    static_rows::triangle("physics-triangle-rubber-right", SD_GAMEPLAY2_TRIANGLE_RUBBER_RIGHT, false, 2),
    turnedRow<StaticBlockDef>("physics-triangle-metal-right-bflip", "physics-triangle-metal-right", 180),
    turnedRow<StaticBlockDef>("physics-triangle-metal-right-hflip", "physics-triangle-metal-right", -90),
    turnedRow<StaticBlockDef>("physics-triangle-metal-right-vflip", "physics-triangle-metal-right", -270),
    turnedRow<StaticBlockDef>("physics-triangle-rubber-right-bflip", "physics-triangle-rubber-right", 180),
    turnedRow<StaticBlockDef>("physics-triangle-rubber-right-hflip", "physics-triangle-rubber-right", -90),
    turnedRow<StaticBlockDef>("physics-triangle-rubber-right-vflip", "physics-triangle-rubber-right", -270),
    static_rows::solid("physics-solidblock", {}, 0, 1, 0),
    static_rows::solid("physics-solidblock-city", "physics-solidblock", SD_GAMEPLAY_SOLID_CITYBLOCK, 2, 0),
    static_rows::solid("physics-solidblock-metal", "physics-solidblock", SD_GAMEPLAY_SOLID_METALBLOCK, 3, 0),
    static_rows::solid("physics-solidbar", {}, SD_GAMEPLAY_SOLID_CITYBAR, 1, 25, 192, 32),
});

const StaticBlockDef* findStaticBlock(std::string_view name);
// The row a turned row turns (itself for a body row); a solid block's own row.
const StaticBlockDef& staticBase(const StaticBlockDef& def);
// The size of the finished object's box: the base's body, turned (a quarter turn swaps the sides).
struct BoxSize {
  double width, height;
};
BoxSize staticBox(const StaticBlockDef& def);

// What a hit does to a static block: beams burn under a flaming wolf (without score) and knock
// under a hard wolf contact, girders knock, triangles ring at every wolf landing; the cheat anvil's
// onKill removes every body row (triangles ring first). Explosions and iron balls do nothing.
BlockOutcome staticRule(const StaticBlockDef& def, bool destroyed, const Hit& hit);

}  // namespace game
