/*
 * Runs a panel as three states of one machine: it slides in from x = kRestX, waits for one choice
 * and slides out past the other side. loadMenuDifficulty builds the pictures hidden and at rest.
 * spawn then sets the locks and starts slideIn, which leads to waiting; a chosen banner or the
 * back button leads to slideOut, which restores the rest position for the next spawn. The states
 * hold the picker weakly and let go of it while they wait, so dropping the picker ends them.
 */
#include "rigs/menu/menu_difficulty.hpp"

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "engine/log.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/state_constants.hpp"

namespace game {
namespace {
// The words EASY, MEDIUM and HARD: three sprites of the `overworld` deck, drawn over the banners.
constexpr unsigned kLabelSprites = 96;
}  // namespace

void DifficultyPicker::spawn(int levelState) {
  // The number of open difficulties, counted from easy. LEVEL_STATE_COMPLETED_EASY gives 2, so
  // locked becomes {false, false, true}; a state not named here gives 0 and locks all three.
  const int open = levelState == LEVEL_STATE_UNLOCKED           ? 1
                   : levelState == LEVEL_STATE_COMPLETED_EASY   ? 2
                   : levelState == LEVEL_STATE_COMPLETED_MEDIUM ? 3
                   : levelState == LEVEL_STATE_COMPLETED_HARD   ? 3
                                                                : 0;
  for (int i = 0; i < 3; ++i) locked[static_cast<std::size_t>(i)] = i >= open;
  machine_->goTo(slideIn_);
}

eng::Task<> DifficultyPicker::slideIn(std::weak_ptr<DifficultyPicker> weak) {
  auto p = weak.lock();
  if (!p) co_return;
  p->animating = true;
  p->panel->setVisible(true);
  p->back->setVisible(true);
  for (std::size_t i = 0; i < 3; ++i) {
    p->difficulty[i]->setVisible(true);
    p->labels[i]->setVisible(true);
    // Locks are switched on here but not off: an open banner relies on the loader or the last
    // slideOut having hidden its lock and reset its colour.
    if (p->locked[i]) {
      p->locks[i]->setVisible(true);
      p->difficulty[i]->setColor(0.25f, 0.25f, 0.25f, 1);
      p->difficulty[i]->button->setClickEnabled(false);
    } else {
      p->difficulty[i]->button->setClickEnabled(true);
    }
  }
  // A move by an offset, so it ends at 0 only when it starts from kRestX. The buttons group is a
  // child of background and moves by the same offset itself, so the buttons travel from 2000 to 0
  // in root's units while the panel goes from 1000 to 0.
  menu::startMoveLoc(p->background, -kRestX, 0, 0.08, eng::Ease::SoftEaseIn);
  // moveLoc takes its target by reference, so this copy in the coroutine keeps the group alive
  // once the picker is released for the wait.
  auto buttons = p->buttons;
  p.reset();
  co_await menu::moveLoc(buttons, -kRestX, 0, 0.08, eng::Ease::SoftEaseIn);
  if (auto q = weak.lock()) {
    q->back->button->setClickEnabled(true);
    q->machine_->goTo(q->waiting_);
  }
}

eng::Task<> DifficultyPicker::waiting(std::weak_ptr<DifficultyPicker> weak) {
  if (auto p = weak.lock()) p->animating = false;
  for (;;) {
    // The result, with its strong pointer to the picker, lives for one pass of the loop and is
    // gone before the next wait begins.
    auto r = co_await menu::nextRelease(weak, [](auto& p) -> const eng::Layer& { return *p->layer_; });
    if (!r.released()) co_return;
    auto& p = r.owner;
    for (std::size_t i = 0; i < 3; ++i) {
      // This test looks at the picture, not at the button's click flag, so a locked banner has to
      // be ruled out here too.
      if (p->locked[i] || !menu::hits(*p->difficulty[i], r.at)) continue;
      // A release already used elsewhere selects nothing; the picker stays open and waits for the
      // next one.
      if (!menu::claimTap()) break;
      static const char* const notSet[] = {menu::texts::kEasyNotSet, menu::texts::kMediumNotSet,
                                           menu::texts::kHardNotSet};
      const Callback& cb = i == 0 ? p->onEasySelect : i == 1 ? p->onMediumSelect : p->onHardSelect;
      if (cb)
        cb(*p);
      else
        eng::logLine(notSet[i]);
      p->machine_->goTo(p->slideOut_);
      co_return;
    }
  }
}

eng::Task<> DifficultyPicker::slideOut(std::weak_ptr<DifficultyPicker> weak) {
  auto p = weak.lock();
  if (!p) co_return;
  p->animating = true;
  // Clicks go off before the move starts, so no button answers while it slides away.
  p->back->button->setClickEnabled(false);
  for (auto& d : p->difficulty) d->button->setClickEnabled(false);
  menu::startMoveLoc(p->background, -kRestX, 0, 0.1, eng::Ease::SoftEaseOut);
  auto buttons = p->buttons;
  p.reset();
  co_await menu::moveLoc(buttons, -kRestX, 0, 0.1, eng::Ease::SoftEaseOut);
  auto q = weak.lock();
  if (!q) co_return;
  // The move ended at -kRestX. Both groups jump back to +kRestX, the start that slideIn's relative
  // moves count on.
  q->background->setLoc(kRestX, 0);
  q->buttons->setLoc(kRestX, 0);
  q->panel->setVisible(false);
  q->back->setVisible(false);
  for (std::size_t i = 0; i < 3; ++i) {
    q->difficulty[i]->setVisible(false);
    q->labels[i]->setVisible(false);
    q->locks[i]->setVisible(false);
    // slideIn darkens locked banners but does not brighten open ones, so without this a banner
    // unlocked since the last visit would stay dark.
    q->difficulty[i]->setColor(1, 1, 1, 1);
  }
  q->animating = false;
}

std::shared_ptr<DifficultyPicker> loadMenuDifficulty(Environment& env, const MenuDifficultyDef& def) {
  auto p = std::make_shared<DifficultyPicker>();
  p->layer_ = def.layer;
  p->root = menu::group(env);
  p->root->setScl(DifficultyPicker::kScale, DifficultyPicker::kScale);
  p->background = menu::group(env, DifficultyPicker::kRestX, 0, p->root);
  // The offset adds to background's own, which puts the buttons twice as far out as the panel at
  // rest.
  p->buttons = menu::group(env, DifficultyPicker::kRestX, 0, p->background);
  p->panel = menu::picture(env, def.layer, "overworld", SD_OVERWORLD_DIFFICULTY_BACKGROUND, 0, 0, 200, p->background);
  p->back = menu::picture(env, def.layer, "overworld", SD_OVERWORLD_DIFFICULTY_BACK, -210, 125, 201, p->buttons, true);
  struct Row {
    unsigned picture, label;
    double x, lockX, lockY;
  };
  const Row rows[] = {{SD_OVERWORLD_DIFFICULTY_BACON_EASY, kLabelSprites, -110, -105, -67},
                      {SD_OVERWORLD_DIFFICULTY_BACON_MED, kLabelSprites + 1, 18, 25, -69},
                      {SD_OVERWORLD_DIFFICULTY_BACON_HARD, kLabelSprites + 2, 160, 155, -71}};
  for (std::size_t i = 0; i < 3; ++i) {
    p->difficulty[i] = menu::picture(env, def.layer, "overworld", rows[i].picture, rows[i].x, 0, 201, p->buttons, true);
    // The same 0.9 is the normal scale given to pressFeedback, so a released banner returns to the
    // size it started with.
    p->difficulty[i]->setScl(0.9, 0.9);
    menu::pressFeedback(p->difficulty[i], 0.9, 1.0);
    // The word rides on its banner (and its press feedback) but keeps its own colour: a locked
    // banner is tinted dark, its word stays white on its dark outline.
    p->labels[i] = menu::picture(env, def.layer, "overworld", rows[i].label, 0, 0, 202);
    // picture takes only a Group as parent, so the word is attached to its banner sprite
    // separately.
    p->labels[i]->setParent(p->difficulty[i]);
    p->locks[i] = menu::picture(env, def.layer, "overworld", SD_OVERWORLD_DIFFICULTY_LOCK, rows[i].lockX, rows[i].lockY,
                                202, p->buttons);
  }
  menu::pressFeedback(p->back);
  std::weak_ptr<DifficultyPicker> weak = p;
  // Back acts through its own release: from the end of the slide-in until the slide-out begins.
  p->back->button->setClickUpCallback([weak](Element& e, double, double) {
    auto q = weak.lock();
    if (!q || q->animating) return;
    dynamic_cast<Sprite&>(e).setScl(1, 1);
    if (!menu::claimTap()) return;
    if (q->onBackSelect)
      q->onBackSelect(*q);
    else
      eng::logLine(menu::texts::kBackNotSet);
    q->machine_->goTo(q->slideOut_);
  });
  p->back->button->setClickEnabled(false);
  for (auto& d : p->difficulty) d->button->setClickEnabled(false);
  p->panel->setVisible(false);
  p->back->setVisible(false);
  for (std::size_t i = 0; i < 3; ++i) {
    p->difficulty[i]->setVisible(false);
    p->labels[i]->setVisible(false);
    p->locks[i]->setVisible(false);
  }
  p->machine_ = makeStateMachine(env);
  p->slideIn_ = p->machine_->newState();
  p->slideIn_->script([weak] { return DifficultyPicker::slideIn(weak); });
  p->waiting_ = p->machine_->newState();
  p->waiting_->script([weak] { return DifficultyPicker::waiting(weak); });
  p->slideOut_ = p->machine_->newState();
  p->slideOut_->script([weak] { return DifficultyPicker::slideOut(weak); });
  return p;
}

namespace {
// The initializer runs during static initialization and adds the rig to the registry; argument 0
// is the layer.
const bool registered = [] {
  Registry::instance().addRig("menu-difficulty", [](Environment& env, const Args& a) -> Results {
    return {lua::Handle::of("menu-difficulty", loadMenuDifficulty(env, {menu::layerArg(a, 0)}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
