/*
 * Runs what follows a won or lost level as a coroutine: it fills in the popup, then waits for one
 * release after another until a button leaves for the map or replays the level. The win side also
 * handles the shop and sharing, which return to waiting. The scene is held weakly across waits and
 * in callbacks and is locked again after each wait, so a scene that goes away ends the loop. The
 * popup is held strongly by the coroutine.
 */
#include "scenes/gameplay/level_end.hpp"

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/error.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/services/settings.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/end_popup_parts.hpp"
#include "rigs/gameplay/failure_popup.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/results_texts.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state.hpp"
#include "shell/levels/level_definition.hpp"
#include "shell/scene_events.hpp"
#include "shell/share/share_texts.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

namespace texts = results::texts;
using WeakScene = std::weak_ptr<GameplayScene>;

constexpr double kShareReward = 20;

bool androidOrKindle() { return menu::androidOrKindle(); }
// A device that is neither Android nor Kindle is taken to be iOS.
bool iosDevice() { return ctx().flags.DEVICE && !androidOrKindle(); }

eng::Json levelData(const GameplayScene& s) {
  eng::Json j{{"levelName", s.levelName}};
  // The difficulty key is left out when the scene has none, so the event carries no null.
  if (s.difficulty) j["difficulty"] = *s.difficulty;
  return j;
}

// Used on the way out to the map; a replay goes through replayLevel and keeps world and camera
// running.
void stopPlay(GameplayScene& s) {
  if (s.world) s.world->stop();
  if (s.playCamera) s.playCamera->fitter->stop();
}

// The release point of this frame in HUD coordinates, when the scene is current.
std::optional<eng::Vec2> releaseOnHud(const GameplayScene& s) {
  auto* nav = ctx().nav.get();
  // While another scene, such as the shop hub, is current, releases belong to it and must not
  // press the popup's buttons underneath. Without a navigator this check is skipped.
  if (!s.hudLayer || (nav && nav->currentScene().get() != &s)) return std::nullopt;
  return menu::releasedOn(*s.hudLayer);
}

void clearEvent() {
  if (GameState* g = menu::state()) g->event.reset();
}

std::string webPage() {
  auto* o = menu::online();
  return o ? o->settings.value(setting::kGameWebUrl) : std::string();
}

StatusTweetLevel tweetLevel(const LevelResultRecord& r) {
  StatusTweetLevel t;
  t.overworldName = r.overworldName;
  t.nodeId = r.nodeId;
  t.difficulty = r.difficulty;
  t.nameText = r.nameText;
  t.score = r.score;
  return t;
}

// Gives an empty text when the shell or its share texts are absent. Only the Facebook post passes
// useName as true.
std::string statusText(const LevelResultRecord& r, bool useName = false) {
  auto* shell = ShellContext::current();
  return shell && shell->shareTexts ? shell->shareTexts->ComposeStatusTweet(tweetLevel(r), useName) : std::string();
}

// The replay in place, shared by both popups.
void replayLevel(GameplayScene& s) {
  s.restartLevel();
  if (s.cheatButton) s.cheatButton->setVisible(true);
  if (s.pauseButton) s.pauseButton->setVisible(true);
}

// The shop gets these by position: costume first, trail second. Each locks the scene when called,
// so a call after the scene is gone does nothing. Without a Lua runtime the list is empty.
Args shopCallbacks(const WeakScene& weak) {
  Args args;
  auto* lua = ctx().lua;
  if (!lua) return args;
  args.push_back(lua::Value(lua->makeFunction("changeCannonCostume", [weak](lua::Args&) {
    if (auto s = weak.lock()) s->changeCannonCostume();
    return std::vector<lua::Value>{};
  })));
  args.push_back(lua::Value(lua->makeFunction("changeTrail", [weak](lua::Args&) {
    if (auto s = weak.lock(); s && s->wolf) s->wolf->changeTrail();
    return std::vector<lua::Value>{};
  })));
  return args;
}

// The shop hub over the level until it raises its done event.
eng::Task<> visitShop(WeakScene weak, std::shared_ptr<SuccessPopup> popup) {
  // Clicks stay off until the shop is done, and the coins are refreshed before they come back,
  // since a purchase may have changed the total.
  popup->setClickEnabled(false);
  co_await endpopup::visitShopHub(shopCallbacks(weak));
  popup->updateCoins();
  popup->setClickEnabled(true);
}

// The next release on the HUD while the scene is current; none once the scene is gone.
eng::Task<std::optional<eng::Vec2>> nextRelease(WeakScene weak) {
  for (;;) {
    // Waiting comes before looking, so the release that ended the previous call is not read a
    // second time in the same frame. The lock is local to the loop body and is dropped before the
    // next wait.
    co_await eng::nextFrame();
    auto s = weak.lock();
    if (!s) co_return std::nullopt;
    if (auto at = releaseOnHud(*s)) co_return at;
  }
}

