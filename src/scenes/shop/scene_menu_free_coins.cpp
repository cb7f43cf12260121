/*
 * Builds a popup whose rows start an invite, a tweet, a registration page, a video or the offer
 * wall. One input coroutine waits for a release, finds the row under it and runs that row's
 * starter function. The invite and tweet starters raise a flag in Pending; a success callback
 * later clears it and pays through payReward, even when the popup has closed by then. Callbacks
 * and coroutines hold the scene weakly and lock it before they touch it. The registration row and
 * the video button are brought up to date at build and again while the loop waits.
 */
#include "scenes/shop/scene_menu_free_coins.hpp"

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/services/settings.hpp"
#include "code/util/url.hpp"
#include "engine/log.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/function_ref.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_texts.hpp"
#include "shell/game_state_store.hpp"
#include "shell/share/share_texts.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game {
namespace {

namespace texts = shop::texts;
using Weak = std::weak_ptr<MenuFreeCoinsScene>;

// Rewards asked for and not yet paid, by kind. The platform keeps its listeners after the popup
// has gone, so this outlives any one popup (it lives as long as the game): one request pays at
// most once.
struct Pending {
  // Raised just before the request goes out and cleared by the first success. A failed invite
  // dialog clears its flag too.
  bool tweet = false, invite = false;
};
Pending& pending() { return ctx().perGame<Pending>(); }

eng::Platform* platform() { return ctx().platform; }
// An unset flag counts as false.
bool flag(const std::optional<bool>& f) { return f.value_or(false); }

// Grows the thanks box, holds it for 1.5 seconds and shrinks it again. The group is kept by a
// shared pointer across the waits but the scene is not, so the popup can go away halfway; the
// scene is locked a second time only to hide the box and empty its text.
eng::Task<> thankYou(Weak weak) {
  std::shared_ptr<Sprite> box;
  std::shared_ptr<Group> group;
  if (auto s = lockLive(weak)) {
    group = s->thanks;
    box = s->thanksBox;
    s->thanks->setScl(0, 0);
    s->thanks->setVisible(true);
  }
  // The group is null when the popup had already gone at the start, and there is nothing to
  // animate.
  if (!group) co_return;
  co_await menu::seekScl(group, 1, 1, 0.25, eng::Ease::SoftEaseIn);
  co_await eng::waitSeconds(1.5);
  co_await menu::seekScl(group, 0, 0, 0.25, eng::Ease::SoftEaseOut);
  if (auto s = lockLive(weak)) {
    s->thanks->setVisible(false);
    s->thanksText->setText("");
  }
}

// Pays a social reward: the coins and the save at once, whether or not the popup still stands;
// the thanks and the caller's counters only while it does.
void payReward(const Weak& weak, const char* event, const char* thanks) {
  auto* gs = menu::state();
  // With no game state there is nothing to credit, so no event is logged and nothing is saved.
  if (!gs) return;
  gs->coins += MenuFreeCoinsScene::kReward;
  shop::logEvent(event);
  // Saved before the popup is looked at, so a reward that arrives after it has closed is kept: 100
  // coins become 120 and are saved either way.
  menu::saveGame();
  auto s = lockLive(weak);
  if (!s) return;
  if (s->onCoinsChanged.isFunction()) {
    // An std::exception from the caller's handler is logged and goes no further, so the thanks
    // still appear and the coins stay paid.
    try {
      s->onCoinsChanged.asFunction().call();
    } catch (const std::exception& e) {
      eng::logLine(std::string("error: ") + e.what());
    }
  }
  s->thanksText->setText(thanks);
  auto thread = makeThread(s->env());
  thread->run(thankYou(weak));
}

// Runs on a tweet success the platform reports. The flag is cleared before the pay, so a second
// report for the same tweet finds it false and is only logged.
void onTweetSent(const Weak& weak) {
  if (!pending().tweet) {
    eng::logLine(std::string(texts::kUnaskedReward) + "tweet");
    return;
  }
  pending().tweet = false;
  // Needs the game state but not the scene, so it is set even after the popup has closed.
  if (auto* gs = menu::state()) gs->tweetedThisSession = true;
  payReward(weak, texts::kTweetSuccess, texts::kTweetThanks);
}

// The same guard as for a tweet, with the invite's own flag; no session mark is kept for invites.
void onInviteDone(const Weak& weak) {
  if (!pending().invite) {
    eng::logLine(std::string(texts::kUnaskedReward) + "invite");
    return;
  }
  pending().invite = false;
  payReward(weak, texts::kInviteDone, texts::kInviteThanks);
}

// Hides the registration row once the player has registered and closes the gap it leaves.
void followRegistration(MenuFreeCoinsScene& s) {
  auto* gs = menu::state();
  // The visibility test makes this a one-time step: once the row is hidden, later calls return
  // here and the other rows are not moved again.
  if (!gs || !gs->registered || !s.registration->isVisible().value_or(false)) return;
  s.registration->setVisible(false);
  s.registrationLabel->setVisible(false);
  // With no tweet row only the invite has to move. On Android it was built at y 50 with its label
  // at 18 (-32 + 50), and both drop by 50 to 0 and -32. On iOS these are already the places it was
  // built at.
  if (ctx().flags.ANDROID_DEVICE.value_or(false) || (s.iosHost && !s.tweet)) {
    s.invite->setLoc(0, 0);
    s.inviteLabel->setLoc(400, -32);
  } else if (s.iosHost) {
    // With a tweet row both rows move down by 40: the invite label goes from -32 to -72, the tweet
    // label from 47 to 7.
    s.invite->setLoc(0, -40);
    s.inviteLabel->setLoc(400, -72);
    s.tweet->setLoc(0, -40);
    s.tweetLabel->setLoc(400, 7);
  }
}

// Greys the button when the ad service is available but no zone is set or the zone has no video
// ready. Without an available ad service the button stays white and counts as available.
void followVideo(MenuFreeCoinsScene& s) {
  auto* p = platform();
  const auto& zone = ctx().freeCoinsZone;
  if (p && p->videoAds && p->videoAds->available() && !(zone && p->videoAds->isVideoReady(*zone))) {
    s.video->setColor(0.5f, 0.5f, 0.5f, 1);
    s.videoAvailable = false;
  } else {
    s.video->setColor(1, 1, 1, 1);
    s.videoAvailable = true;
  }
}

// A null part is never hit, so rows that were not built can be tested like the others.
template <class P>
bool on(const std::shared_ptr<P>& p, eng::Vec2 at) {
  return p && menu::hits(*p, at);
}

void openOfferWall() {
  auto* p = platform();
  // All of these must hold before the wall opens; if one fails the player gets a message and no
  // event is logged.
  if (!flag(ctx().flags.USE_TAPJOY) || !p || !p->offers || !p->offers->available()) {
    menu::sayNotAvailableHere();
    return;
  }
  eng::Json data;
  auto* gs = menu::state();
  // The event carries the balance before an offer can pay, or 0 without a game state.
  data["coins"] = gs ? gs->coins : 0;
  shop::logEvent(texts::kGoTapjoyFreeCoins, data);
  p->offers->showOfferWall();
}

void sendInvite(const Weak& weak) {
  if (!menu::connected()) {
    menu::pushMessage(texts::kNetworkRequired);
    return;
  }
  auto* o = menu::online();
  if (!flag(ctx().flags.USE_FACEBOOK) || !o || !o->facebook) {
    menu::sayNotAvailableHere();
    return;
  }
  shop::logEvent(texts::kInviteShown);
  // Captures no scene, because it only clears the flag and logs; it works the same after the popup
  // has closed.
  o->facebook->setDialogFailure([] {
    pending().invite = false;
    shop::logEvent(texts::kInviteCancelled);
  });
  o->facebook->setDialogSuccess([weak] { onInviteDone(weak); });
  // Raised before sendRequest: a success reported during that call would otherwise find no pending
  // request and pay nothing.
  pending().invite = true;
  o->facebook->sendRequest(texts::kInviteText);
}

// Leaves silently when the platform cannot compose. The success is handled by the listener that
// build sets, so here only the flag is raised, before the composer opens.
void composeTweet() {
  auto* p = platform();
  if (!p || !p->tweets || !p->tweets->canCompose()) return;
  shop::logEvent(texts::kTweetTry);
  auto* shell = ShellContext::current();
  const std::string text = shell && shell->shareTexts ? shell->shareTexts->ComposeMainTweet() : std::string();
  auto* o = menu::online();
  pending().tweet = true;
  p->tweets->compose(text, o ? o->settings.value(setting::kGameWebUrl) : std::string());
}

void openRegistration() {
  if (!menu::connected()) {
    menu::pushMessage(texts::kNetworkRequired);
    return;
  }
  auto* gs = menu::state();
  auto* p = platform();
  auto* o = menu::online();
  // A player already registered, or a missing state or service, ends here without a message; only
  // a lost connection is told.
  if (!gs || gs->registered || !p || !p->urls || !o) return;
  // The id came from the coin service: it goes into the address form-encoded.
  p->urls->open(o->settings.value(setting::kCloudBaseUrl) + texts::kRegistrationPath + "?" +
                url::encode({{"id", gs->OSMERCloudID.value_or("")}}));
}

void startVideo() {
  shop::logEvent(texts::kFreeVideoStarted);
  shop::playVideo(ctx().freeCoinsZone.value_or(""));
  // Set right after the call to playVideo, without looking at its outcome.
  if (auto* gs = menu::state()) gs->resumesTilNextAd = MenuFreeCoinsScene::kVideoPause;
}

eng::Task<> inputLoop(Weak weak) {
  for (;;) {
    // The second callback refreshes the registration row and the video button before it answers
    // whether to look for a release, so both can change while the popup waits.
    auto r = co_await menu::nextRelease(
        weak, [](auto& s) -> const eng::Layer& { return *s->layer; },
        [](const std::shared_ptr<MenuFreeCoinsScene>& s) {
          followRegistration(*s);
          followVideo(*s);
          return menu::lookWhileCurrent(s);
        });
    if (!r.released()) co_return;
    // Refers into r, so the scene is held for this pass only and let go before the next wait.
    auto& s = r.owner;
    const bool device = menu::onDevice();
    const bool iosOrAndroid = ctx().flags.DEVICE || flag(ctx().flags.ANDROID_DEVICE);
    // The parts are tested in order and the first hit wins. claimTap is asked only after a hit, so
    // a release on empty space claims nothing.
    if (on(s->offerWall, r.at)) {
      if (menu::claimTap()) openOfferWall();
    } else if (on(s->invite, r.at) || on(s->inviteLabel, r.at)) {
      if (menu::claimTap()) sendInvite(weak);
    } else if (s->tweet && (on(s->tweet, r.at) || on(s->tweetLabel, r.at))) {
      if (menu::claimTap()) composeTweet();
    } else if (on(s->registration, r.at) || on(s->registrationLabel, r.at)) {
      if (!menu::claimTap()) continue;
      if (iosOrAndroid)
        openRegistration();
      else
        menu::sayNotAvailableHere();
    } else if (on(s->video, r.at)) {
      if (!menu::claimTap()) continue;
      // On a device with no video ready the tap is claimed and nothing starts.
      if (!device)
        menu::sayNotAvailableHere();
      else if (s->videoAvailable)
        startVideo();
    } else if (on(s->close, r.at)) {
      // The loop goes on after the event; it ends when nextRelease comes back without a release.
      if (menu::claimTap()) s->navEvent(MenuFreeCoinsScene::EVENT_DONE);
    }
  }
}

std::shared_ptr<Textbox> label(MenuFreeCoinsScene& s, const char* text, double h, double x, double y) {
  auto t = menu::text(s.env(), s.layer, menu::textSpec("happyday12", 600, h, x, y, 1002), s.box);
  t->setText(text);
  return t;
}

// Press feedback is added here, so the close button, which build makes with menu::picture
// directly, does not get it.
std::shared_ptr<Sprite> row(MenuFreeCoinsScene& s, unsigned index, double y = 0) {
  auto b = menu::picture(s.env(), s.layer, "popUp", index, 0, y, 1000, s.box, true);
  menu::pressFeedback(b);
  return b;
}

void build(MenuFreeCoinsScene& scene, const Args& args) {
  auto& env = scene.env();
  const double x = menu::numberArg(args, 0), y = menu::numberArg(args, 1);
  // Anything but a function is dropped and leaves onCoinsChanged nil, which payReward tests before
  // the call.
  if (args.size() > 2 && args[2].isFunction()) scene.onCoinsChanged = args[2];
  scene.iosHost = ctx().flags.DEVICE;
  scene.layer = makeLayer(env);
  scene.box = menu::group(env, x, y);
  menu::picture(env, scene.layer, "popUp", 24, 0, 0, 990, scene.box)->setScl(1.2, 1.2);
  auto title = menu::textSpec("happyday16", 400, 100, 0, 105, 1000, eng::HAlign::Center);
  title.text = texts::kFreeCoinsTitle;
  menu::text(env, scene.layer, title, scene.box);

  // Off iOS the invite and registration rows stand 50 units higher (there is no tweet row).
  const double lift = scene.iosHost ? 0 : 50;
  scene.invite = row(scene, 10, lift);
  scene.inviteLabel = label(scene, texts::kInviteLabel, 100, 400, -32 + lift);
  auto* p = platform();
  // Elsewhere tweet and tweetLabel stay null, and both the input loop and followRegistration test
  // for that.
  if (scene.iosHost && p && p->tweets && p->tweets->canCompose()) {
    scene.tweet = row(scene, 9);
    scene.tweetLabel = label(scene, texts::kTweetLabel, 105, 400, 47);
  }
  scene.registration = row(scene, 11, lift);
  scene.registrationLabel = label(scene, texts::kRegisterLabel, 100, 400, -120 + lift);
  scene.video = row(scene, 12);
  scene.offerWall = row(scene, 13);
  scene.close = menu::picture(env, scene.layer, "popUp", 25, 60, 20, 1000, scene.box);

  scene.thanks = menu::group(env);
  scene.thanksBox = menu::picture(env, scene.layer, "popUp", SD_POPUP_DIALOG_BOX, 0, 0, 9800, scene.thanks);
  scene.thanksBox->setScl(1.3, 1.2);
  scene.thanksBox->setColor(1, 1, 1, 1);
  scene.thanksText = menu::text(env, scene.layer,
                                menu::textSpec("screebie16", 480, 120, 0, 0, 9900, eng::HAlign::Center), scene.thanks);
  scene.thanks->setVisible(false);

  Weak weak = std::static_pointer_cast<MenuFreeCoinsScene>(scene.selfScene());
  // Set even when there is no tweet row; the pending flag keeps a success not asked for here from
  // paying.
  if (flag(ctx().flags.USE_TWITTER) && p && p->tweets)
    p->tweets->setTweetSuccessListener([weak] { onTweetSent(weak); });
  // Both calls use parts made above, so they must come after the rows.
  followRegistration(scene);
  followVideo(scene);
  scene.input = makeThread(env);
  scene.input->run(inputLoop(weak));
  scene.onFocus = [weak] {
    if (!menu::androidOrKindle()) return;
    menu::setBackHandler([weak] {
      if (auto s = lockLive(weak)) s->navEvent(MenuFreeCoinsScene::EVENT_DONE);
      return true;
    });
  };
  scene.pushLayer(scene.layer);
}

// A namespace-scope constant: its initialiser registers the scene by name during static
// initialisation, without a call from elsewhere.
const bool registered = [] {
  Registry::instance().addScene<MenuFreeCoinsScene>("scene-menu-free-coins", build);
  return true;
}();

}  // namespace
}  // namespace game
