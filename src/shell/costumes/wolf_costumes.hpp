#pragma once
// The costume table `wolfCostumes`: the art of the wolf in each costume of the wear shop, for the
// cannon, the flying wolf, the world select and the map wolf.
//
// Two flipbook argument lists serve every costume: `flipbookFrames` (the gameplay wolf) and
// `overworldFrames` (the map wolf's costume overlay); the lookups give spans and single frames in
// the joined numbering of those lists, and picture indices of the `gameplay` sprite deck.
// A costume id the table does not know is answered as "normal"; an animation or picture name it
// does not know is an error.
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "code/mixins/flash_anim.hpp"

namespace game {

// First and last frame of a span, for setAnimSpan (first not after last).
struct FrameSpan {
  int first = 0, last = 0;
  int length() const { return last - first + 1; }
  bool operator==(const FrameSpan&) const = default;
};

// Every costume of the wear shop, in its list order.
inline constexpr std::array<std::string_view, 24> kCostumeIds = {
    "normal",   "cateye",  "granny", "ginger",  "redHood",   "bopeep",  "bunny",      "ballCap",
    "football", "hardHat", "skull",  "knight",  "afro",      "snorkel", "chronosaur", "fruithat",
    "space",    "pirate",  "shades", "unicorn", "brunhilda", "wig",     "princess",   "topHat",
};

// The names the callers ask for.
inline constexpr std::array<std::string_view, 8> kGameplayAnimations = {
    "cannonPant", "cannonBlink", "flame", "falling", "dizzy", "howlUp", "howlDown", "howlPant"};
inline constexpr std::array<std::string_view, 9> kCostumePictures = {
    "annoyed", "crash1", "crash2", "crash3", "crash4", "bigBomb", "smallBomb", "flying", "rocket"};
inline constexpr std::array<std::string_view, 6> kOverworldAnimations = {"standing", "licking", "walking",
                                                                         "hungry",   "flyIn",   "blinking"};

class WolfCostumes {
 public:
  struct Costume {
    std::map<std::string, FrameSpan, std::less<>> frames;     // gameplay wolf spans
    std::map<std::string, unsigned, std::less<>> sprites;     // `gameplay` deck pictures
    std::map<std::string, FrameSpan, std::less<>> overworld;  // map overlay spans
    int flyInFrame = 0;                                       // landing pose; falling pose is 2 before
    int tauntFrame = 0;
  };

  // Argument lists for loadFlashFlipbookAnim (copy them: the load writes defaults into them).
  std::vector<FlipbookSegment> flipbookFrames;
  std::vector<FlipbookSegment> overworldFrames;

  FrameSpan getFrames(std::string_view costume, std::string_view name) const;
  FrameSpan getSteeringFrames() const { return steering; }
  unsigned getSprite(std::string_view costume, std::string_view name) const;
  FrameSpan getOverworldFrames(std::string_view costume, std::string_view name) const;
  int getFlyInFrame(std::string_view costume) const { return costumeOf(costume).flyInFrame; }
  int getOverworldTaunt(std::string_view costume) const { return costumeOf(costume).tauntFrame; }

  bool has(std::string_view costume) const { return costumes.find(costume) != costumes.end(); }

  FrameSpan steering;
  std::map<std::string, Costume, std::less<>> costumes;

 private:
  const Costume& costumeOf(std::string_view costume) const;
};

// The game's costume table, built on first use.
const WolfCostumes& wolfCostumes();

}  // namespace game