// Coins and the session mark are set before saveGame, so the save sees them. The reward does not
// depend on the scene; only the thank-you message does.
void rewardShare(double coins, const char* event, const char* message, bool facebook, WeakScene weak,
                 const eng::Json& data) {
  if (GameState* g = menu::state()) {
    g->coins += coins;
    if (facebook)
      g->FBpostThisSession = true;
    else
      g->tweetedThisSession = true;
  }
  menu::logEvent(event, data);
  menu::saveGame();
  if (auto s = weak.lock()) s->showMessage(message);
}

void postToFacebook(const WeakScene& weak, const LevelResultRecord& record) {
  // A missing connection is told to the player, whereas a switched-off or absent Facebook service
  // ends quietly on the next check.
  if (!menu::connected()) {
    menu::pushMessage(texts::kNetworkRequired);
    return;
  }
  auto* o = menu::online();
  if (!ctx().flags.USE_FACEBOOK.value_or(false) || !o || !o->facebook) return;
  menu::logEvent(texts::kFacebookShown);
  o->facebook->setDialogFailure([] {
    eng::logLine(texts::kFacebookDeclined);
    menu::logEvent(texts::kFacebookCanceled);
  });
  // The dialog may answer after the scene is gone. The 20 coins are still added and saved then,
  // and only the message is skipped.
  o->facebook->setDialogSuccess([weak] {
    if (GameState* g = menu::state()) g->coins += kShareReward;
    menu::logEvent(texts::kFacebookSuccess);
    menu::saveGame();
    if (auto s = weak.lock()) s->showMessage(texts::kThanksPost);
    if (GameState* g = menu::state()) g->FBpostThisSession = true;
  });
  o->facebook->postToFeed(webPage(), std::nullopt, texts::kFeedName, statusText(record, true), texts::kFeedDescription,
                          texts::kFeedMessage);
}

// The reminder on iOS devices, once a run: 1 s after the win.
eng::Task<> remindLater(WeakScene weak) {
  co_await eng::waitSeconds(1);
  GameState* g = menu::state();
  auto s = weak.lock();
  if (!g || !s) co_return;
  // Marked only once the scene is known to be there, so leaving within the second does not use up
  // the session's reminder.
  g->remindedThisSession = true;
  s->showMessage(texts::kSocialReminder);
}

// Stay waits for the next release; Leave and Replay both end the win coroutine, as its popup is
// finished with.
enum class Outcome { Stay, Leave, Replay };

// Tests the buttons in order and acts on the first one hit. The shop is only reported through the
// shop flag, because opening it has to be awaited and this is a plain function; winEnd does that.
Outcome onWinRelease(const WeakScene& weak, GameplayScene& s, SuccessPopup& popup, eng::Vec2 at, bool& shop) {
  if (popup.nextInside(at.x, at.y)) {
    menu::logEvent(texts::kWinToMap, levelData(s));
    // Play is stopped and the pending event cleared before navEvent starts the way out.
    stopPlay(s);
    clearEvent();
    s.navEvent(GameplayScene::EVENT_WIN);
    return Outcome::Leave;
  }
  if (popup.restartInside(at.x, at.y)) {
    menu::logEvent(texts::kWinRestart, levelData(s));
    replayLevel(s);
    popup.dismiss();
    clearEvent();
    // The level is being played again, so the back key on Android and Kindle must pause it once
    // more.
    if (androidOrKindle()) s.installPausingBackHandler();
    return Outcome::Replay;
  }
  if (popup.storeInside(at.x, at.y)) {
    shop = true;
    return Outcome::Stay;
  }
  const bool device = ctx().flags.onDevice();
  if (device && popup.facebookInside(at.x, at.y)) {
    if (s.levelResult) postToFacebook(weak, *s.levelResult);
    return Outcome::Stay;
  }
  // This branch and the share sheet below exclude each other by platform, so a release is tested
  // against just one of the two.
  if (!androidOrKindle() && popup.twitterInside(at.x, at.y)) {
    menu::logEvent(texts::kWinTweet, levelData(s));
    auto* pf = ctx().platform;
    if (pf && pf->tweets && pf->tweets->available() && s.levelResult)
      pf->tweets->compose(statusText(*s.levelResult), webPage());
    return Outcome::Stay;
  }
  if (androidOrKindle() && popup.androidSocialInside(at.x, at.y)) {
    eng::logLine(texts::kAndroidShareLog);
    menu::logEvent(texts::kWinAndroidSocial, levelData(s));
    auto* pf = ctx().platform;
    if (pf && pf->shareSheet && pf->shareSheet->available() && s.levelResult)
      pf->shareSheet->share(texts::kShareTitle, texts::kShareSubject, statusText(*s.levelResult) + " " + webPage());
    return Outcome::Stay;
  }
  return Outcome::Stay;
}

