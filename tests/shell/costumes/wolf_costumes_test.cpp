// The costume table: every costume of the wear shop answers every name its callers ask for, with
// spans inside the flipbooks its argument lists name (read from the generated flipbook files), and
// the map overlay's spans as long as the map wolf's own.
#include "shell/costumes/wolf_costumes.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "code/error.hpp"
#include "code/res/flash.hpp"
#include "engine/log.hpp"
#include "lua/runtime.hpp"

namespace {

using namespace game;

const std::vector<std::string> kShopCostumes = {"normal", "cateye",  "granny",     "ginger",   "redHood",  "bopeep",
                                                "bunny",  "ballCap", "football",   "hardHat",  "skull",    "knight",
                                                "afro",   "snorkel", "chronosaur", "fruithat", "space",    "pirate",
                                                "shades", "unicorn", "brunhilda",  "wig",      "princess", "topHat"};

const std::vector<std::string> kFrameNames = {"cannonPant", "cannonBlink", "flame",    "falling",
                                              "dizzy",      "howlUp",      "howlDown", "howlPant"};
const std::vector<std::string> kStillNames = {"annoyed", "bigBomb", "smallBomb", "flying", "rocket"};
const std::vector<std::string> kCrashNames = {"crash1", "crash2", "crash3", "crash4"};
// Each overlay span has as many frames as the map wolf's span it plays beside.
const std::map<std::string, int> kOverlayLengths = {{"walking", 5}, {"standing", 9}, {"licking", 9},
                                                    {"hungry", 11}, {"flyIn", 9},    {"blinking", 3}};
constexpr unsigned kGameplayDeckPictures = 352;

struct Timeline {
  int frames = 0;
  double fps = 0;
};

// The joined length of a segment list, checking its segments against the files they name.
Timeline timelineOf(const std::vector<FlipbookSegment>& segments) {
  lua::Runtime rt;
  Timeline t;
  EXPECT_FALSE(segments.empty());
  for (const auto& s : segments) {
    EXPECT_EQ(s.filename, segments.front().filename) << "one file per list";
    const auto data = flash::readFlipbook(rt, std::string(PELLOQUIN_SOURCE_DIR) + "/" + s.filename);
    if (t.fps == 0) t.fps = data.fps;
    EXPECT_EQ(data.fps, t.fps);
    const int first = s.startFrame.value_or(1);
    const int last = s.endFrame.value_or(static_cast<int>(data.frames.size()));
    EXPECT_LE(1, first);
    EXPECT_LE(first, last);
    EXPECT_LE(last, static_cast<int>(data.frames.size())) << s.filename;
    t.frames += last - first + 1;
  }
  return t;
}

void expectWithin(FrameSpan s, int frames, const std::string& what) {
  EXPECT_LE(1, s.first) << what;
  EXPECT_LE(s.first, s.last) << what;
  EXPECT_LE(s.last, frames) << what;
}

TEST(WolfCostumes, ListsNameOneFlipbookEachAtTheCallersRates) {
  const auto& t = wolfCostumes();
  EXPECT_EQ(timelineOf(t.flipbookFrames).fps, 12);
  EXPECT_EQ(timelineOf(t.overworldFrames).fps, 5);  // the world map's rate
}

TEST(WolfCostumes, EveryShopCostumeAnswersEveryName) {
  const auto& t = wolfCostumes();
  const int gameplayFrames = timelineOf(t.flipbookFrames).frames;
  const int overlayFrames = timelineOf(t.overworldFrames).frames;
  expectWithin(t.getSteeringFrames(), gameplayFrames, "steering");

  std::map<std::string, std::set<unsigned>> stills;  // per picture name, the costumes' pictures
  std::set<int> standingStarts;
  for (const auto& c : kShopCostumes) {
    SCOPED_TRACE(c);
    ASSERT_TRUE(t.has(c));
    for (const auto& name : kFrameNames) expectWithin(t.getFrames(c, name), gameplayFrames, name);
    for (const auto& name : kStillNames) {
      const unsigned i = t.getSprite(c, name);
      EXPECT_GE(i, 1u);
      EXPECT_LE(i, kGameplayDeckPictures);
      stills[name].insert(i);
    }
    for (const auto& name : kCrashNames) {
      EXPECT_GE(t.getSprite(c, name), 1u);
      EXPECT_LE(t.getSprite(c, name), kGameplayDeckPictures);
    }
    for (const auto& [name, length] : kOverlayLengths) {
      const FrameSpan s = t.getOverworldFrames(c, name);
      expectWithin(s, overlayFrames, name);
      EXPECT_EQ(s.length(), length) << name;
    }
    const int f = t.getFlyInFrame(c);
    EXPECT_GE(f - 2, 1);
    EXPECT_LE(f, overlayFrames);
    EXPECT_GE(t.getOverworldTaunt(c), 1);
    EXPECT_LE(t.getOverworldTaunt(c), overlayFrames);
    if (c != "normal") standingStarts.insert(t.getOverworldFrames(c, "standing").first);
  }
  // Each costume has still pictures of its own and a hat of its own on the map.
  for (const auto& [name, pictures] : stills) EXPECT_EQ(pictures.size(), kShopCostumes.size()) << name;
  EXPECT_EQ(standingStarts.size(), kShopCostumes.size() - 1);
}

TEST(WolfCostumes, UnknownCostumeIsThePlainWolfAndUnknownNamesAreErrors) {
  const auto& t = wolfCostumes();
  EXPECT_EQ(t.getFrames("notACostume", "cannonPant"), t.getFrames("normal", "cannonPant"));
  EXPECT_EQ(t.getSprite("notACostume", "annoyed"), t.getSprite("normal", "annoyed"));
  EXPECT_EQ(t.getFlyInFrame("notACostume"), t.getFlyInFrame("normal"));
  eng::LogCapture log;
  EXPECT_THROW(t.getFrames("normal", "moonwalk"), ScriptError);
  EXPECT_THROW(t.getSprite("cateye", "cannonPant"), ScriptError);
  EXPECT_THROW(t.getOverworldFrames("topHat", "flame"), ScriptError);
  EXPECT_TRUE(log.contains("wolfCostumes: costume \"normal\" has no animation \"moonwalk\""));
}

}  // namespace

