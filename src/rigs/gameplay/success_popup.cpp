/*
 * Builds the popup shown after a won level and plays its score breakdown as a coroutine. The
 * loader creates the pieces once, hidden; scoreBreakdown() stores the result and starts the
 * breakdown state, which computes the whole ledger first and then only animates towards it. The
 * win is then written to the game state and saved, the nickname and cloud steps run, and the phase
 * turns to Ready. From then on the hit tests answer and dismiss() works. A tap during the
 * breakdown sets a shared skip flag that shortens the waits without changing the outcome.
 */
#include "rigs/gameplay/success_popup.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/services/settings.hpp"
#include "engine/engine.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/error.hpp"
#include "rigs/gameplay/end_popup_parts.hpp"
#include "rigs/gameplay/results_texts.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"
#include "shell/scene_events.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

using namespace overworld;
using eng::Ease;
using Popup = eng::Owned<SuccessPopup>;
namespace texts = results::texts;

constexpr const char* kTag = "SuccessPopup";
constexpr double kSignStartX = -350, kSignStartY = -450, kSignShownX = -320, kSignShownY = -220;
// Added to the window's left edge in signShownX(), which may move the sign right of kSignShownX
// but never left of it.
constexpr double kSignInset = 6;  // the least room between the shown sign and the window's left edge
constexpr double kBarX = -20, kBarY = -236, kBarWidth = 368, kBarHeight = 48;
// The middle of the XP bar: -20 + 368 / 2 = 164, at the bar's own height. Move it together with
// the bar.
constexpr double kFlashX = 164, kFlashY = -236;
// An id with this value means the registration failed, so it counts as no usable id when the reply
// is checked.
constexpr const char* kUnavailable = "CLOUD_UNAVAILABLE";

// Rounds down before printing, so 1234.9 with "%05lld" gives "01234". The format must hold exactly
// one conversion for a long long, since the argument is always passed as that type.
std::string format(const char* fmt, double n) {
  char buf[48];
  std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(std::floor(n)));
  return buf;
}

double now() { return ctx().engine->clock().elapsed(); }

bool androidOrKindle() { return menu::androidOrKindle(); }
bool iosDevice() { return ctx().flags.DEVICE && !androidOrKindle(); }
bool canTweet() {
  auto* p = ctx().platform;
  return p && p->tweets && p->tweets->available() && p->tweets->canCompose();
}

// Null without a shell, so callers have to test it before use.
OnlineServices* online() { return ShellContext::current() ? ShellContext::current()->online : nullptr; }

// A wait of t seconds of game time that a tap cuts short; at least one frame.
eng::Task<> skippable(Popup p, double t) {
  // Once skip is set, each later wait still takes one frame. The counting loops therefore run on
  // at one step a frame instead of jumping to their end.
  const double start = now();
  do {
    co_await eng::nextFrame();
  } while (!p->skip && now() - start < t);
}

// Sets the skip flag in the first frame a touch goes down during the breakdown.
eng::Task<> watchForSkip(std::weak_ptr<SuccessPopup> weak) {
  // The strong pointer lives only within one turn of the loop and is gone before the next wait, so
  // the watcher doesn't keep the popup alive.
  for (;;) {
    co_await eng::nextFrame();
    auto p = weak.lock();
    if (!p) co_return;
    // Touches outside the breakdown are ignored. After the first one counts the watcher ends, as
    // the flag stays set for the rest of the breakdown.
    if (p->phase == SuccessPopup::Phase::Breakdown && ctx().touch && ctx().touch->down()) {
      p->skip = true;
      co_return;
    }
  }
}

void setFeedback(Sprite& s, bool on) { endpopup::setClickable(s, on); }

// The level is passed in rather than read from the game state, because during the count-up the
// shown rank runs ahead of the stored one. The fill is scaled in x only and grows from the bar's
// left edge.
void drawXp(SuccessPopup& p, double x, int wolfLevel) {
  const auto threshold = results::xpThreshold(wolfLevel);
  const std::string target = threshold ? format("%06lld", *threshold) : std::string(texts::kMaxLevel);
  p.xpText->setText(format("%06lld", x) + " / " + target);
  p.xpFill->setScl(results::xpBarFraction(x, wolfLevel), 1);
}

