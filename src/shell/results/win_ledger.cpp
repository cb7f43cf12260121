#include "shell/results/win_ledger.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"
#include "shell/state_constants.hpp"

namespace game::results {

namespace {

// Rows: wolf levels 1 to 10 (above 10 use the last). Columns: easy, medium, hard.
constexpr std::array<std::array<int, 3>, 10> kCoinFactors = {{
    {100, 150, 200},
    {100, 149, 197},
    {100, 147, 192},
    {100, 144, 185},
    {100, 139, 174},
    {100, 131, 158},
    {100, 122, 137},
    {100, 115, 126},
    {100, 111, 122},
    {100, 110, 120},
}};

// Column of a difficulty in the factor table; -1 for none.
int difficultyColumn(const std::optional<std::string>& difficulty) {
  if (!difficulty) return -1;
  if (*difficulty == "easy") return 0;
  if (*difficulty == "medium") return 1;
  if (*difficulty == "hard") return 2;
  return -1;
}

}  // namespace

double scoreMultiplier(const std::optional<std::string>& difficulty) {
  switch (difficultyColumn(difficulty)) {
    case 1: return 1.5;
    case 2: return 2;
    default: return 1;
  }
}

int coinFactorHundredths(int wolfLevel, const std::optional<std::string>& difficulty) {
  const int column = difficultyColumn(difficulty);
  if (column < 0) return 100;
  const int row = std::clamp(wolfLevel, 1, 10) - 1;
  return kCoinFactors[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

std::optional<double> xpThreshold(int wolfLevel) {
  if (wolfLevel < 1 || wolfLevel > static_cast<int>(XPLEVELUP.size())) return std::nullopt;
  return XPLEVELUP[static_cast<std::size_t>(wolfLevel) - 1];
}

double xpBarFraction(double xp, int wolfLevel) {
  if (wolfLevel >= XPLEVEL_CAP) return 1;
  const auto next = xpThreshold(wolfLevel);
  if (!next) return 1;
  const double previous = xpThreshold(wolfLevel - 1).value_or(0);
  return (xp - previous) / (*next - previous);
}

bool reachesReviewLevel(int wolfLevel) {
  return wolfLevel == 5 || wolfLevel == 8 || wolfLevel == 11 || wolfLevel == 15;
}

bool conversionPays(int step, int factorHundredths) {
  if (step < 1 || factorHundredths <= 0) return false;
  // The accumulator holds 2k after k steps since the last coin and pays once 2k >= 4 / factor,
  // that is k * factor >= 200 (in hundredths): every `period` steps.
  const int period = (200 + factorHundredths - 1) / factorHundredths;
  return step % period == 0;
}

LedgerState ledgerStateOf(const GameState& state) {
  LedgerState s;
  s.balance = state.coins;
  s.wolfLevel = state.wolfLevel;
  s.overall = state.totalScore.overall;
  s.xpboost = state.xpboost;
  s.event = state.event;
  s.levelsToAskForName = state.levelsToAskForName;
  s.hasNickname = state.currentPlayerName.has_value();
  s.hasCloudId = state.currentPlayerUniqueID.has_value();
  return s;
}

WinLedger computeWin(const LevelResult& result, const LedgerState& before) {
  WinLedger w;
  w.wolfLevel = std::clamp(before.wolfLevel, 1, XPLEVEL_CAP);
  w.event = before.event;
  w.xpboost = before.xpboost;
  w.xpStart = before.overall + before.xpboost.value_or(0);

  const int raw = std::max(result.score, 0);
  w.shotsCounted = std::clamp(result.shotsLeft, 0, std::max(result.shotsTotal, 0));
  const int items = std::max(result.queueLeft, 0);
  const long long bonus =
      static_cast<long long>(items) * kItemBonus + static_cast<long long>(w.shotsCounted) * kShotBonus;

  // The difficulty multiplies the shown score; the coin score takes the factor of the wolf's
  // level instead. Both then get the same bonuses.
  w.multipliedScore = raw * scoreMultiplier(result.difficulty);
  w.finalScore = w.multipliedScore + static_cast<double>(bonus);
  w.factorHundredths = coinFactorHundredths(w.wolfLevel, result.difficulty);
  w.coinScoreHundredths = static_cast<long long>(raw) * w.factorHundredths + bonus * 100;

  // One conversion step for each of coin score, coin score - 100, ... that is 0 or more.
  w.conversionSteps = static_cast<int>(w.coinScoreHundredths / (kConversionStep * 100)) + 1;
  const int period = (200 + w.factorHundredths - 1) / w.factorHundredths;
  w.conversionCoins = w.conversionSteps / period;

  w.balance = before.balance + result.coins + w.conversionCoins;

  w.newBest = !result.highscore || w.finalScore > *result.highscore;
  if (w.newBest && result.highscore) w.event = kEventHighscore;

  w.overall = before.overall + w.finalScore;

  // Experience counts up only on a new best, 100 a step; a step ranks up at most once, so a
  // win across several thresholds catches them up one per step.
  w.xpEnd = w.xpStart;
  if (w.newBest) {
    if (w.xpboost) *w.xpboost += kXpBoostBonus;
    const double target = w.overall + w.xpboost.value_or(0);
    double x = w.xpStart;
    // A count that cannot move (not a number, or too large for a step of 100 to show) ends at
    // its target at once.
    while (x != target && std::isfinite(x) && std::isfinite(target)) {
      const double next = x < target ? std::min(x + kXpStep, target) : target;
      x = next == x ? target : next;
      ++w.xpSteps;
      const auto threshold = xpThreshold(w.wolfLevel);
      if (threshold && *threshold <= x) {
        RankUp up;
        up.from = w.wolfLevel;
        up.xpStep = w.xpSteps;
        up.coins = static_cast<double>(kRankUpCoinsPerLevel) * w.wolfLevel;
        w.rankUps.push_back(up);
        w.balance += up.coins;
        w.event = kEventRankup;
        ++w.wolfLevel;
        if (reachesReviewLevel(w.wolfLevel)) w.offerReview = true;
      }
    }
    w.xpEnd = target;
  }

  w.levelsToAskForName = before.levelsToAskForName.value_or(0) - 1;
  w.askForNickname = !before.hasCloudId && !before.hasNickname && w.levelsToAskForName <= 0;
  return w;
}

void applyWin(GameState& state, const LevelResult& result, const WinLedger& ledger) {
  state.coins = ledger.balance;
  state.xpboost = ledger.xpboost;
  state.wolfLevel = ledger.wolfLevel;
  state.totalScore.overall = ledger.overall;
  state.event = ledger.event;
  state.levelsToAskForName = ledger.levelsToAskForName;
  if (ledger.newBest) {
    if (WorldProgress* world = state.world(result.overworldName)) {
      if (NodeProgress* node = world->node(result.nodeId)) node->highScore = ledger.finalScore;
    }
  }
}

}  // namespace game::results
