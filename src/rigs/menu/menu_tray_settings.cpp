/*
 * Runs the settings tray: the loader builds the icons and a hidden warning dialog, then hands the
 * tray to the shared tray motion, which gets its states through friend access. toggleShow and
 * forceClose flip the hidden flag and send the state machine to the matching state. The input
 * coroutine waits for releases and acts on the icon that was hit; a tap on reset makes it wait
 * until the dialog is answered. Both coroutines take a weak pointer and give up their strong one
 * before long waits, so a waiting coroutine does not keep the tray alive.
 */
#include "rigs/menu/menu_tray_settings.hpp"

#include "code/elements/environment.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_credits.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "shell/game_state_store.hpp"

namespace game {
namespace {
// The light panel of the popUp deck, 480 by 300 where the dialog box is 560 by 340.
constexpr unsigned kLightDialogBox = 20;
// The ratios are about 1.167 and 1.133. Multiplied by the 1.4 and 1.6 used at loading, the panel
// comes out at 784 by 544, just as a 560 by 340 box would.
constexpr double kLightToBoxX = 560.0 / 480, kLightToBoxY = 340.0 / 300;
}  // namespace

bool SettingsTray::creditsActive() const { return roll && roll->isActive(); }
bool SettingsTray::boardsActive() const { return def_.socialTray && def_.socialTray->boardsActive(); }

void SettingsTray::iconsVisible(bool v) {
  for (auto& s : {background, reset, sound, credits}) s->setVisible(v);
}

void SettingsTray::toggleShow() {
  // A toggle is dropped, not queued, while the tray moves or a dialog is up. Since hidden flips
  // before the motion starts, it tells where the tray is heading, not what is drawn at the moment.
  if (animating || shared->dialogOn) return;
  animating = true;
  hidden = !hidden;
  machine_->goTo(hidden ? close_ : open_);
}

// Unlike toggleShow, this does not look at animating or dialogOn, so it can turn round a tray that
// is still opening.
void SettingsTray::forceClose() {
  if (hidden) return;
  hidden = true;
  animating = true;
  machine_->goTo(close_);
}

eng::Task<> SettingsTray::resetDialog(std::weak_ptr<SettingsTray> weak) {
  auto t = weak.lock();
  if (!t) co_return;
  // These copies let the strong pointer go before the first wait while the picture, the shared
  // record and the scene stay usable. The owner address serves as a token for the input hold and
  // is not dereferenced.
  auto box = t->dialogBox;
  auto shared = t->shared;
  auto scene = t->scene_.lock();
  const void* owner = t.get();
  // The warning is modal: nothing else of the title takes a touch while it is up.
  auto hold = menu::holdInput(scene, owner);
  t->dialog->setVisible(true);
  shared->dialogOn = true;
  t.reset();
  co_await menu::bounce(box);
  bool confirmed = false;
  for (;;) {
    co_await eng::nextFrame();
    auto q = weak.lock();
    if (!q) co_return;
    // Passing the same owner as the hold lets the dialog ask for its own touches; input asks
    // without an owner.
    if (!menu::takesTouch(scene, owner)) continue;
    if (auto at = menu::releasedOn(*q->def_.layer)) {
      if (menu::hits(*q->ok, *at)) {
        confirmed = true;
        break;
      }
      if (menu::hits(*q->no, *at)) break;
    } else if (q->boardsActive()) {
      // On a frame without a release, an open leaderboard ends the dialog as a "no": confirmed
      // stays false and the save is untouched.
      break;
    }
  }
  auto q = weak.lock();
  if (!q) co_return;
  q->dialog->setVisible(false);
  if (confirmed) {
    q->glass_->play();
    if (auto* s = menu::store()) {
      // The state is reset first and written second, so the file receives the fresh state.
      InitGamestate(*s, true);
      saveGame(*s);
    }
  }
  q->shared->dialogOn = false;
}

eng::Task<> SettingsTray::input(std::weak_ptr<SettingsTray> weak) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [](auto& t) -> const eng::Layer& { return *t->def_.layer; },
        [](const std::shared_ptr<SettingsTray>& t) {
          const bool looks = !t->boardsActive() && menu::takesTouch(t->scene_.lock());
          return looks ? menu::ReleaseStep::Look : menu::ReleaseStep::Skip;
        });
    if (!r.released()) co_return;
    auto& t = r.owner;
    // The release point is recorded before the hidden test, so the shared record follows taps made
    // while the tray is closed too.
    t->shared->x1 = r.at.x;
    t->shared->y1 = r.at.y;
    if (t->hidden) continue;
    if (menu::hits(*t->reset, r.at)) {
      // The owner is released before the wait, since r lives on in this suspended coroutine. No
      // other icon is handled until the dialog returns.
      t.reset();
      co_await resetDialog(weak);
    } else if (menu::hits(*t->sound, r.at)) {
      menu::logEvent("MMtogSound");
      t->muted = !t->muted;
      t->sound->setIndex(t->muted ? SD_MENU_MAIN_NOSOUND : SD_MENU_MAIN_SOUND);
      if (auto* s = menu::store()) setSystemMute(*s, t->muted);
      menu::saveGame();
    } else if (menu::hits(*t->credits, r.at)) {
      t->roll->activate(t->inputSwitch_);
    }
  }
}