// Rank-ups can follow each other within the quarter second a flash takes, above all after a skip.
// The earlier tweens are stopped first, or two of them would drive the same colour and scale.
void playLevelUpFlash(SuccessPopup& p) {
  if (p.flashFade) p.flashFade->stop();
  if (p.flashGrow) p.flashGrow->stop();
  p.flash->setColor(0, 0, 0, 0);
  p.flash->setScl(0, 0);
  p.flashFade = seekColor(p.flash, 1, 1, 1, 1, 0.25, Ease::Linear);
  p.flashGrow = seekScl(p.flash, 0.75, 0.75, 0.25, Ease::SoftEaseIn);
  if (p.env) {
    emitEffect(*p.env, "hud_sparkles", kFlashX, kFlashY);
    emitEffect(*p.env, "hud_sparkles", kFlashX, kFlashY);
  }
}

// The platform's review dialog; the breakdown goes on without waiting for the answer.
void offerReview() {
  auto* platform = ctx().platform;
  if (!platform || !platform->dialogs) return;
  eng::DialogRequest r;
  r.title = texts::kReviewTitle;
  r.message = texts::kReviewMessage;
  r.buttons = {{texts::kReviewYes, eng::DialogButtonRole::Positive},
               {texts::kReviewLater, eng::DialogButtonRole::Neutral},
               {texts::kReviewNever, eng::DialogButtonRole::Negative}};
  // The answer is told apart by button index alone, in the order of the list above: 0 is yes, 1
  // later, 2 never. Later changes nothing, so the question can return at another rank.
  r.cancelable = false;
  const bool android = ctx().flags.ANDROID_DEVICE.value_or(false);
  // The answer comes at an unknown time, so the callback captures just the flag and looks up the
  // services and the game state afresh when it runs.
  platform->dialogs->show(r, [android](std::size_t button) {
    if (button == 0) {
      auto* o = online();
      auto* pf = ctx().platform;
      const auto url =
          o ? o->setting(std::string(android ? setting::kMarketAndroidUrl : setting::kMarketIosUrl)) : std::nullopt;
      if (url && pf && pf->urls) pf->urls->open(*url);
    } else if (button == 2) {
      if (GameState* s = menu::state()) s->neverReview = true;
    }
  });
}

// The node's win callback of the level being played, from the shell's record of the launch.
void runNodeWin(const std::optional<std::string>& difficulty) {
  // Does nothing when the level was not launched from a map node or the node has no function for
  // this difficulty.
  auto* shell = ShellContext::current();
  if (!shell || !shell->levelLaunch || !shell->levelLaunch->node) return;
  const lua::Value fn = nodeCallback(shell->levelLaunch->node->onWin, difficulty);
  if (!fn.isFunction()) return;
  // A script error is caught here because the caller still has to save the win; letting it through
  // would end the breakdown before that.
  try {
    fn.asFunction().call();
  } catch (const lua::Error& e) {
    if (!e.logged()) eng::logLine(std::string("error: ") + e.what());
  }
}

// The two reports are independent: a missing score service doesn't hold back the achievements, and
// the other way round.
void reportToCloud(double overall) {
  if (auto* o = online(); o && o->cloudscores) o->cloudscores->reportScore(overall);
  if (auto* shell = ShellContext::current(); shell && shell->achievements)
    shell->achievements->ReportAchievementStatus();
}

// The prompt: opened, pulsed, answered by a release on OK (true) or NO (false).
eng::Task<bool> askForNickname(Popup p) {
  // Set before the opening bounce and cleared with the answer, so dialogOn also covers the time
  // the prompt is still moving.
  p->dialogOn = true;
  p->prompt->setVisible(true);
  co_await menu::bounce(p->promptBox);
  for (;;) {
    const auto r = co_await menu::nextRelease(p.weak(), [](auto& q) -> const eng::Layer& { return *q->layer; });
    if (!r.released()) co_return false;
    const bool ok = p->promptOk->inside(r.at.x, r.at.y);
    // A release beside both buttons is no answer, and the prompt goes on waiting.
    if (!ok && !p->promptNo->inside(r.at.x, r.at.y)) continue;
    p->prompt->setVisible(false);
    p->dialogOn = false;
    co_return ok;
  }
}

