#include "shell/costumes/wolf_costumes.hpp"

#include "code/error.hpp"
#include "generated/sprite_indices.hpp"

namespace game {
namespace {

// The gameplay wolf: the plain wolf's animations of the gameplay flipbook, file frames 245 to 291,
// joined as 1 to 47. Every costume plays them; a costume shows on its still pictures. (The sprite
// draws every joined frame with the first segment's deck, so one list cannot mix these frames
// with the costume frames of the second gameplay flipbook.)
constexpr std::string_view kGameplayFlipbook = "resources/PQGameplayFlipbook.fla.lua";
constexpr int kGameplayFirst = 245, kGameplayLast = 291;

struct NamedFileSpan {
  std::string_view name;
  int first, last;  // file frames
};
constexpr std::array<NamedFileSpan, 9> kGameplaySpans = {{
    {"cannonPant", 245, 250},
    {"cannonBlink", 251, 253},
    {"flame", 254, 259},
    {"steering", 260, 265},
    {"falling", 266, 271},
    {"dizzy", 272, 277},
    {"howlUp", 278, 281},
    {"howlDown", 282, 285},
    {"howlPant", 286, 291},
}};

FrameSpan joinedGameplay(int fileFirst, int fileLast) {
  return {fileFirst - kGameplayFirst + 1, fileLast - kGameplayFirst + 1};
}

// The map overlay: the whole hats flipbook as one segment, so joined frames are file frames.
// Costume k of the shop after "normal" (cateye 1 ... topHat 23) has the 37 frames from 37(k-1)+1 on:
// standing 9, licking 9, walking 5, hungry 11 and blinking 3, as long as the map wolf's own spans.
// The hats art has no fly-in or taunt frames: the fly-in plays the standing frames and the poses
// show standing frames. "normal" (whose overlay is hidden) answers with cateye's frames.
constexpr std::string_view kHatsFlipbook = "resources/PQWorldMapFlipbookHats.fla.lua";
constexpr int kHatsFramesPerCostume = 37;

struct OffsetSpan {
  std::string_view name;
  int first, length;  // from the costume's first frame (0-based offset)
};
constexpr std::array<OffsetSpan, 6> kOverlaySpans = {{
    {"standing", 0, 9},
    {"licking", 9, 9},
    {"walking", 18, 5},
    {"hungry", 23, 11},
    {"blinking", 34, 3},
    {"flyIn", 0, 9},
}};
constexpr int kFlyInOffset = 2;  // the falling pose, 2 frames before, is the first standing frame
constexpr int kTauntOffset = 0;

// Still pictures of the `gameplay` deck: five blocks of 24, one picture per costume in shop order.
struct PictureBlock {
  std::string_view name;
  unsigned first;
};
constexpr std::array<PictureBlock, 5> kPictureBlocks = {{
    {"annoyed", 233},
    {"flying", 257},
    {"rocket", 281},
    {"bigBomb", 305},
    {"smallBomb", 329},
}};
// The crash pictures are the plain wolf's for every costume.
constexpr std::array<PictureBlock, 4> kCrashPictures = {{
    {"crash1", SD_GAMEPLAY_WOLF_02},
    {"crash2", SD_GAMEPLAY_WOLF_03},
    {"crash3", SD_GAMEPLAY_WOLF_04},
    {"crash4", SD_GAMEPLAY_WOLF_05},
}};

WolfCostumes build() {
  WolfCostumes t;
  t.flipbookFrames = {{std::string(kGameplayFlipbook), kGameplayFirst, kGameplayLast}};
  const int hatCostumes = static_cast<int>(kCostumeIds.size()) - 1;
  t.overworldFrames = {{std::string(kHatsFlipbook), 1, hatCostumes * kHatsFramesPerCostume}};

  for (const auto& s : kGameplaySpans)
    if (s.name == "steering") t.steering = joinedGameplay(s.first, s.last);

  for (std::size_t i = 0; i < kCostumeIds.size(); ++i) {
    WolfCostumes::Costume c;
    for (const auto& s : kGameplaySpans)
      if (s.name != "steering") c.frames.emplace(std::string(s.name), joinedGameplay(s.first, s.last));

    for (const auto& b : kPictureBlocks) c.sprites.emplace(std::string(b.name), b.first + static_cast<unsigned>(i));
    for (const auto& b : kCrashPictures) c.sprites.emplace(std::string(b.name), b.first);

    const int hat = i == 0 ? 1 : static_cast<int>(i);
    const int base = kHatsFramesPerCostume * (hat - 1) + 1;
    for (const auto& s : kOverlaySpans)
      c.overworld.emplace(std::string(s.name), FrameSpan{base + s.first, base + s.first + s.length - 1});
    c.flyInFrame = base + kFlyInOffset;
    c.tauntFrame = base + kTauntOffset;

    t.costumes.emplace(std::string(kCostumeIds[i]), std::move(c));
  }
  return t;
}

template <class Map>
const typename Map::mapped_type& lookup(const Map& m, std::string_view costume, std::string_view name,
                                        const char* what) {
  auto it = m.find(name);
  if (it == m.end())
    raise("wolfCostumes: costume \"" + std::string(costume) + "\" has no " + what + " \"" + std::string(name) + "\"");
  return it->second;
}

}  // namespace

const WolfCostumes::Costume& WolfCostumes::costumeOf(std::string_view costume) const {
  auto it = costumes.find(costume);
  if (it == costumes.end()) it = costumes.find(std::string_view("normal"));
  return it->second;
}

FrameSpan WolfCostumes::getFrames(std::string_view costume, std::string_view name) const {
  return lookup(costumeOf(costume).frames, costume, name, "animation");
}

unsigned WolfCostumes::getSprite(std::string_view costume, std::string_view name) const {
  return lookup(costumeOf(costume).sprites, costume, name, "picture");
}

FrameSpan WolfCostumes::getOverworldFrames(std::string_view costume, std::string_view name) const {
  return lookup(costumeOf(costume).overworld, costume, name, "map animation");
}

const WolfCostumes& wolfCostumes() {
  static const WolfCostumes table = build();
  return table;
}

}  // namespace game