std::shared_ptr<SettingsTray> loadMenuTraySettings(Environment& env, const MenuTraySettingsDef& def) {
  auto t = std::make_shared<SettingsTray>();
  t->def_ = def;
  t->shared = def.shared ? def.shared : std::make_shared<TitleShared>();
  t->scene_ = env.scene();
  const auto& L = def.layer;
  auto* gs = menu::state();
  // With no game state, or with the setting never stored, the tray starts unmuted.
  t->muted = gs && gs->SOUND_MUTED.value_or(false);
  t->group = menu::group(env);
  t->group->decorateAsUIObject();
  t->group->setLoc(def.x, def.y);
  // A vertical scale of 0 folds the column flat, the closed shape that matches hidden being true
  // at the start.
  t->group->setScl(1, 0);
  t->background = menu::picture(env, L, "menuMain", SD_MENU_MAIN_TRAY, 0, 25, 20, t->group);
  t->reset = menu::picture(env, L, "menuMain", SD_MENU_MAIN_NUKE, 0, 250, 30, t->group);
  t->sound =
      menu::picture(env, L, "menuMain", t->muted ? SD_MENU_MAIN_NOSOUND : SD_MENU_MAIN_SOUND, 0, 167.5, 30, t->group);
  t->credits = menu::picture(env, L, "menuMain", SD_MENU_MAIN_CREDITS, 0, 85, 30, t->group);
  t->iconsVisible(false);

  t->dialog = menu::group(env);
  // Drawn over everything of the title (its buttons stand at 40, the leaderboard panel up to 101).
  // The warning is dark red, so it stands on a light panel drawn at the dialog box's size.
  t->dialogBox = menu::picture(env, L, "popUp", kLightDialogBox, 0, 0, 990, t->dialog);
  t->dialogBox->setScl(1.4 * kLightToBoxX, 1.6 * kLightToBoxY);
  auto text = menu::text(env, L, menu::textSpec("screebie16", 600, 240, 0, -14, 1000, eng::HAlign::Center), t->dialog);
  text->setText(menu::texts::kResetWarning);
  t->ok = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_OK, -120, -80, 1000, t->dialog, true);
  t->no = menu::picture(env, L, "popUp", SD_POPUP_DIALOG_NO, 120, -80, 1000, t->dialog, true);
  menu::pressFeedback(t->ok);
  menu::pressFeedback(t->no);
  t->dialog->setVisible(false);

  t->roll = loadMenuCredits(env, {L});
  t->glass_ = makeSound(env, "resources/sound/Wolf_Impact_Glass_1.L.wav");
  menu::logEvent("watchedCredits");
  menu::wireTrayStates(env, t);
  return t;
}

}  // namespace game