// A player with an id is reported at once. Otherwise the name is asked for if needed, registered,
// and the score reported once a usable id has come. The game state is fetched again after each
// wait, because the prompt, the keyboard and the request can take many frames.
eng::Task<> nicknameAndCloud(Popup p) {
  GameState* s = menu::state();
  if (!s) co_return;
  const double overall = s->totalScore.overall;
  if (s->currentPlayerUniqueID) {
    reportToCloud(overall);
    co_return;
  }
  // A missing countdown counts as 0, so a player without a name is asked at the first win.
  // Refusing sets the countdown, which holds the question back while it is above 0.
  if (!s->currentPlayerName && s->levelsToAskForName.value_or(0) <= 0) {
    const bool typing = co_await askForNickname(p);
    s = menu::state();
    if (!s) co_return;
    if (!typing) {
      s->levelsToAskForName = results::kNicknameRefusedCountdown;
    } else {
      // The order matters: the keyboard is opened, polled until a name is entered, closed, and
      // only then read.
      co_await p->keyboard->init();
      while (!p->keyboard->hasName()) co_await eng::nextFrame();
      co_await p->keyboard->dismiss();
      const std::string name = p->keyboard->getName();
      s = menu::state();
      if (!s) co_return;
      s->currentPlayerName = name;
    }
  }
  // Without a name there is nothing to register, and an id that arrived during the waits above
  // makes a second registration needless.
  if (!s->currentPlayerName || (s->currentPlayerUniqueID && *s->currentPlayerUniqueID != kUnavailable)) co_return;
  auto* o = online();
  if (o && o->cloudscores && o->cloudscores->addUser(*s->currentPlayerName)) {
    // Every request completes, a failed one too: the reply sets the id (or "CLOUD_UNAVAILABLE").
    for (;;) {
      s = menu::state();
      // Leaves on a lost game state as well as on an id. There is no timeout, so the loop depends
      // on each request ending with some id, even the failure value.
      if (!s || s->currentPlayerUniqueID) break;
      co_await eng::nextFrame();
    }
  }
  s = menu::state();
  if (s && s->currentPlayerUniqueID && *s->currentPlayerUniqueID != kUnavailable) reportToCloud(s->totalScore.overall);
}

// Step 1: the popup as every breakdown starts it, the side buttons shown by platform.
void resetForBreakdown(SuccessPopup& p) {
  // Undoes what readyState() and dismiss() leave behind: the shift to the left, the sign's place
  // and the hidden buttons.
  p.setLoc(0, 0);
  p.storeSign->setLoc(kSignStartX, kSignStartY);
  p.storeSign->setColor(0, 0, 0, 0);
  // Transparent rather than hidden: visibility below decides which buttons this host gets, and
  // readyState() later fades the colours in.
  for (auto& b : {p.next, p.replay, p.facebook, p.share, p.twitter}) b->setColor(0, 0, 0, 0);
  p.coinBoostIcon->setColor(1, 1, 1, 1);
  const GameState* s = menu::state();
  if (s && s->xpboost)
    p.xpBoostIcon->setColor(1, 1, 1, 1);
  else
    p.xpBoostIcon->setColor(0, 0, 0, 0);
  p.next->setVisible(true);
  p.replay->setVisible(true);
  // No button is shown that the host cannot serve: the social network only when it is on, the
  // share sheet on Android and Kindle, the tweet composer elsewhere when it can compose.
  p.facebook->setVisible(ctx().flags.USE_FACEBOOK.value_or(false));
  if (androidOrKindle()) {
    p.share->setVisible(true);
    p.twitter->setVisible(false);
  } else {
    p.share->setVisible(false);
    setFeedback(*p.share, false);
    p.twitter->setVisible(ctx().flags.USE_TWITTER.value_or(false) && canTweet());
  }
  p.flash->setColor(0, 0, 0, 0);
}

