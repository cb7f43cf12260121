#include "shell/costumes/wolf_costumes.hpp"

#include "code/error.hpp"
#include "generated/sprite_indices.hpp"

namespace game {
namespace {

// The gameplay wolf: every costume's own frames in the costume flipbook, the whole file as one
// segment (so joined frames are file frames; the sprite draws every joined frame with the first
// segment's deck, so one list serves every costume only when all of them are in one file).
// Frames 1 to 6 are the steering wings' flap, which is the plain wolf's for every costume; then
// costume k of the shop (normal 0 ... topHat 23) has the 26 frames from 26k + 7 on.
constexpr std::string_view kGameplayFlipbook = "resources/PQGameplayFlipbook2.fla.lua";
constexpr FrameSpan kSteering = {1, 6};
constexpr int kFirstCostumeFrame = 7, kGameplayFramesPerCostume = 26;

// A named span of a costume's frames.
struct OffsetSpan {
  std::string_view name;
  int first, length;  // from the costume's first frame (0-based offset)
};
constexpr std::array<OffsetSpan, 8> kGameplaySpans = {{
    {"cannonPant", 0, 4},
    {"cannonBlink", 4, 2},
    {"flame", 6, 4},
    {"falling", 10, 4},
    {"dizzy", 14, 4},
    {"howlUp", 18, 2},
    {"howlDown", 20, 2},
    {"howlPant", 22, 4},
}};

// The map overlay: the whole hats flipbook as one segment, so joined frames are file frames.
// Costume k of the shop after "normal" (cateye 1 ... topHat 23) has the 37 frames from 37(k-1)+1 on:
// standing 9, licking 9, walking 5, hungry 11 and blinking 3, as long as the map wolf's own spans.
// The hats art has no fly-in or taunt frames: the fly-in plays the standing frames and the poses
// show standing frames. "normal" (whose overlay is hidden) answers with cateye's frames.
constexpr std::string_view kHatsFlipbook = "resources/PQWorldMapFlipbookHats.fla.lua";
constexpr int kHatsFramesPerCostume = 37;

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
  const int costumes = static_cast<int>(kCostumeIds.size());
  t.flipbookFrames = {
      {std::string(kGameplayFlipbook), 1, kFirstCostumeFrame - 1 + costumes * kGameplayFramesPerCostume}};
  const int hatCostumes = costumes - 1;
  t.overworldFrames = {{std::string(kHatsFlipbook), 1, hatCostumes * kHatsFramesPerCostume}};
  t.steering = kSteering;

  for (std::size_t i = 0; i < kCostumeIds.size(); ++i) {
    WolfCostumes::Costume c;
    const int first = kFirstCostumeFrame + kGameplayFramesPerCostume * static_cast<int>(i);
    for (const auto& s : kGameplaySpans)
      c.frames.emplace(std::string(s.name), FrameSpan{first + s.first, first + s.first + s.length - 1});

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
