/*
 * Runs the social tray of the title: leaderboards, tweet or share sheet, feed post, and the toast
 * that announces a reward. The input coroutine sorts each release to an icon and waits through
 * leaderboardFlow, which may ask for a nickname and register it before the boards open. Rewards
 * arrive later, through callbacks set on the tweet and Facebook services, and are added to the
 * game state and then saved. Coroutines and callbacks hold the tray weakly and lock it again after
 * each long wait.
 */
#include "rigs/menu/menu_tray_social.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_gamecenter.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "shell/game_state_store.hpp"
#include "shell/share/share_texts.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

// Null when no game context is current, so callers test the result before using a service.
eng::Platform* platform() {
  auto* c = GameContext::current();
  return c ? c->platform : nullptr;
}

std::string webAddress() {
  auto* o = menu::online();
  return o ? o->settings.value(setting::kGameWebUrl) : std::string();
}

std::string mainTweet(bool useName) {
  auto* c = ShellContext::current();
  auto* s = c ? c->shareTexts : nullptr;
  return s ? s->ComposeMainTweet(useName) : std::string();
}

bool useTwitter() {
  auto* c = GameContext::current();
  return c && c->flags.USE_TWITTER.value_or(false);
}

bool useFacebook() {
  auto* c = GameContext::current();
  return c && c->flags.USE_FACEBOOK.value_or(false);
}

bool iosDevice() {
  auto* c = GameContext::current();
  return c && c->flags.DEVICE;
}

bool canTweet() {
  auto* p = platform();
  return p && p->tweets && p->tweets->canCompose();
}

// Adds the coins in memory; both callers save right after, and the save has to stay behind this
// call for the reward to be written.
void payReward(double coins) {
  if (auto* gs = menu::state()) gs->coins += coins;
}

}  // namespace

void SocialTray::iconsVisible(bool v) {
  background->setVisible(v);
  boardsIcon->setVisible(v);
  postIcon->setVisible(v && useFacebook());
  const bool middle = v && (useTwitter() || menu::androidOrKindle());
  middleIcon->setVisible(middle);
  // On iOS a device that cannot compose tweets still shows the icon, but greyed, and a tap on it
  // then does nothing. The colour is set back to white otherwise, because this runs again whenever
  // the icons are shown.
  if (middle && iosDevice() && !canTweet())
    middleIcon->setColor(0.3f, 0.3f, 0.3f, 1);
  else
    middleIcon->setColor(1, 1, 1, 1);
}

// The open handler is installed when the tray starts to open and the close handler when it starts
// to close, on Android and Kindle alone. Called without arguments, as at the end of
// leaderboardFlow, it passes an empty handler on.
void SocialTray::toggleShow(BackHandler open, BackHandler close) {
  if (animating) return;
  animating = true;
  if (hidden) {
    if (menu::androidOrKindle()) menu::setBackHandler(std::move(open));
    hidden = false;
    machine_->goTo(open_);
  } else {
    if (menu::androidOrKindle()) menu::setBackHandler(std::move(close));
    hidden = true;
    machine_->goTo(close_);
  }
}

// Leaves the back handler as it is, and works in the middle of an animation, unlike toggleShow.
void SocialTray::forceClose() {
  if (hidden) return;
  animating = true;
  hidden = true;
  machine_->goTo(close_);
}

// Does not cancel leaderboardFlow: if that is waiting on the panel, it still runs its closing
// steps once the panel reports inactive.
void SocialTray::closeBoards() {
  boardsActive_ = false;
  boards->dismiss();
}

void SocialTray::toast(const std::string& text) {
  toastText->setText(text);
  toastThread_->run(toastRun(self_));
}

void SocialTray::tweetCompleted() {
  payReward(kReward);
  menu::logEvent("MMtweetSuccess");
  menu::saveGame();
  toast(menu::texts::kTweetThanks);
  if (auto* gs = menu::state()) gs->tweetedThisSession = true;
}

// Shows the toast for about 2 s in all: 0.25 growing, 1.5 standing, 0.25 shrinking. The group is
// held strongly so the motion can finish without the tray, while the text is cleared only if the
// tray still exists.
eng::Task<> SocialTray::toastRun(std::weak_ptr<SocialTray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  auto g = t->toastGroup;
  t.reset();
  g->setScl(0, 0);
  g->setVisible(true);
  co_await menu::seekScl(g, 1, 1, 0.25, eng::Ease::SoftEaseIn);
  co_await eng::waitSeconds(1.5);
  co_await menu::seekScl(g, 0, 0, 0.25, eng::Ease::SoftEaseOut);
  g->setVisible(false);
  if (auto q = weak.lock()) q->toastText->setText("");
}

