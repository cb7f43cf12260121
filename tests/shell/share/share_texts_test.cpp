// Share texts: over many seeds of the game's generator, every text proposed is one of its set's
// sentences, written out here in full, and every sentence of the set comes up.
#include "shell/share/share_texts.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "code/util/random.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state_store.hpp"

namespace {

using namespace game;
using Texts = std::set<std::string>;

// Both services read the game state through the same closure over store, so a test changes state()
// and the next text sees it, with nothing to rebuild. ShareTexts is handed a raw pointer to the
// achievements; because share is declared last, it is destroyed before them.
struct ShareTest : ::testing::Test {
  GameStateStore store;
  std::unique_ptr<Achievements> achievements;
  std::unique_ptr<ShareTexts> share;

  ShareTest() {
    InitGamestate(store, false);
    // Looks the state up on each call and gives null while the store holds none. It captures the
    // fixture itself, so the fixture must stay where it was built.
    auto state = [this] { return store.gamestate ? &*store.gamestate : nullptr; };
    AchievementServices a;
    a.state = state;
    achievements = std::make_unique<Achievements>(a);
    share = std::make_unique<ShareTexts>(ShareServices{state, achievements.get(), "@PelloquinGame"});
  }
  // texts() leaves the shared generator at its last seed, 300; a fixed seed here keeps that from
  // carrying over into the next test.
  ~ShareTest() override { Random::instance().seed(0x5eed); }

  GameState& state() { return *store.gamestate; }

  // Every text the call gives over 300 seeds.
  static Texts texts(const std::function<std::string()>& compose) {
    // Repeated texts collapse in the set, so comparing it with the expected set checks both
    // directions: no foreign sentence appeared and none was missed. The seeds are fixed, so a run
    // gives the same result each time.
    Texts out;
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
      // Seeding before each call ties a text to its own seed, not to how many numbers earlier
      // calls drew.
      Random::instance().seed(seed);
      out.insert(compose());
    }
    return out;
  }
  Texts mainTexts(bool useName) {
    return texts([&] { return share->ComposeMainTweet(useName); });
  }
  Texts statusTexts(const StatusTweetLevel& r, bool useName = false) {
    return texts([&] { return share->ComposeStatusTweet(r, useName); });
  }
};

// g is what the sentence calls the game: the handle "@PelloquinGame" without useName, plain
// "Pelloquin" with it.
Texts firstVisit(const std::string& g) {
  return {"Getting into " + g + " and bringing home the bacon :-) Race me to the first mansion level!",
          "The places are set and the cannons are primed. It's time to pig out in " + g + "!",
          "Giving a howl for " + g + "! You should try it too ;)"};
}
Texts returning(const std::string& g) {
  return {"Playing " + g + " again! The levels, the power-ups, the aroma... I can't get enough!",
          "Once more getting into " + g + " and this time, it's personal. You and me, piggy. You and me.",
          "Going to feed my wolf in " + g + " again. This guy is hungry!"};
}
// suffix brings its own leading space, as in " on hard", and is empty for a level without a
// difficulty. Only the first two sentences carry it; rank and score appear in two each.
Texts normal(const std::string& g, const std::string& level, const std::string& suffix, const std::string& rank,
             const std::string& score) {
  return {"Playing " + g + " and just beat '" + level + "'" + suffix + "!",
          "In " + g + " completing '" + level + "'" + suffix + "!",
          "My " + rank + " just ate a bunch of pigs in " + g,
          "My " + rank + " consumed a feast of pork in " + g,
          "Finished '" + level + "' with " + score + " points in " + g,
          "Just got " + score + " points on '" + level + "' in " + g};
}

TEST_F(ShareTest, MainTextIsFirstVisitUntilAnyWorldShowsProgress) {
  EXPECT_EQ(mainTexts(false), firstVisit("@PelloquinGame"));
  EXPECT_EQ(mainTexts(true), firstVisit("Pelloquin"));

  // One completed level anywhere rounds its world up above 0.
  state().world("city")->node(3)->state = LEVEL_STATE_COMPLETED_EASY;
  // The same share object must now switch sets, which shows that the progress is worked out at
  // each call and not kept from the first.
  EXPECT_EQ(mainTexts(false), returning("@PelloquinGame"));
  EXPECT_EQ(mainTexts(true), returning("Pelloquin"));
}

