#pragma once
// The catalogue of the marker tiles that level maps paint: for every marker tileset, the tile id of
// each kind's marker, and for every kind the rig it spawns and the box it stands in (world units,
// one unit a map pixel). The marker is the top-left tile of the kind's picture; the rig stands with
// its box hanging right of and below the marker's corner. The art tool draws the marker tilesets
// from this table, the level generator places kinds by it and the content checker checks maps
// against it.
//
// Also the layouts of the drawn tilesets the generator paints with: the three terrain tilesets
// (16-pixel tiles, one layout) and the three mansion tilesets (64-pixel tiles, one layout).
#include <array>
#include <optional>
#include <string_view>

namespace game::tilekinds {

struct KindRow {
  std::string_view kind;
  std::string_view rig;  // empty: a kind without a rig (spawns nothing, with a warning)
  int width, height;
};

// Every kind, in the order of the tables it comes from.
inline constexpr std::array kKinds = {
    // cannons
    KindRow{"cannon-stand", "gameplay-cannon-stand", 256, 320},
    KindRow{"cannon-float", "gameplay-cannon-float", 192, 128},
    KindRow{"cannon-stand-forest", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-forest", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-stand-orchard", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-orchard", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-stand-cave", "gameplay-cannon-stand-cave", 256, 320},
    KindRow{"cannon-float-cave", "gameplay-cannon-float-cave", 192, 128},
    KindRow{"cannon-stand-sewer", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-sewer", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-stand-city", "gameplay-cannon-stand-city", 256, 320},
    KindRow{"cannon-float-city", "gameplay-cannon-float-city", 192, 128},
    KindRow{"cannon-stand-alpine", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-alpine", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-stand-moon", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-moon", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-stand-beach", "gameplay-cannon-stand-forest", 192, 320},
    KindRow{"cannon-float-beach", "gameplay-cannon-float-forest", 192, 128},
    KindRow{"cannon-float-left", "gameplay-cannon-float-left", 192, 128},
    KindRow{"movingcannon", "physics-movingcannon", 256, 192},
    // blocks
    KindRow{"brick", "physics-brick", 64, 64},
    KindRow{"cinderblock", "physics-cinderblock", 64, 112},
    KindRow{"hay", "physics-hay", 64, 96},
    KindRow{"hay2", "physics-hay2", 96, 64},
    KindRow{"straw-small", "physics-straw-small", 64, 64},
    KindRow{"straw-med", "physics-straw-med", 128, 64},
    KindRow{"straw-big", "physics-straw-big", 128, 128},
    KindRow{"straw-huge", "physics-straw-huge", 208, 136},
    KindRow{"horizontal-short-plank", "physics-plank-horizontal-short", 192, 33},
    KindRow{"horizontal-long-plank", "physics-plank-horizontal-long", 384, 33},
    KindRow{"vertical-short-plank", "physics-plank-vertical-short", 33, 192},
    KindRow{"vertical-long-plank", "physics-plank-vertical-long", 33, 384},
    KindRow{"horizontal-short-beam", "physics-beam-horizontal-short", 192, 32},
    KindRow{"horizontal-long-beam", "physics-beam-horizontal-long", 384, 32},
    KindRow{"vertical-short-beam", "physics-beam-vertical-short", 32, 192},
    KindRow{"vertical-long-beam", "physics-beam-vertical-long", 32, 384},
    KindRow{"solidblock", "physics-solidblock", 64, 64},
    KindRow{"solidblock-city", "physics-solidblock-city", 64, 64},
    KindRow{"solidblock-metal", "physics-solidblock-metal", 64, 64},
    KindRow{"solidbar", "physics-solidbar", 256, 32},
    KindRow{"bigbrick", "physics-bigbrick", 128, 128},
    KindRow{"brick-big", "physics-brick-big", 128, 128},
    KindRow{"ice-big", "physics-ice-big", 128, 128},
    KindRow{"ice-small", "physics-ice-small", 64, 64},
    KindRow{"ice-sheet-horiz-short", "physics-ice-sheet-horiz-short", 192, 32},
    KindRow{"ice-sheet-horiz-long", "physics-ice-sheet-horiz-long", 384, 32},
    KindRow{"ice-sheet-vert-short", "physics-ice-sheet-vert-short", 32, 192},
    KindRow{"ice-sheet-vert-long", "physics-ice-sheet-vert-long", 32, 384},
    KindRow{"crate-small", "physics-crate-small", 64, 64},
    KindRow{"crate-grate", "physics-crate-grate", 64, 64},
    KindRow{"crate-frail", "physics-crate-frail", 64, 64},
    KindRow{"crate-big", "physics-crate-big", 128, 128},
    KindRow{"triangle-wood-iso", "physics-triangle-wood-iso", 192, 166},
    KindRow{"triangle-wood-right", "physics-triangle-wood-right", 192, 192},
    KindRow{"triangle-wood-right-hflip", "physics-triangle-wood-right-hflip", 192, 192},
    KindRow{"triangle-wood-right-vflip", "", 192, 192},
    KindRow{"triangle-wood-right-bflip", "", 192, 192},
    KindRow{"triangle-metal-iso", "physics-triangle-metal-iso", 168, 168},
    KindRow{"triangle-metal-right", "physics-triangle-metal-right", 192, 192},
    KindRow{"triangle-metal-right-hflip", "physics-triangle-metal-right-hflip", 192, 192},
    KindRow{"triangle-metal-right-vflip", "physics-triangle-metal-right-vflip", 192, 192},
    KindRow{"triangle-metal-right-bflip", "physics-triangle-metal-right-bflip", 192, 192},
    KindRow{"triangle-rubber-iso", "physics-triangle-rubber-iso", 168, 168},
    KindRow{"triangle-rubber-right", "physics-triangle-rubber-right", 192, 192},
    KindRow{"triangle-rubber-right-hflip", "physics-triangle-rubber-right-hflip", 192, 192},
    KindRow{"triangle-rubber-right-vflip", "physics-triangle-rubber-right-vflip", 192, 192},
    KindRow{"triangle-rubber-right-bflip", "physics-triangle-rubber-right-bflip", 192, 192},
    KindRow{"girder-horizontal-short", "physics-girder-horizontal-short", 192, 32},
    KindRow{"girder-horizontal-long", "physics-girder-horizontal-long", 384, 32},
    KindRow{"girder-vertical-short", "physics-girder-vertical-short", 32, 192},
    KindRow{"girder-vertical-long", "physics-girder-vertical-long", 32, 384},
    KindRow{"rgirder-hlong-rside", "physics-rgirder-hlong-rside", 384, 32},
    KindRow{"rgirder-hlong-mside", "physics-rgirder-hlong-mside", 384, 16},
    KindRow{"rgirder-hshortdn-rside", "physics-rgirder-hshortdn-rside", 384, 32},
    KindRow{"collision-block", "physics-collision-block", 64, 64},
    KindRow{"collision-slope1", "physics-collision-slope1", 64, 64},
    KindRow{"collision-slope2", "physics-collision-slope2", 64, 64},
    KindRow{"collision-slope3", "physics-collision-slope3", 64, 64},
    KindRow{"collision-slope4", "physics-collision-slope4", 64, 64},
    KindRow{"collision-stair1", "physics-collision-stair1", 64, 64},
    KindRow{"collision-stair2", "physics-collision-stair2", 64, 64},
    // enemies
    KindRow{"pig", "physics-pig", 64, 64},
    KindRow{"pig-armor", "physics-pig-armor", 72, 88},
    KindRow{"pig-shield", "physics-pig-shield", 64, 84},
    KindRow{"boar", "physics-boar", 112, 112},
    // mechanisms and hazards
    KindRow{"movingplatform", "physics-movingplatform", 192, 32},
    KindRow{"movingplatform1", "physics-movingplatform1", 192, 32},
    KindRow{"movingplatform2", "physics-movingplatform2", 192, 32},
    KindRow{"propeller", "physics-propeller", 576, 64},
    KindRow{"propeller-steel", "physics-propeller2", 576, 64},
    KindRow{"trampoline", "physics-trampoline", 320, 80},
    KindRow{"anvil", "physics-anvil", 195, 91},
    KindRow{"ball-iron", "physics-ball-iron", 128, 128},
    KindRow{"ball-rubber", "physics-ball-rubber", 64, 64},
    KindRow{"barrel-tnt", "physics-barrel-tnt", 64, 64},
    // pickups
    KindRow{"gem-small", "gameplay-gem-small", 64, 64},
    KindRow{"gem-med", "gameplay-gem-med", 64, 64},
    KindRow{"gem-large", "gameplay-gem-large", 64, 64},
    KindRow{"gem-jumbo", "gameplay-gem-jumbo", 64, 64},
    KindRow{"treasure", "gameplay-treasure", 64, 64},
    KindRow{"secret", "gameplay-secret", 64, 64},
};

inline const KindRow* findKind(std::string_view kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

struct Marker {
  int id;
  std::string_view kind;
};

// `cannons` at 16-pixel tiles (small maps); tiles 4, 8, 24 and 1280 carry no kind there.
inline constexpr std::array kCannons16 = {
    Marker{0, "cannon-float-moon"},      Marker{12, "cannon-float"},         Marker{284, "cannon-stand"},
    Marker{300, "cannon-stand-moon"},    Marker{512, "cannon-float-sewer"},  Marker{1024, "cannon-float-orchard"},
    Marker{1536, "cannon-float-forest"}, Marker{1548, "cannon-stand-sewer"}, Marker{1560, "cannon-stand-forest"},
    Marker{1572, "cannon-stand-orchard"}, Marker{1584, "cannon-stand-alpine"}, Marker{2048, "cannon-float-alpine"},
    Marker{2560, "cannon-float-city"},   Marker{2832, "cannon-stand-city"},  Marker{2848, "cannon-stand-cave"},
    Marker{2864, "cannon-stand-beach"},  Marker{3072, "cannon-float-cave"},  Marker{3584, "cannon-float-beach"},
};

// `cannons` at 64-pixel tiles (mansion maps); the straw mansions' copy also has the marks of
// kStrawMansionCannons64.
inline constexpr std::array kCannons64 = {
    Marker{0, "cannon-float-moon"},     Marker{3, "cannon-float"},          Marker{23, "cannon-stand"},
    Marker{27, "cannon-stand-moon"},    Marker{32, "cannon-float-sewer"},   Marker{64, "cannon-float-orchard"},
    Marker{80, "cannon-float"},         Marker{96, "cannon-float-forest"},  Marker{99, "cannon-stand-sewer"},
    Marker{102, "cannon-stand-forest"}, Marker{105, "cannon-stand-orchard"}, Marker{108, "cannon-stand-alpine"},
    Marker{128, "cannon-float-alpine"}, Marker{160, "cannon-float-city"},   Marker{180, "cannon-stand-city"},
    Marker{184, "cannon-stand-cave"},   Marker{188, "cannon-stand-beach"},  Marker{192, "cannon-float-cave"},
    Marker{224, "cannon-float-beach"},
};
inline constexpr std::array kStrawMansionCannons64 = {
    Marker{1, "gem-small"}, Marker{2, "gem-med"}, Marker{6, "cannon-float-left"}};

// `objects` (16-pixel tiles, 32 a row).
inline constexpr std::array kObjects = {
    Marker{0, "brick"},          Marker{4, "cinderblock"},        Marker{8, "hay"},
    Marker{13, "horizontal-short-plank"}, Marker{26, "vertical-long-plank"}, Marker{28, "vertical-long-beam"},
    Marker{76, "pig"},           Marker{84, "pig-armor"},         Marker{112, "solidblock"},
    Marker{128, "vertical-short-plank"}, Marker{226, "horizontal-long-plank"}, Marker{292, "movingplatform"},
    Marker{401, "hay2"},         Marker{420, "movingplatform2"},  Marker{512, "gem-small"},
    Marker{528, "treasure"},     Marker{533, "gem-med"},          Marker{604, "vertical-short-beam"},
    Marker{656, "gem-jumbo"},    Marker{662, "pig-shield"},       Marker{790, "gem-large"},
    Marker{795, "boar"},         Marker{832, "horizontal-long-beam"}, Marker{850, "horizontal-short-beam"},
    Marker{928, "propeller"},
};

// `objects2` (16-pixel tiles, 64 a row) in its long form: the 33 marks of the short form and
// further kinds between them, in id order, ending with 3868.
inline constexpr std::array kObjects2 = {
    Marker{0, "triangle-wood-iso"},
    Marker{12, "triangle-metal-iso"},
    Marker{24, "girder-vertical-long"},
    Marker{26, "ball-iron"},
    Marker{34, "girder-vertical-short"},
    Marker{36, "ice-big"},
    Marker{44, "crate-small"},
    Marker{48, "crate-grate"},
    Marker{52, "treasure"},
    Marker{300, "crate-frail"},
    Marker{304, "straw-small"},
    Marker{308, "straw-med"},
    Marker{538, "brick-big"},
    Marker{548, "ice-small"},
    Marker{568, "straw-big"},
    Marker{704, "triangle-wood-right"},
    Marker{716, "triangle-metal-right"},
    Marker{802, "crate-big"},
    Marker{810, "anvil"},
    Marker{952, "secret"},
    Marker{1050, "ball-rubber"},
    Marker{1054, "barrel-tnt"},
    Marker{1306, "propeller-steel"},
    Marker{1472, "girder-horizontal-long"},
    Marker{1584, "straw-huge"},
    Marker{1600, "girder-horizontal-short"},
    Marker{1624, "ice-sheet-horiz-short"},
    Marker{1728, "triangle-wood-right-hflip"},
    Marker{1740, "triangle-metal-right-hflip"},
    Marker{1752, "ice-sheet-horiz-long"},
    Marker{1880, "ice-sheet-vert-long"},
    Marker{1882, "ice-sheet-vert-short"},
    Marker{1884, "rgirder-hlong-rside"},
    Marker{2012, "rgirder-hlong-mside"},
    Marker{2200, "solidbar"},
    Marker{2220, "trampoline"},
    Marker{2328, "solidblock-city"},
    Marker{2332, "solidblock-metal"},
    Marker{2336, "bigbrick"},
    Marker{2496, "triangle-wood-right-vflip"},
    Marker{2508, "triangle-metal-right-vflip"},
    Marker{2584, "triangle-rubber-iso"},
    Marker{2596, "triangle-rubber-right"},
    Marker{2608, "triangle-rubber-right-hflip"},
    Marker{3264, "triangle-wood-right-bflip"},
    Marker{3276, "triangle-metal-right-bflip"},
    Marker{3352, "triangle-rubber-right-bflip"},
    Marker{3380, "triangle-rubber-right-vflip"},
    Marker{3608, "collision-block"},
    Marker{3612, "collision-slope1"},
    Marker{3616, "collision-slope2"},
    Marker{3620, "collision-slope3"},
    Marker{3624, "collision-slope4"},
    Marker{3628, "collision-stair1"},
    Marker{3632, "collision-stair2"},
    Marker{3868, "rgirder-hshortdn-rside"},
};

// `straw-objects` (64-pixel tiles, 16 a row), from 0 to its last mark, 201.
inline constexpr std::array kStrawObjects = {
    Marker{0, "crate-grate"},
    Marker{1, "crate-small"},
    Marker{2, "ice-small"},
    Marker{3, "crate-frail"},
    Marker{4, "movingplatform"},
    Marker{7, "movingplatform2"},
    Marker{10, "barrel-tnt"},
    Marker{11, "treasure"},
    Marker{12, "gem-large"},
    Marker{13, "gem-jumbo"},
    Marker{14, "brick"},
    Marker{15, "straw-small"},
    Marker{16, "cinderblock"},
    Marker{17, "hay"},
    Marker{18, "hay2"},
    Marker{20, "straw-med"},
    Marker{22, "straw-big"},
    Marker{24, "straw-huge"},
    Marker{28, "bigbrick"},
    Marker{30, "ice-big"},
    Marker{48, "pig"},
    Marker{49, "pig-armor"},
    Marker{51, "pig-shield"},
    Marker{52, "boar"},
    Marker{54, "crate-big"},
    Marker{60, "anvil"},
    Marker{80, "horizontal-short-plank"},
    Marker{83, "horizontal-long-plank"},
    Marker{89, "horizontal-short-beam"},
    Marker{96, "horizontal-long-beam"},
    Marker{112, "vertical-short-plank"},
    Marker{113, "vertical-long-plank"},
    Marker{114, "vertical-short-beam"},
    Marker{115, "vertical-long-beam"},
    Marker{116, "triangle-wood-iso"},
    Marker{119, "triangle-metal-iso"},
    Marker{122, "triangle-rubber-iso"},
    Marker{164, "triangle-wood-right"},
    Marker{173, "triangle-metal-right"},
    Marker{201, "triangle-rubber-right"},
};

// The marker tilesets by name, with their image and tile size.
struct MarkerSet {
  std::string_view name, image;
  int tileSize, imageSize;
};
inline constexpr MarkerSet kCannonsSmall{"cannons", "resources/cannons.png", 16, 1024};
inline constexpr MarkerSet kCannonsBig{"cannons", "resources/cannons.png", 64, 1024};
inline constexpr MarkerSet kObjectsSet{"objects", "resources/objects.png", 16, 512};
inline constexpr MarkerSet kObjects2Set{"objects2", "resources/objects2.png", 16, 1024};
inline constexpr MarkerSet kStrawObjectsSet{"straw-objects", "resources/straw-objects.png", 64, 1024};

// Drawn terrain of small maps (16-pixel tiles on a 512 x 512 sheet, 32 a row): tile numbers from 0.
namespace terrain {
inline constexpr int kSurface = 0;        // 8 variants: 0..7, the top row of the ground
inline constexpr int kSurfaceLeft = 8;    // the ground's left end, top row
inline constexpr int kSurfaceRight = 9;   // its right end
inline constexpr int kFill = 32;          // 8 variants: the row under the surface
inline constexpr int kFillLeft = 40;
inline constexpr int kFillRight = 41;
inline constexpr int kDeep = 64;          // 8 variants: everything further down
inline constexpr int kDeepLeft = 72;
inline constexpr int kDeepRight = 73;
inline constexpr int kDecor = 96;         // 8 small things that stand on the surface (drawn above it)
inline constexpr int kPlatformLeft = 128;  // a floating ledge, one cell high
inline constexpr int kPlatform = 129;
inline constexpr int kPlatformRight = 130;
inline constexpr int kVariants = 8;
}  // namespace terrain

// Drawn mansion art (64-pixel tiles on a 1024 x 1024 sheet, 16 a row): tile numbers from 0.
namespace mansion {
inline constexpr int kWall = 0;          // 4 variants of the back wall
inline constexpr int kWindowTop = 16;    // a window two tiles wide and two high: 16 17 / 32 33
inline constexpr int kWindowBottom = 32;
inline constexpr int kPanel = 48;        // 4 variants of a panelled middle wall
inline constexpr int kFloor = 64;        // 4 variants of floor boards / a stone ledge
inline constexpr int kPillarTop = 80;
inline constexpr int kPillar = 96;
inline constexpr int kPillarBottom = 112;
inline constexpr int kTreeTop = 81;      // a tree: its crown 81 over 97, its trunk 113 below
inline constexpr int kTrunk = 113;
inline constexpr int kFrameTop = 128;    // 4 variants of the foreground frame along the top
inline constexpr int kFrameSide = 144;   // the frame's sides: 144 left, 145 right
inline constexpr int kRoof = 160;        // 4 variants
inline constexpr int kVariants = 4;
}  // namespace mansion

}  // namespace game::tilekinds