// The setup sits in its own block so that its strong scene pointer is released before the loop
// starts waiting.
eng::Task<> winEnd(WeakScene weak) {
  std::shared_ptr<SuccessPopup> popup;
  {
    auto s = weak.lock();
    if (!s) co_return;
    popup = s->successPopup;
    // Built before anything reads it: the popup's breakdown, the tweet listener and the share
    // buttons all use this one record.
    s->levelResult = buildLevelResult(*s);
    if (popup) popup->scoreBreakdown(s->levelResult);
    menu::logEvent(texts::beatEvent(levels::shortLevelName(s->levelName)));
    if (auto* o = menu::online(); o && o->apsalar) ++o->apsalar->levelsCompleted;
    auto* pf = ctx().platform;
    if (ctx().flags.USE_TWITTER.value_or(false) && pf && pf->tweets) {
      // A tweet's success may be reported well after the button was pressed, so the listener locks
      // the scene anew and pays nothing if the scene or its result is gone.
      pf->tweets->setTweetSuccessListener([weak] {
        auto sc = weak.lock();
        if (!sc || !sc->levelResult) return;
        rewardShare(kShareReward, texts::kTweetSuccess, texts::kThanksTweet, false, weak,
                    levelResultData(*sc->levelResult));
      });
    }
    auto* shell = ShellContext::current();
    const GameState* g = menu::state();
    // Reminds only players whose tutorial achievement stands at 100 or more, and not if they were
    // already reminded or have posted to Facebook this session.
    if (iosDevice() && g && shell && shell->achievements &&
        shell->achievements->GetAchievementProgress("tutorialComplete") >= 100 && !g->remindedThisSession &&
        !g->FBpostThisSession)
      runOnce(s->env(), remindLater(weak));
  }
  if (!popup) co_return;
  for (;;) {
    const std::optional<eng::Vec2> at = co_await nextRelease(weak);
    auto s = weak.lock();
    if (!at || !s) co_return;
    bool shop = false;
    const Outcome o = onWinRelease(weak, *s, *popup, *at, shop);
    if (o != Outcome::Stay) co_return;
    // Dropped before the shop is awaited; otherwise this coroutine would keep the scene alive for
    // as long as the shop stays open.
    s.reset();
    if (shop) co_await visitShop(weak, popup);
  }
}

// The losing counterpart of winEnd: no result record is built and nothing is shared, so the
// choices here are the map and a retry. Without a popup it ends at once.
eng::Task<> loseEnd(WeakScene weak) {
  std::shared_ptr<FailurePopup> popup;
  if (auto s = weak.lock()) popup = s->failurePopup;
  if (!popup) co_return;
  popup->failureBreakdown();
  for (;;) {
    const std::optional<eng::Vec2> at = co_await nextRelease(weak);
    auto s = weak.lock();
    if (!at || !s) co_return;
    if (popup->nextInside(at->x, at->y)) {
      menu::logEvent(texts::kFailToMap, levelData(*s));
      stopPlay(*s);
      s->navEvent(GameplayScene::EVENT_LOSE);
      co_return;
    }
    if (popup->restartInside(at->x, at->y)) {
      menu::logEvent(texts::kFailRetry, levelData(*s));
      replayLevel(*s);
      // The popup's own shop may have changed the costume or the trail.
      s->changeCannonCostume();
      if (s->wolf) s->wolf->changeTrail();
      popup->dismiss();
      if (androidOrKindle()) s->installPausingBackHandler();
      co_return;
    }
  }
}

}  // namespace

// Takes a snapshot of the scene's counters, with unset optional values counting as zero or empty.
// It changes neither the scene nor the stored progress.
std::shared_ptr<LevelResultRecord> buildLevelResult(const GameplayScene& s) {
  auto r = std::make_shared<LevelResultRecord>();
  r->difficulty = s.difficulty;
  r->coins = s.coins.value_or(0);
  r->gems = s.gems.value_or(GemCounts{});
  r->score = s.highScore;
  r->shotsTotal = s.totalShots;
  r->shotsLeft = s.shotsLeft.value_or(0);
  r->levelName = s.levelName;
  r->nameText = s.nodeName.value_or("");
  r->queueLeft = s.queueItemCount ? s.queueItemCount() : 0;
  const auto* shell = ShellContext::current();
  // Without a launch record the world name and node id keep the record's defaults.
  if (shell && shell->levelLaunch) {
    const MapRecord& launch = *shell->levelLaunch;
    r->overworldName = launch.worldName;
    if (launch.node) r->nodeId = static_cast<int>(launch.node->id);
  }
  // Comes after the launch block because the lookup needs its world name and node id. If either is
  // not found, the high score keeps its default.
  if (GameState* g = menu::state())
    if (WorldProgress* w = g->world(r->overworldName))
      if (NodeProgress* n = w->node(r->nodeId)) r->highscore = n->highScore;
  return r;
}

// The weak pointer is taken by value, so the coroutine owns its copy while it is suspended and
// does not depend on the caller's.
eng::Task<> runLevelEnd(std::weak_ptr<GameplayScene> scene, bool win) {
  if (win)
    co_await winEnd(scene);
  else
    co_await loseEnd(scene);
}

}  // namespace game