TEST_F(ShareTest, NormalTextsWithAndWithoutDifficulty) {
  state().wolfLevel = 4;
  state().world("forest")->node(2)->highScore = 12345;
  // The score has a fraction and the texts must show 12345. With .4, rounding and cutting off give
  // the same number, so this case does not tell them apart.
  const StatusTweetLevel hard{"forest", 2, "hard", "Huff Stuff", 12345.4};
  EXPECT_EQ(statusTexts(hard), normal("@PelloquinGame", "Huff Stuff", " on hard", "Lone Wolf", "12345"));
  EXPECT_EQ(statusTexts(hard, true), normal("Pelloquin", "Huff Stuff", " on hard", "Lone Wolf", "12345"));

  const StatusTweetLevel tutorial{"forest", 1, std::nullopt, "First Shot", 800};
  const Texts t = statusTexts(tutorial);
  EXPECT_EQ(t, normal("@PelloquinGame", "First Shot", "", "Lone Wolf", "800"));
  // Already covered by the comparison above, but spelled out to show that an empty suffix leaves
  // no space before the exclamation mark.
  EXPECT_TRUE(t.count("Playing @PelloquinGame and just beat 'First Shot'!"));

  // An event the texts do not know gives normal texts; nothing sets an event here.
  state().event = "somethingElse";
  EXPECT_EQ(statusTexts(hard), normal("@PelloquinGame", "Huff Stuff", " on hard", "Lone Wolf", "12345"));
  // After 300 more calls the unknown event is still there: composing normal texts neither clears
  // nor replaces it.
  EXPECT_EQ(state().event, "somethingElse");
}

TEST_F(ShareTest, MansionWinMarksTheEventAndKeepsIt) {
  state().wolfLevel = 18;
  const StatusTweetLevel mansion{"cave", 12, std::nullopt, "Stick Mansion", 50000};
  const Texts expected = {"My Big Bad Wolf huffed and puffed and blew a house down in Pelloquin",
                          "Just blew through one of the mansion levels in Pelloquin"};
  // Only the first of the 300 calls starts without an event; the later ones already find "mansion"
  // and must still give the same two sentences.
  EXPECT_EQ(statusTexts(mansion, true), expected);
  EXPECT_EQ(state().event, "mansion");
  EXPECT_EQ(statusTexts(mansion, true), expected);

  // A node 6 of a world with no mansions is a normal level.
  state().event.reset();
  // A copy of cave under another name has the same nodes, so the world's name is what differs.
  // Node 6 of forest, by contrast, counts as a mansion in the next test.
  state().worlds["moon"] = state().worlds["cave"];
  // Six is the size of the normal set; mansion texts would give two.
  EXPECT_EQ(statusTexts({"moon", 6, std::nullopt, "Moon", 1}, true).size(), 6u);
  EXPECT_FALSE(state().event.has_value());
}

TEST_F(ShareTest, HighscoreAndRankupTextsComeFromTheWinsEvent) {
  state().wolfLevel = 5;
  state().world("forest")->node(6)->highScore = 67890;  // the best, recorded before the share
  const StatusTweetLevel win{"forest", 6, std::nullopt, "Straw Mansion", 67890};

  state().event = "highscore";  // also a mansion: the event set by the popup wins
  EXPECT_EQ(statusTexts(win), (Texts{"Got a new personal high score on 'Straw Mansion' in @PelloquinGame",
                                     "Sweet! Just beat my previous high score for a level in @PelloquinGame",
                                     "67890 points on 'Straw Mansion'! Improving my skills at @PelloquinGame"}));
  // Had the mansion case been taken, the event would now read "mansion".
  EXPECT_EQ(state().event, "highscore");

  // Same win and same state, only the event differs, so the change of texts comes from it alone.
  // Level 5 is named 'Prairie Wolf' here, where level 4 gave 'Lone Wolf'.
  state().event = "rankup";
  EXPECT_EQ(statusTexts(win), (Texts{"Just ranked my wolf up to level 5 in @PelloquinGame",
                                     "Shiny new rank: 'Prairie Wolf' in @PelloquinGame"}));
}

TEST_F(ShareTest, PlaceholdersInValuesAreNotFilledAgain) {
  share::texts::TemplateValues v;
  // The value looks like a placeholder itself. Replacing one name after another over the whole
  // text would turn it into "In L completing 'L'!"; a single pass leaves it as it stands. The
  // suffix is not set and fills in as nothing.
  v.game = "{level}";
  v.level = "L";
  EXPECT_EQ(share::texts::fill("In {game} completing '{level}'{suffix}!", v), "In {level} completing 'L'!");
}

}  // namespace