eng::Task<> breakdown(Popup p) {
  // Holds the record by its own pointer across the waits, so it stays alive even if the popup is
  // given another result.
  auto record = p->result;
  GameState* state = menu::state();
  if (!record || !state) co_return;
  const results::LedgerState before = results::ledgerStateOf(*state);
  // Everything is settled here, before the first frame is drawn. The steps below only show these
  // numbers, so a tap or a slow frame can't alter what the player earns.
  const results::WinLedger w = results::computeWin(*record, before);
  p->ledger = w;
  const auto& d = record->difficulty;
  // An unknown difficulty is treated like none: no multiplier step is shown and the bacons stay
  // transparent.
  const bool hasDifficulty = d && (*d == "easy" || *d == "medium" || *d == "hard");

  resetForBreakdown(*p);
  p->skipWatcher->run(watchForSkip(p.weak()));

  menu::logEvent(texts::levelComplete(record->levelName), levelResultData(*record));

  p->setVisible(true);
  for (auto& b : p->bacons) {
    b->setScl(1, 1);
    if (hasDifficulty)
      b->setColor(0, 0, 0, 0.25f);
    else
      b->setColor(0, 0, 0, 0);
  }
  double shownBalance = before.balance;
  p->scoreText->setText(format("%05lld", record->score));
  p->coinText->setText(format("%04lld", shownBalance));
  p->bestText->setColor(1, 1, 1, 1);
  p->bestText->setText(record->highscore ? format("%05lld", *record->highscore) : std::string("00000"));
  // The ledger holds the rank after the win, so the display starts earlier by the number of
  // rank-ups: final rank 7 with 2 rank-ups starts at 5.
  int level = w.wolfLevel - static_cast<int>(w.rankUps.size());
  drawXp(*p, w.xpStart, level);
  // Keeps the stored count from exceeding the total shown beside it.
  record->shotsLeft = std::min(record->shotsLeft, record->shotsTotal);

  p->music->play();
  {
    auto grow = seekScl(p.lock(), 1, 1, 0.25, Ease::EaseIn);
    // The counting starts only when the popup has grown to full size.
    co_await eng::waitFor(grow);
  }

  // The difficulty's multiplier.
  double score = record->score;
  if (hasDifficulty) {
    score = w.multipliedScore;
    p->scoreText->setText(format("%05lld", score));
    co_await skippable(p, 0.5);
  }
  // The coins picked up in the level.
  shownBalance += record->coins;
  if (record->coins > 0) {
    p->coin->play();
    p->coinText->setText(format("%04lld", shownBalance));
  }
  co_await skippable(p, 0.5);

  // Items left in the queue, then shots left: a bonus step for each.
  const int items = std::max(record->queueLeft, 0);
  p->showMessage(texts::itemsUnused(items));
  co_await skippable(p, 0.5);
  // Counts down so that the message shows what is still to be paid: with 3 items it reads 2, 1, 0
  // while the bonus is added three times. With none the loop and the long pause after it are
  // skipped.
  for (int i = items - 1; i >= 0; --i) {
    score += results::kItemBonus;
    p->scoreText->setText(format("%05lld", score));
    p->showMessage(texts::itemsUnused(i));
    p->tick->play();
    co_await skippable(p, 0.1);
  }
  if (items > 0) co_await skippable(p, 1.0);
  // Taken from the ledger rather than from the record, so the bonuses shown here are those the
  // final score contains.
  const int shots = w.shotsCounted;
  p->showMessage(texts::shotsLeft(shots, record->shotsTotal));
  co_await skippable(p, 0.5);
  for (int i = shots - 1; i >= 0; --i) {
    score += results::kShotBonus;
    p->scoreText->setText(format("%05lld", score));
    p->showMessage(texts::shotsLeft(i, record->shotsTotal));
    p->tick->play();
    co_await skippable(p, 0.1);
  }
  if (shots > 0) co_await skippable(p, 1.0);

  // The coin score into coins.
  const double converting = shownBalance;
  // One turn for each conversion step, but only the steps conversionPays() picks give a coin; the
  // others just pass time. The message counts from the balance at the loop's start, so after three
  // paying steps it says 3 whatever the player owned before.
  for (int step = 1; step <= w.conversionSteps; ++step) {
    if (results::conversionPays(step, w.factorHundredths)) {
      shownBalance += 1;
      p->coin->play();
      p->coinText->setText(format("%04lld", shownBalance));
      p->showMessage(texts::acquired(static_cast<long long>(shownBalance - converting)));
    }
    co_await skippable(p, 0.02);
  }
  p->purchase->play();
  co_await skippable(p, 0.2);

  // A new best.
  record->score = static_cast<int>(std::min(w.finalScore, static_cast<double>(INT_MAX)));
  // The best score is drawn from the ledger's final score, not from the running sum of the steps
  // above.
  if (w.newBest) {
    p->showMessage(texts::kBeatHighScore);
    p->bestText->setColor(1, 1, 0, 1);
    p->bestText->setText(format("%05lld", w.finalScore));
  }
  co_await skippable(p, 0.5);

  // The experience, counted up on a new best, ranking up at the ledger's steps.
  if (w.newBest) {
    double x = w.xpStart;
    std::size_t nextRank = 0;
    for (int step = 1; step <= w.xpSteps; ++step) {
      p->powerTick->play();
      // The last step lands exactly on xpEnd, and no earlier one passes it. If the step were 10,
      // going from 100 to 125 would show 110, 120, 125.
      x = step == w.xpSteps ? w.xpEnd : std::min(x + results::kXpStep, w.xpEnd);
      // At most one rank-up is taken in each step, so the ledger's list must be in rising order
      // with no step twice; an entry whose step has passed would block those after it.
      if (nextRank < w.rankUps.size() && w.rankUps[nextRank].xpStep == step) {
        const auto& up = w.rankUps[nextRank++];
        p->showMessage(texts::levelUp(up.from));
        // Ranks start at 1 and the name table at 0, hence the - 1.
        menu::logEvent(texts::levelUpEvent(std::string(XPLEVEL_NAME[static_cast<std::size_t>(up.from) - 1])));
        shownBalance += up.coins;
        p->coinText->setText(format("%04lld", shownBalance));
        level = up.from + 1;
        const bool asks = ctx().flags.DEVICE || ctx().flags.ANDROID_DEVICE.value_or(false);
        const bool kindle = ctx().flags.KINDLE_DEVICE.value_or(false);
        // Asked on devices other than Kindle, at the ranks picked for it, unless the player once
        // answered never.
        if (asks && !kindle && results::reachesReviewLevel(level) && !state->neverReview) offerReview();
        playLevelUpFlash(*p);
      }
      // Drawn after the rank-up, so the bar already measures against the new rank's threshold in
      // the same step.
      drawXp(*p, x, level);
      co_await skippable(p, 0.01);
    }
  }
  co_await skippable(p, 0.5);
  p->showMessage(texts::yourLevel(w.wolfLevel, std::string(XPLEVEL_NAME[static_cast<std::size_t>(w.wolfLevel) - 1])));

  // The bacons of the difficulty steps reached.
  if (hasDifficulty) {
    // The last case can only be "hard", because hasDifficulty let no other text through.
    const int lit = *d == "easy" ? 1 : *d == "medium" ? 2 : 3;
    for (int i = 0; i < lit; ++i) {
      auto& b = p->bacons[static_cast<std::size_t>(i)];
      // Each bacon starts half again too large and shrinks while its colour comes in, which makes
      // it pop.
      b->setScl(1.5, 1.5);
      seekScl(b, 1, 1, 0.1, Ease::SoftEaseOut);
      seekColor(b, 1, 1, 1, 1, 0.1, Ease::Smooth);
      co_await skippable(p, 0.1);
      p->tick->play();
    }
    // The bacon step lasts 0.5 s in all.
    const double rest = 0.5 - 0.1 * lit;
    co_await skippable(p, rest);
  }

  // The win into the game state (gifts credited while the breakdown ran are kept), the node's
  // unlocks, two saves around the nickname and the cloud.
  state = menu::state();
  if (!state) co_return;
  // What the player gained since the ledger was computed: a balance of 100 then and 120 now gives
  // 20. It is measured before applyWin() and added after it, so the win doesn't swallow it.
  const double credited = state->coins - before.balance;
  results::applyWin(*state, *record, w);
  state->coins += credited;
  // Runs after the win is applied and before the save, so that what the callback unlocks is in the
  // same save.
  runNodeWin(record->difficulty);
  // Saved before the nickname step, which can wait for the player without limit; leaving the game
  // at the prompt then doesn't lose the win.
  menu::saveGame();
  if (auto* pf = ctx().platform;
      pf && pf->gameCenter && pf->gameCenter->available() && ctx().flags.USE_GAMECENTER.value_or(false))
    pf->gameCenter->reportScore("total_score", w.overall);
  co_await nicknameAndCloud(p);
  // The second save keeps what the step before it may have changed: the name, the id or the
  // countdown.
  menu::saveGame();
  // Opens the hit tests and dismiss(), so it must come after the win is stored.
  p->phase = SuccessPopup::Phase::Ready;
  p->machine->goTo(p->readyState);
}