namespace {

bool overlap(FrameSpan a, FrameSpan b) { return a.first <= b.last && b.first <= a.last; }

// Each costume shows its own art: no two costumes share a frame of the gameplay wolf, nor of the
// map overlay. The exceptions are the plain wolf's by design: the steering wings (one span for
// every costume) and the overlay of "normal", which the map hides (it answers with cateye's).
TEST(WolfCostumes, NoTwoCostumesShareTheirFrames) {
  const auto& t = wolfCostumes();
  for (std::size_t i = 0; i < kShopCostumes.size(); ++i) {
    for (std::size_t j = i + 1; j < kShopCostumes.size(); ++j) {
      const std::string& a = kShopCostumes[i];
      const std::string& b = kShopCostumes[j];
      for (const auto& x : kFrameNames)
        for (const auto& y : kFrameNames)
          EXPECT_FALSE(overlap(t.getFrames(a, x), t.getFrames(b, y))) << a << " " << x << " / " << b << " " << y;
      if (a == "normal") continue;
      for (const auto& [x, lx] : kOverlayLengths)
        for (const auto& [y, ly] : kOverlayLengths)
          EXPECT_FALSE(overlap(t.getOverworldFrames(a, x), t.getOverworldFrames(b, y)))
              << a << " " << x << " / " << b << " " << y;
    }
    // The steering span is nobody's costume frame.
    for (const auto& x : kFrameNames) EXPECT_FALSE(overlap(t.getSteeringFrames(), t.getFrames(kShopCostumes[i], x)));
  }
}

}  // namespace