namespace {
// Registers the nickname with the cloud and waits until the reply set the id (or no request went).
eng::Task<> addUser(const std::string& name) {
  auto* o = menu::online();
  if (!o || !o->cloudscores || !o->cloudscores->addUser(name)) co_return;
  // There is no time limit. The state is fetched anew each frame, because it may be gone by then,
  // which also ends the wait.
  for (;;) {
    co_await eng::nextFrame();
    auto* gs = menu::state();
    if (!gs || gs->currentPlayerUniqueID) co_return;
  }
}
}  // namespace

// Takes the player to the boards in steps, skipping those already done. A player without a name
// sees the prompt: "ok" leads to the keyboard, registration and then the boards, while "no" goes
// straight to the boards without a name.
eng::Task<> SocialTray::leaderboardFlow(std::weak_ptr<SocialTray> weak) {
  auto* p = platform();
  auto* gs = menu::state();
  if (!gs) co_return;
  if (p && p->gameCenter && p->gameCenter->available()) {
    // The Game Center alias fills in a missing name only, so a nickname already chosen is kept.
    if (!gs->currentPlayerName)
      if (auto alias = p->gameCenter->playerAlias()) gs->currentPlayerName = *alias;
    if (!gs->currentPlayerUniqueID && gs->currentPlayerName) co_await addUser(*gs->currentPlayerName);
  }
  auto t = weak.lock();
  if (!t) co_return;
  // Set before the prompt, not just before the panel, so the settings tray ignores releases during
  // the whole flow and an open reset dialog closes.
  t->boardsActive_ = true;
  bool wantsName = false;
  if (!menu::state()->currentPlayerName) {
    // Everything the prompt loop needs is copied out, so the tray itself can be let go while the
    // player decides.
    auto prompt = t->prompt;
    auto ok = t->promptOk, no = t->promptNo;
    auto layer = t->def_.layer;
    auto shared = t->def_.shared;
    auto scene = t->scene_.lock();
    const void* owner = prompt.get();
    // The prompt is modal: nothing else of the title takes a touch while it is up.
    auto hold = menu::holdInput(scene, owner);
    // From here until the next lock, t is null; only the copies above may be used.
    t.reset();
    prompt->setVisible(true);
    shared->dialogOn = true;
    co_await menu::bounce(prompt);
    for (;;) {
      co_await eng::nextFrame();
      auto at = menu::releasedOn(*layer);
      if (!at || !menu::takesTouch(scene, owner)) continue;
      if (menu::hits(*ok, *at)) {
        wantsName = true;
        break;
      }
      if (menu::hits(*no, *at)) break;
    }
    prompt->setVisible(false);
    shared->dialogOn = false;
    t = weak.lock();
    if (!t) co_return;
  }
  if (wantsName) {
    auto kb = t->keyboard;
    t.reset();
    co_await kb->init();
    while (!kb->hasName()) co_await eng::nextFrame();
    co_await kb->dismiss();
    if (auto* s = menu::state()) s->currentPlayerName = kb->getName();
    t = weak.lock();
    if (!t) co_return;
  }
  gs = menu::state();
  // CLOUD_UNAVAILABLE counts as having no id, so a player stored with it goes through registration
  // again at the next visit.
  if (gs && gs->currentPlayerName &&
      (!gs->currentPlayerUniqueID || *gs->currentPlayerUniqueID == "CLOUD_UNAVAILABLE")) {
    const std::string name = *gs->currentPlayerName;
    t.reset();
    co_await addUser(name);
    t = weak.lock();
    if (!t) co_return;
  }
  // hide_ and show_ form a pair around the panel, and either may be unset.
  if (t->hide_) t->hide_();
  t->boards->activate();
  auto boards = t->boards;
  t.reset();
  while (boards->isActive()) co_await eng::nextFrame();
  t = weak.lock();
  if (!t) co_return;
  t->boardsActive_ = false;
  if (t->show_) t->show_();
  // The boards icon reacts only while the tray is open, so this toggle normally closes the tray
  // after the visit.
  t->toggleShow();
}