// Where the store sign comes to rest, in UI units. Its place scales with the screen while the
// window does not, so on a screen wider than the design (ipad, android) the sign would hang past
// the window's left edge; there it stops where its left edge stays inside the window.
double signShownX(const SuccessPopup& p) {
  const double sx = ctx().screen.logical.uiScaleX;
  const auto window = p.window->getBounds(), sign = p.storeSign->getBounds();
  if (!window || !sign || sx <= 0) return kSignShownX;
  const double leftEdge = p.window->getLoc().x + window->xMin() * p.window->getScl().x + kSignInset;
  // Solves x * sx + the sign's scaled left bound = leftEdge for x. With leftEdge -474 and a bound
  // of -100, a scale of 1 gives -374, so -320 stands; a scale of 1.25 gives -299.2, which is used.
  // A scale of 0 or less is turned away above because of this division.
  return std::max(kSignShownX, (leftEdge - sign->xMin() * p.storeSign->getScl().x) / sx);
}

// Turns the finished breakdown into a menu: the buttons answer to presses and fade in, the popup
// shifts left, and after a second the store sign slides in.
eng::Task<> readyState(Popup p) {
  p->skipWatcher->stop();
  p->skip = true;
  setFeedback(*p->next, true);
  setFeedback(*p->replay, true);
  if (androidOrKindle()) {
    setFeedback(*p->share, true);
    setFeedback(*p->facebook, true);
    setFeedback(*p->twitter, false);
    seekColor(p->share, 1, 1, 1, 1, 0.25);
  } else {
    setFeedback(*p->facebook, true);
  }
  moveLoc(p.lock(), -30, 0, 0.25, Ease::SoftEaseIn);
  if (p->flashFade) p->flashFade->stop();
  p->flashFade = seekColor(p->flash, 0, 0, 0, 0, 0.5);
  // Grey marks a composer that can't be used; twitterInside() refuses the touch in the same case.
  if (iosDevice() && !canTweet())
    seekColor(p->twitter, 0.3, 0.3, 0.3, 1, 0.25);
  else
    seekColor(p->twitter, 1, 1, 1, 1, 0.25);
  for (auto& b : {p->facebook, p->replay, p->next}) seekColor(b, 1, 1, 1, 1, 0.25);
  p->storeSign->setColor(1, 1, 1, 1);
  co_await eng::waitSeconds(1);
  co_await eng::waitFor(p->storeSign->seekUILoc(signShownX(*p), kSignShownY, 0.25, Ease::SoftEaseIn));
  // Press feedback starts only after the sign has come to rest.
  setFeedback(*p->storeSign, true);
}

