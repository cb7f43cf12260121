// The win ledger: a table of wins worked out by hand from the rules (multiplier, coin-score
// factor, bonuses, conversion, new best, experience count-up and rank-ups), then what applying a
// win writes into the game state.
#include "shell/results/win_ledger.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/game_state.hpp"

namespace {

using namespace game;
using namespace game::results;
using std::nullopt;

struct Row {
  const char* name;
  std::optional<std::string> difficulty;
  int wolfLevel;
  int raw;
  int itemsLeft;
  int shotsLeft;
  int shotsTotal;
  std::optional<double> oldBest;
  double overall;
  std::optional<double> boost;
  double balance;
  double playCoins;
  std::optional<std::string> eventBefore;
  // expected
  double finalScore;
  double conversionCoins;
  double balanceAfter;
  int wolfLevelAfter;
  int rankUps;
  bool newBest;
  std::optional<std::string> eventAfter;
};

const Row kRows[] = {
    // 10000 easy: 101 steps, a coin every second one. First win: XP 0 -> 10000 passes 5000.
    {"easy_first_win_ranks_up",
     "easy",
     1,
     10000,
     0,
     0,
     3,
     nullopt,
     0,
     nullopt,
     0,
     0,
     nullopt,
     10000,
     50,
     50 + 5,
     2,
     1,
     true,
     "rankup"},
    // The cliff: hard at level 1 pays at every step (4 / 2 = 2), 201 coins for 20000.
    // Below the best: no count-up, so XP of 40000 stays at level 1.
    {"hard_level1_cliff_below_best",
     "hard",
     1,
     10000,
     0,
     0,
     3,
     30000,
     20000,
     nullopt,
     100,
     0,
     nullopt,
     20000,
     201,
     301,
     1,
     0,
     false,
     nullopt},
    // Other side of the cliff: level 2 hard is 1.97, coin score 19700, 198 steps, 99 coins.
    {"hard_level2_every_second_step",
     "hard",
     2,
     10000,
     0,
     0,
     3,
     25000,
     6000,
     nullopt,
     0,
     0,
     nullopt,
     20000,
     99,
     99,
     2,
     0,
     false,
     nullopt},
    // Medium level 4: shown 12000 + 2 items (400) + 3 shots (750) = 13150, a new best over
    // 10000; coin score 8000 * 1.44 + 1150 = 12670, 127 steps, 63 coins; XP 32000 -> 45150
    // stays below 50000.
    {"medium_bonuses_new_best",
     "medium",
     4,
     8000,
     2,
     3,
     3,
     10000,
     32000,
     nullopt,
     20,
     4,
     nullopt,
     13150,
     63,
     20 + 4 + 63,
     4,
     0,
     true,
     "highscore"},
    // Boost owned at 0: +10000. Two shots left of one counts one (250). XP 0 -> 30250 passes
    // 5000, 15000 and 30000: three rank-ups, 5 + 10 + 15 coins. Coin score 20250, 203 steps.
    {"boost_three_rank_ups_shots_cut",
     "easy",
     1,
     20000,
     0,
     2,
     1,
     nullopt,
     0,
     0,
     10,
     7,
     nullopt,
     20250,
     101,
     10 + 7 + 101 + 30,
     4,
     3,
     true,
     "rankup"},
    // Level 1 with XP already past 30000 (wins below the best): a new best of 200 makes two
    // count-up steps, each catching up one threshold, so the wolf ends at level 3, not 4.
    {"catch_up_one_level_per_step",
     "easy",
     1,
     200,
     0,
     0,
     3,
     nullopt,
     40000,
     nullopt,
     0,
     0,
     "mansion",
     200,
     1,
     1 + 5 + 10,
     3,
     2,
     true,
     "rankup"},
    // No difficulty: multiplier and factor 1. Equal to the best is no new best; the event stays.
    {"no_difficulty_equal_best",
     nullopt,
     1,
     5000,
     0,
     0,
     3,
     5000,
     100,
     nullopt,
     0,
     0,
     "mansion",
     5000,
     25,
     25,
     1,
     0,
     false,
     "mansion"},
    // A coin score of 0 still makes one step: it pays on hard at level 1, not on easy.
    {"zero_score_hard_level1", "hard", 1, 0, 0, 0, 3, nullopt, 0, nullopt, 0, 0, nullopt, 0, 1, 1, 1, 0, true, nullopt},
    {"zero_score_easy", "easy", 1, 0, 0, 0, 3, nullopt, 0, nullopt, 0, 0, nullopt, 0, 0, 0, 1, 0, true, nullopt},
    // Levels above 10 use the row of 10 (hard 1.2): 12000, 121 steps, 60 coins. At the cap no
    // rank-up; a beaten best sets the event.
    {"cap_no_rank_up", "hard", 18, 10000, 0,  0, 3,    1000,       900000, nullopt, 0, 0,
     nullopt,          20000,  60, 60,    18, 0, true, "highscore"},
    // Medium level 5 (1.39): 10000 gives exactly 13900, 140 steps, 70 coins.
    {"medium_level5_whole_steps",
     "medium",
     5,
     10000,
     0,
     0,
     3,
     20000,
     110000,
     nullopt,
     0,
     0,
     nullopt,
     15000,
     70,
     70,
     5,
     0,
     false,
     nullopt},
    // Medium level 1: 15000, 151 steps, a coin every second step (4 / 1.5 = 2.67).
    {"medium_level1", "medium", 1,  10000, 0, 0, 3,     90000,  0, nullopt, 0, 0,
     nullopt,         15000,    75, 75,    1, 0, false, nullopt},
};

class WinLedgerTable : public ::testing::TestWithParam<Row> {};

TEST_P(WinLedgerTable, MatchesTheRules) {
  const Row& r = GetParam();
  LevelResult result;
  result.difficulty = r.difficulty;
  result.score = r.raw;
  result.queueLeft = r.itemsLeft;
  result.shotsLeft = r.shotsLeft;
  result.shotsTotal = r.shotsTotal;
  result.highscore = r.oldBest;
  result.coins = r.playCoins;
  LedgerState before;
  before.wolfLevel = r.wolfLevel;
  before.overall = r.overall;
  before.xpboost = r.boost;
  before.balance = r.balance;
  before.event = r.eventBefore;
  before.hasNickname = true;

  const WinLedger w = computeWin(result, before);
  EXPECT_DOUBLE_EQ(w.finalScore, r.finalScore);
  EXPECT_DOUBLE_EQ(w.conversionCoins, r.conversionCoins);
  EXPECT_DOUBLE_EQ(w.balance, r.balanceAfter);
  EXPECT_EQ(w.wolfLevel, r.wolfLevelAfter);
  EXPECT_EQ(static_cast<int>(w.rankUps.size()), r.rankUps);
  EXPECT_EQ(w.newBest, r.newBest);
  EXPECT_EQ(w.event, r.eventAfter);
  // The overall total grows by the final score at every win, best or not.
  EXPECT_DOUBLE_EQ(w.overall, r.overall + r.finalScore);
  if (r.boost)
    EXPECT_DOUBLE_EQ(*w.xpboost, *r.boost + (r.newBest ? 10000 : 0));
  else
    EXPECT_FALSE(w.xpboost);
  // Experience counts up only on a new best.
  EXPECT_DOUBLE_EQ(w.xpEnd, r.newBest ? w.overall + w.xpboost.value_or(0) : w.xpStart);
}

INSTANTIATE_TEST_SUITE_P(Wins, WinLedgerTable, ::testing::ValuesIn(kRows),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(WinLedger, RankUpsRecordTheirStepsAndRewards) {
  LevelResult result;
  result.difficulty = "easy";
  result.score = 20000;
  LedgerState before;
  before.xpboost = 0;
  const WinLedger w = computeWin(result, before);
  // XP counts 0 -> 30000 in steps of 100: thresholds 5000, 15000, 30000 at steps 50, 150, 300.
  ASSERT_EQ(w.rankUps.size(), 3u);
  EXPECT_EQ(w.rankUps[0].from, 1);
  EXPECT_EQ(w.rankUps[0].xpStep, 50);
  EXPECT_DOUBLE_EQ(w.rankUps[0].coins, 5);
  EXPECT_EQ(w.rankUps[1].xpStep, 150);
  EXPECT_DOUBLE_EQ(w.rankUps[1].coins, 10);
  EXPECT_EQ(w.rankUps[2].from, 3);
  EXPECT_EQ(w.rankUps[2].xpStep, 300);
  EXPECT_EQ(w.xpSteps, 300);
  EXPECT_FALSE(w.offerReview);
}

TEST(WinLedger, ReviewOfferedOnReachingLevelFive) {
  LevelResult result;
  result.difficulty = "easy";
  result.score = 2000;
  LedgerState before;
  before.wolfLevel = 4;
  before.overall = 49000;
  EXPECT_TRUE(computeWin(result, before).offerReview);
  before.overall = 40000;
  EXPECT_FALSE(computeWin(result, before).offerReview);
}

TEST(WinLedger, ConversionPaysEveryStepOnlyAtFactorTwo) {
  for (int step = 1; step <= 6; ++step) {
    EXPECT_TRUE(conversionPays(step, 200)) << step;
    EXPECT_EQ(conversionPays(step, 197), step % 2 == 0) << step;
    EXPECT_EQ(conversionPays(step, 100), step % 2 == 0) << step;
  }
  EXPECT_EQ(coinFactorHundredths(1, "hard"), 200);
  EXPECT_EQ(coinFactorHundredths(2, "hard"), 197);
  EXPECT_EQ(coinFactorHundredths(14, "medium"), 110);
  EXPECT_EQ(coinFactorHundredths(3, nullopt), 100);
}

TEST(WinLedger, XpBarFraction) {
  EXPECT_DOUBLE_EQ(xpBarFraction(2500, 1), 0.5);
  EXPECT_DOUBLE_EQ(xpBarFraction(10000, 2), 0.5);  // 5000 .. 15000
  EXPECT_DOUBLE_EQ(xpBarFraction(40000, 1), 8);    // past the threshold: no upper limit
  EXPECT_DOUBLE_EQ(xpBarFraction(900000, 18), 1);  // the cap is full
}

TEST(WinLedger, NicknameCountdown) {
  struct Case {
    std::optional<double> before;
    bool hasName, hasId;
    double after;
    bool ask;
  };
  const Case cases[] = {
      {nullopt, false, false, -1, true},  // the very first win of a new state asks
      {5, false, false, 4, false},        // refused: counts down
      {1, false, false, 0, true},         // the fifth win after a refusal asks again
      {nullopt, true, false, -1, false},  // a stored nickname is not asked again
      {nullopt, false, true, -1, false},  // nor with a cloud id
  };
  for (const Case& c : cases) {
    LedgerState before;
    before.levelsToAskForName = c.before;
    before.hasNickname = c.hasName;
    before.hasCloudId = c.hasId;
    const WinLedger w = computeWin(LevelResult{}, before);
    EXPECT_DOUBLE_EQ(w.levelsToAskForName, c.after);
    EXPECT_EQ(w.askForNickname, c.ask);
  }
}

TEST(WinLedger, ApplyWritesTheWinIntoTheState) {
  GameState state;
  state.coins = 12;
  state.wolfLevel = 1;
  state.xpboost = 0;
  state.currentPlayerName = "Hazel";
  state.worlds["forest"].nodes.resize(5);
  state.worlds["forest"].nodes[2].highScore = 100;

  LevelResult result;
  result.difficulty = "easy";
  result.score = 10000;
  result.coins = 3;
  result.highscore = 100;
  result.overworldName = "forest";
  result.nodeId = 3;
  const WinLedger w = computeWin(result, ledgerStateOf(state));
  applyWin(state, result, w);

  EXPECT_DOUBLE_EQ(state.coins, 12 + 3 + 50 + 5 + 10);  // XP 0 -> 20000 passes 5000 and 15000
  EXPECT_EQ(state.wolfLevel, 3);
  EXPECT_DOUBLE_EQ(state.totalScore.overall, 10000);
  EXPECT_EQ(state.xpboost, 10000);
  EXPECT_EQ(state.event, "rankup");
  EXPECT_EQ(state.levelsToAskForName, -1);
  EXPECT_EQ(state.worlds["forest"].nodes[2].highScore, 10000);

  // A second, lower win keeps the best and adds to the overall total only.
  result.score = 500;
  result.coins = 0;
  result.highscore = 10000;
  state.event.reset();
  applyWin(state, result, computeWin(result, ledgerStateOf(state)));
  EXPECT_EQ(state.worlds["forest"].nodes[2].highScore, 10000);
  EXPECT_DOUBLE_EQ(state.totalScore.overall, 10500);
  EXPECT_EQ(state.wolfLevel, 3);
  EXPECT_FALSE(state.event);
  EXPECT_EQ(state.xpboost, 10000);
}

TEST(WinLedger, UnknownNodeWritesNoBest) {
  GameState state;
  LevelResult result;
  result.score = 100;
  result.overworldName = "nowhere";
  result.nodeId = 7;
  applyWin(state, result, computeWin(result, ledgerStateOf(state)));
  EXPECT_DOUBLE_EQ(state.totalScore.overall, 100);
  EXPECT_TRUE(state.worlds.empty());
}

}  // namespace