eng::Task<> SocialTray::input(std::weak_ptr<SocialTray> weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& t) -> const eng::Layer& { return *t->def_.layer; },
        [](const std::shared_ptr<SocialTray>& t) {
          // Releases are skipped while the Game Center popup is active or the scene withholds
          // touches.
          const bool looks = !t->gameCenter->isActive() && menu::takesTouch(t->scene_.lock());
          return looks ? menu::ReleaseStep::Look : menu::ReleaseStep::Skip;
        });
    if (!r.released()) co_return;
    auto& t = r.owner;
    t->def_.shared->x1 = r.at.x;
    t->def_.shared->y1 = r.at.y;
    if (t->hidden) continue;
    if (menu::hits(*t->boardsIcon, r.at)) {
      // A tap that is not granted is dropped here, without trying the icons below. The other two
      // icons follow the same rule.
      if (!menu::claimTap()) continue;
      t.reset();
      co_await leaderboardFlow(weak);
      continue;
    }
    if (menu::hits(*t->middleIcon, r.at)) {
      if (!menu::claimTap()) continue;
      auto* p = platform();
      // canTweet has already shown that p and its tweet service exist. The reward is not paid here
      // but in tweetCompleted, when the service reports success.
      if (iosDevice() && canTweet()) {
        t->toggleShow();
        menu::logEvent("MMtweetTry");
        p->tweets->compose(mainTweet(false), webAddress());
      } else if (menu::androidOrKindle()) {
        menu::logEvent("MMandroidSocial");
        if (p && p->shareSheet && p->shareSheet->available())
          p->shareSheet->share(menu::texts::kShareChooser, menu::texts::kShareSubject,
                               std::string(menu::texts::kShareText) + " " + webAddress());
      }
      continue;
    }
    if (menu::hits(*t->postIcon, r.at) && menu::onDevice()) {
      if (!menu::claimTap()) continue;
      if (!menu::connected()) {
        menu::pushMessage(std::string(menu::texts::kNetworkRequired));
        continue;
      }
      auto* o = menu::online();
      if (!useFacebook() || !o || !o->facebook) continue;
      o->facebook->setDialogFailure([] { menu::logEvent("FBCanceledMM"); });
      // Set before the post goes out. The coins are paid and saved even if the tray is gone by
      // then; only the toast needs the tray.
      o->facebook->setDialogSuccess([weak] {
        payReward(kReward);
        menu::logEvent("FBSuccessMM");
        menu::saveGame();
        if (auto q = weak.lock()) q->toast(menu::texts::kPostThanks);
      });
      menu::logEvent("FBShownMM");
      o->facebook->postToFeed(webAddress(), std::nullopt, menu::texts::kFeedName, mainTweet(true),
                              menu::texts::kFeedDescription, menu::texts::kFeedMessage);
    }
  }
}

std::shared_ptr<SocialTray> loadMenuTraySocial(Environment& env, const MenuTraySocialDef& def) {
  auto t = std::make_shared<SocialTray>();
  // toast hands this weak pointer to its coroutine; the class has no shared_from_this to get one
  // from.
  t->self_ = t;
  t->def_ = def;
  t->scene_ = env.scene();
  // Filled in on the stored copy, so input and leaderboardFlow can use the record without a null
  // test.
  if (!t->def_.shared) t->def_.shared = std::make_shared<TitleShared>();
  const auto& L = def.layer;
  t->boards = loadMenuBoards(env, {L});
  t->gameCenter = loadMenuGameCenter(env, {L, 0, 0, 110});
  t->keyboard = loadMenuNameEnter(env, {L});
  t->group = menu::group(env);
  t->group->decorateAsUIObject();
  t->group->setLoc(def.x, def.y);
  t->group->setScl(1, 0);
  t->background = menu::picture(env, L, "menuMain", SD_MENU_MAIN_TRAY, 0, 25, 20, t->group);
  // The negative scale mirrors the background picture that the settings tray uses unmirrored.
  t->background->setScl(-1, 1);
  const bool ios = iosDevice();
  t->boardsIcon = menu::picture(env, L, "menuMain", ios ? SD_MENU_MAIN_GAMECENTER : 23, 0, 250, 30, t->group);
  t->middleIcon =
      menu::picture(env, L, "menuMain", menu::androidOrKindle() ? 24 : SD_MENU_MAIN_TWITTER, 0, 167.5, 30, t->group);
  t->postIcon = menu::picture(env, L, "menuMain", SD_MENU_MAIN_FACEBOOK, 0, 85, 30, t->group);
  t->iconsVisible(false);

  t->prompt = menu::group(env);
  // Drawn over everything of the title (its buttons stand at 40, the leaderboard panel up to 101).
  auto box = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 990, t->prompt);
  box->setScl(1.6, 1.6);
  auto text = menu::text(env, L, menu::textSpec("screebie16", 600, 240, 0, -14, 1000, eng::HAlign::Center), t->prompt);
  text->setText(menu::texts::kNicknamePrompt);
  t->promptOk = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_OK, -120, -80, 1000, t->prompt, true);
  t->promptNo = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_NO, 120, -80, 1000, t->prompt, true);
  menu::pressFeedback(t->promptOk);
  menu::pressFeedback(t->promptNo);
  t->prompt->setVisible(false);

  t->toastGroup = menu::group(env);
  // At 98 and 99 the toast lies under the nickname prompt, which starts at 990.
  auto toastBox = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 98, t->toastGroup);
  toastBox->setScl(1.3, 1.2);
  t->toastText =
      menu::text(env, L, menu::textSpec("screebie16", 480, 120, 0, 0, 99, eng::HAlign::Center), t->toastGroup);
  t->toastGroup->setVisible(false);
  t->toastThread_ = makeThread(env);

  std::weak_ptr<SocialTray> weak = t;
  if (useTwitter())
    if (auto* p = platform(); p && p->tweets)
      p->tweets->setTweetSuccessListener([weak] {
        if (auto q = weak.lock()) q->tweetCompleted();
      });
  menu::wireTrayStates(env, t);
  return t;
}

}  // namespace game