bool ready(const SuccessPopup& p) { return p.phase == SuccessPopup::Phase::Ready; }

std::shared_ptr<Sprite> sidePicture(Environment& env, const std::shared_ptr<Layer>& layer, int index, double x,
                                    double y, std::function<void()> onRelease) {
  auto b = endpopup::dialogButton(env, layer, index, x, y, std::move(onRelease));
  // One above the store sign's 11, so the buttons draw over it where they meet.
  b->setPriority(12);
  return b;
}

}  // namespace

eng::Json levelResultData(const results::LevelResult& r) {
  eng::Json data{{"overworldName", r.overworldName},
                 {"levelId", r.nodeId},
                 {"score", r.score},
                 {"shotsLeft", r.shotsLeft},
                 {"totalShots", r.shotsTotal}};
  // Without an earlier best the key is left out rather than sent as 0.
  if (r.highscore) data["highScore"] = *r.highscore;
  return data;
}

// A null result is ignored and leaves the popup as it was. The phase changes before the state
// starts, so the hit tests refuse touches at once.
void SuccessPopup::scoreBreakdown(std::shared_ptr<LevelResultRecord> r) {
  if (!r) return;
  result = std::move(r);
  phase = Phase::Breakdown;
  messages.clear();
  machine->goTo(breakdownState);
}

// Like its neighbours, answers false until the phase is Ready, even when the point lies on the
// picture.
bool SuccessPopup::nextInside(double x, double y) const { return ready(*this) && next->inside(x, y); }
bool SuccessPopup::restartInside(double x, double y) const { return ready(*this) && replay->inside(x, y); }
bool SuccessPopup::storeInside(double x, double y) const { return ready(*this) && storeSign->inside(x, y); }
bool SuccessPopup::facebookInside(double x, double y) const { return ready(*this) && facebook->inside(x, y); }
bool SuccessPopup::androidSocialInside(double x, double y) const { return ready(*this) && share->inside(x, y); }
bool SuccessPopup::twitterInside(double x, double y) const {
  return ready(*this) && twitter->inside(x, y) && canTweet();
}

void SuccessPopup::setClickEnabled(bool on) {
  for (auto& b : {next, replay, facebook, share, twitter, storeSign}) setFeedback(*b, on);
}

// Shows the stored balance, for coins credited after the breakdown; it reads 0 without a game
// state.
void SuccessPopup::updateCoins() {
  const GameState* s = menu::state();
  coinText->setText(format("%04lld", s ? s->coins : 0));
}

// Ignored before Ready, so a breakdown can't be closed before its win is saved. Clearing skip here
// matters: readyState() leaves it set, and the next breakdown would otherwise rush through its
// waits.
void SuccessPopup::dismiss() {
  if (!ready(*this)) return;
  skip = false;
  setClickEnabled(false);
  for (auto& b : {next, replay, facebook, share, twitter}) b->setVisible(false);
  setVisible(false);
}

// Also keeps the text in a list that holds the messages since the last scoreBreakdown().
void SuccessPopup::showMessage(const std::string& text) {
  messageText->setText(text);
  messages.push_back(text);
}

