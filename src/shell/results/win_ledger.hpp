#pragma once
// The arithmetic of a won level: what the win popup's breakdown counts up on screen and what it
// writes into the game state. Pure: `computeWin` reads plain inputs and returns a plain record;
// `applyWin` writes that record into the game state. The popup animates the same numbers with the
// step helpers below, so screen and save never disagree.
#include <optional>
#include <string>
#include <vector>

namespace game {
struct GameState;
}

namespace game::results {

// The record the gameplay scene builds at a win.
struct LevelResult {
  std::optional<std::string> difficulty;  // "easy", "medium", "hard"; none for tutorial and mansions
  double coins = 0;                       // play coins not yet in the balance
  int score = 0;                          // the level's raw score
  std::optional<double> highscore;        // the node's best before this win
  int shotsTotal = 0;
  int shotsLeft = 0;
  int queueLeft = 0;  // power-up items still waiting in the queue
  std::string overworldName;
  int nodeId = 0;
  std::string levelName;
};

// The part of the game state a win reads.
struct LedgerState {
  double balance = 0;
  int wolfLevel = 1;
  double overall = 0;
  std::optional<double> xpboost;  // absent: the boost is not owned
  std::optional<std::string> event;
  std::optional<double> levelsToAskForName;
  bool hasNickname = false;  // `currentPlayerName` is stored (an empty one counts)
  bool hasCloudId = false;   // `currentPlayerUniqueID` is set (any value)
};

LedgerState ledgerStateOf(const GameState& state);

inline constexpr int kItemBonus = 200;                  // points per item left in the queue
inline constexpr int kShotBonus = 250;                  // points per shot left
inline constexpr int kConversionStep = 100;             // points of coin score per conversion step
inline constexpr int kXpStep = 100;                     // experience per count-up step
inline constexpr double kXpBoostBonus = 10000;          // added to an owned boost at every new best
inline constexpr int kRankUpCoinsPerLevel = 5;          // times the level being left
inline constexpr double kNicknameRefusedCountdown = 5;  // wins until the prompt returns

inline constexpr const char* kEventHighscore = "highscore";
inline constexpr const char* kEventRankup = "rankup";

// Multiplier of the shown score: easy 1, medium 1.5, hard 2; 1 without (or with an unknown)
// difficulty.
double scoreMultiplier(const std::optional<std::string>& difficulty);
// Coin-score factor in hundredths, by wolf level (above 10 as 10) and difficulty; 100 without one.
int coinFactorHundredths(int wolfLevel, const std::optional<std::string>& difficulty);
inline double coinFactor(int wolfLevel, const std::optional<std::string>& difficulty) {
  return coinFactorHundredths(wolfLevel, difficulty) / 100.0;
}
// The experience at which `wolfLevel` ends; none at the cap.
std::optional<double> xpThreshold(int wolfLevel);
// The experience bar's fill for `xp` at `wolfLevel`: 1 at the cap, else the share of the level's
// span reached, without an upper limit.
double xpBarFraction(double xp, int wolfLevel);
// Whether reaching `wolfLevel` asks for a review on the devices that ask.
bool reachesReviewLevel(int wolfLevel);

struct RankUp {
  int from = 1;      // the level left
  int xpStep = 0;    // the count-up step (from 1) that made it
  double coins = 0;  // its reward
};

struct WinLedger {
  double multipliedScore = 0;  // the raw score times the difficulty's multiplier
  double finalScore = 0;       // with both bonuses
  int shotsCounted = 0;        // shots left, cut to the shots in total
  int factorHundredths = 100;  // coin-score factor
  // The coin score, in hundredths of a point so that a factor such as 1.39 gives the whole
  // steps the table promises (10000 at 1.39 is 13900, not a binary 13899.99...).
  long long coinScoreHundredths = 0;
  int conversionSteps = 0;  // one per 100 points of coin score, plus one
  double conversionCoins = 0;
  bool newBest = false;
  double overall = 0;  // after the win
  std::optional<double> xpboost;
  double xpStart = 0;  // experience shown before the win
  double xpEnd = 0;    // experience counted up to (xpStart when no new best)
  int xpSteps = 0;
  std::vector<RankUp> rankUps;
  int wolfLevel = 1;   // after the win
  double balance = 0;  // after the win: play coins, conversion and rank-up rewards added
  std::optional<std::string> event;
  double levelsToAskForName = 0;
  bool askForNickname = false;  // no nickname, no cloud id and the countdown ran out
  bool offerReview = false;     // a rank-up reached 5, 8, 11 or 15 (the caller checks the platform)

  double coinScore() const { return static_cast<double>(coinScoreHundredths) / 100.0; }
};

// Whether conversion step `step` (from 1) pays a coin at factor `factorHundredths`: the
// accumulator grows by 2 a step and pays at 4 / factor, then starts again. A factor of 2 pays at
// every step; anything below at every second one.
bool conversionPays(int step, int factorHundredths);

WinLedger computeWin(const LevelResult& result, const LedgerState& before);

// Writes the ledger into the state: coins, experience boost, wolf level, overall, the node's best
// score, the share-text event and the nickname countdown. Saves nothing.
void applyWin(GameState& state, const LevelResult& result, const WinLedger& ledger);

}  // namespace game::results