std::shared_ptr<SuccessPopup> loadSuccessPopup(Environment& env, const SuccessPopupDef& def) {
  const auto& L = def.layer;
  // The keyboard comes first, so the popup draws over nothing of it.
  auto keyboard = loadMenuNameEnter(env, {L});
  auto p = env.add(Element::make<SuccessPopup>());
  p->env = &env;
  p->layer = L;
  p->keyboard = keyboard;
  // Each piece becomes a child of the popup, so it moves, scales and hides with it and its place
  // is relative to the popup's centre.
  auto piece = [&](const char* deck, int index, double x, double y, int priority) {
    auto s = deckSprite(env, deck, index, L, priority);
    s->setLoc(x, y);
    p->insertChild(s);
    return s;
  };
  auto text = [&](const char* font, double w, double h, double x, double y, int priority, eng::HAlign align) {
    auto t = textBox(env, font, w, h, L, priority, align == eng::HAlign::Center);
    t->setAlignment(align);
    t->setLoc(x, y);
    p->insertChild(t);
    return t;
  };
  p->window = piece("menuDialog", SD_MENU_DIALOG_WINDOW, 0, 0, 5);
  p->scoreLabel = piece("menuDialog", SD_MENU_DIALOG_SCORE, -100, 240, 6);
  p->scoreText = text("screebie26", 240, 100, 100, 230, 6, eng::HAlign::Center);
  p->bestLabel = piece("menuDialog", SD_MENU_DIALOG_HIGHSCORE, -252, -155, 10);
  p->bestText = text("screebie26", 240, 120, -55, -172, 10, eng::HAlign::Center);
  p->overallLabel = piece("menuDialog", SD_MENU_DIALOG_OVERALLSCORE, -153, -236, 10);
  // Right-aligned at x 285 like a 280-wide box at 145, but wide enough that "000000 / 000000" in
  // this font stays on one line.
  p->xpText = text("screebie16", 360, 120, 105, -272, 10, eng::HAlign::Right);
  p->xpQuad = makeGfxQuad(env, std::string("resources/white.png"));
  // The rectangle starts at x 0 instead of being centred, so scaling it in x keeps the left edge
  // fixed: a scale of 0.5 fills 184 of the 368 units.
  p->xpQuad->setRect(0, -kBarHeight / 2, kBarWidth, kBarHeight / 2);
  p->xpQuad->setUVRect(0, 1, 1, 0);
  // Both bars use the one quad and differ in colour and priority; the fill at 9 lies over the
  // black frame at 8.
  for (auto* bar : {&p->xpFrame, &p->xpFill}) {
    auto s = makeSprite(env);
    s->setDeck(p->xpQuad);
    s->setLayer(L);
    s->setLoc(kBarX, kBarY);
    p->insertChild(s);
    *bar = s;
  }
  p->xpFrame->setColor(0, 0, 0, 1);
  p->xpFrame->setPriority(8);
  // A deep green, so the white XP numbers read on the filled part as on the black.
  p->xpFill->setColor(0.1f, 0.5f, 0.1f, 1);
  p->xpFill->setPriority(9);
  p->xpFill->setScl(0, 1);
  const double baconX[3] = {-150, 0, 150};
  for (std::size_t i = 0; i < 3; ++i) {
    // The order is that of the difficulties: the breakdown lights the first for easy, the first
    // two for medium and the three for hard.
    p->bacons[i] = piece("menuDialog", SD_MENU_DIALOG_BACON, baconX[i], 10, 6);
    p->bacons[i]->setColor(0, 0, 0, 0.25f);
  }
  p->messageText = text("screebie16", 720, 120, 0, 140, 6, eng::HAlign::Center);

  // The button callbacks and the states take this weak pointer. The popup owns them, so a strong
  // one would form a cycle and it would never be freed.
  std::weak_ptr<SuccessPopup> weak = p;
  p->storeSign = endpopup::storeSign(env, L, 11);
  p->storeSign->setLoc(kSignStartX, kSignStartY);
  p->insertChild(p->storeSign);

  p->coinIcon = piece("menuDialog", SD_MENU_DIALOG_COIN, 110, -150, 6);
  p->coinText = text("screebie26", 240, 120, 220, -171, 6, eng::HAlign::Center);
  p->coinBoostIcon = piece("menuDialog", SD_MENU_DIALOG_COINBOOST_ICON, -310, 230, 10);
  p->coinBoostIcon->setScl(0.52, 0.66);
  p->xpBoostIcon = piece("gameplay", SD_GAMEPLAY_XPBOOST_ICON, 305, 230, 10);
  p->xpBoostIcon->setScl(0.66, 0.7);
  p->flash = flipbookSprite(env, {{505, 509}}, "resources/PQGameplayFlipbook.fla.lua", L, 10);
  p->flash->flash->setMode(eng::PlayMode::Loop);
  p->flash->flash->setAnimSpan(1, 5);
  // The animation loops from the start and is merely transparent; playLevelUpFlash() has only to
  // bring in its colour and size.
  p->flash->flash->start();
  p->flash->setLoc(kFlashX, kFlashY);
  p->flash->setColor(0, 0, 0, 0);
  p->insertChild(p->flash);

  p->music = loadedSound(env, texts::kWinMusic, 1, false, true);
  p->tick = loadedSound(env, texts::kTickSound);
  p->coin = loadedSound(env, texts::kCoinSound);
  p->purchase = loadedSound(env, texts::kPurchaseSound);
  p->powerTick = loadedSound(env, texts::kPowerUpTick);
  p->click = loadedSound(env, endpopup::kClickSound);
  // Used by next and replay, which end the win music; the other side buttons click and let it play
  // on.
  auto stopMusic = [weak] {
    if (auto q = weak.lock()) {
      q->music->stop();
      q->click->play();
    }
  };
  auto clickOnly = [weak] {
    if (auto q = weak.lock()) q->click->play();
  };
  p->next = sidePicture(env, L, SD_MENU_DIALOG_NEXT, 400, -240, stopMusic);
  p->replay = sidePicture(env, L, SD_MENU_DIALOG_REPLAY, 400, -80, stopMusic);
  p->facebook = sidePicture(env, L, SD_MENU_DIALOG_FACEBOOK, 400, 90, clickOnly);
  p->share = sidePicture(env, L, SD_MENU_DIALOG_ANDROID_SOCIAL, 400, 240, clickOnly);
  // Takes the same place as the share button, which works because resetForBreakdown() shows at
  // most one of the two.
  p->twitter = sidePicture(env, L, SD_MENU_DIALOG_TWITTER, 400, 240, clickOnly);

  // Not made a child of the popup, so the popup's growth and shift leave the prompt alone and it
  // needs its own visibility calls.
  p->prompt = makeGroup(env);
  p->prompt->setLoc(0, 0);
  p->promptBox = deckSprite(env, "popUp", SD_POPUP_DIALOG_BOX, L, 990);
  p->promptBox->setScl(1.6, 1.6);
  p->prompt->insertChild(p->promptBox);
  p->promptText = textBox(env, "screebie16", 600, 240, L, 1000, true);
  p->promptText->setLoc(0, -14);
  p->promptText->setText(texts::kNicknamePrompt);
  p->prompt->insertChild(p->promptText);
  p->promptOk = makeSpriteButton(env);
  p->promptNo = makeSpriteButton(env);
  for (auto* b : {&p->promptOk, &p->promptNo}) {
    (*b)->setDeck(spriteDeck("popUp"));
    (*b)->setIndex(b == &p->promptOk ? SD_POPUP_DIALOG_OK : SD_POPUP_DIALOG_NO);
    (*b)->setLoc(b == &p->promptOk ? -120 : 120, -80);
    (*b)->setPriority(1000);
    (*b)->setLayer(L);
    menu::pressFeedback(*b);
    p->prompt->insertChild(*b);
  }
  p->prompt->setVisible(false);

  p->skipWatcher = makeThread(env);
  p->machine = makeStateMachine(env);
  p->breakdownState = stateOf<SuccessPopup>(*p->machine, weak, breakdown);
  p->readyState = stateOf<SuccessPopup>(*p->machine, weak, readyState);
  effectToLayer(env, "hud_sparkles", L);
  p->setVisible(false);
  // The first breakdown grows the popup from this zero size.
  p->setScl(0, 0);
  return p;
}

// The tag given here must be the one successPopupOf() asks for, or the popup can't be got back
// from the script value.
lua::Value successPopupHandle(const std::shared_ptr<SuccessPopup>& p) { return lua::Value(lua::Handle::of(kTag, p)); }
std::shared_ptr<SuccessPopup> successPopupOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<SuccessPopup>(kTag);
}

namespace {
// The initializer runs at program start and adds the rig to the registry; the value true exists
// only to give it something to initialize.
const bool registered = [] {
  // gameplay-success-popup(layer)
  Registry::instance().addRig("gameplay-success-popup", [](Environment& env, const Args& a) -> Results {
    return {successPopupHandle(loadSuccessPopup(env, {layerArg(a, 0)}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
