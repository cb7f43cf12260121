/*
 * Builds an on-screen keyboard and runs it as a per-frame touch loop that edits one string. The
 * loader lays everything out hidden; init claims the scene's input, slides the group up, and only
 * then starts the loop and sets typing. A release on enter merely clears typing, which callers see
 * through hasName, and the loop goes on until dismiss stops its thread. Since typing starts out
 * false, hasName is also true before init has finished, so callers must await init before they
 * poll it.
 */
#include "rigs/menu/menu_name_enter.hpp"

#include "code/elements/environment.hpp"
#include "engine/anim/seek_move.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {

void NameKeyboard::showAll(bool v) { group->setVisible(v); }

eng::Task<> NameKeyboard::init() {
  auto g = group;
  // Taken before the slide begins, so the input is already held while the keys are still moving;
  // dismiss gives it back.
  hold_ = menu::holdInput(scene_.lock(), this);
  showAll(true);
  // The keyboard is modal: the screen behind it darkens while it slides up.
  shade->setColor(0, 0, 0, 0);
  shade->setVisible(true);
  // Not awaited: the shade fades alongside the slide below, over the same duration.
  eng::seekColor(menu::actions(), shade, 0, 0, 0, kShadeOpacity, kSlideSeconds, eng::Ease::Smooth);
  co_await menu::seekLoc(g, kHiddenX, kShownY, kSlideSeconds, eng::Ease::Smooth);
  // The loop gets a weak pointer because the keyboard owns the thread that runs it.
  thread_->run(input(self_));
  typing = true;
}

eng::Task<> NameKeyboard::dismiss() {
  typing = false;
  thread_->stop();
  auto g = group;
  eng::seekColor(menu::actions(), shade, 0, 0, 0, 0, kSlideSeconds, eng::Ease::Smooth);
  co_await menu::seekLoc(g, kHiddenX, kHiddenY, kSlideSeconds, eng::Ease::Smooth);
  showAll(false);
  shade->setVisible(false);
  // Released last, so the screen behind gets its input back only once the keyboard is out of
  // sight.
  hold_.reset();
}

std::string NameKeyboard::getName() {
  menu::saveGame();
  return typed;
}

namespace {
void scale(const NameKeyboard::Key& k, double s) {
  k.sprite->setScl(s, s);
  if (k.label) k.label->setScl(s, -s);  // text boxes draw y-down
}
}  // namespace

eng::Task<> NameKeyboard::input(std::weak_ptr<NameKeyboard> weak) {
  for (;;) {
    co_await eng::nextFrame();
    // Locked afresh after each wait, so the loop does not keep the keyboard alive between frames
    // and ends when it is gone.
    auto kb = weak.lock();
    if (!kb) co_return;
    if (!menu::takesTouch(kb->scene_.lock(), kb.get())) continue;
    const auto t = menu::touch();
    const auto p = menu::pointOn(*kb->layer_);
    if (t.released) {
      bool changed = false;
      for (auto& k : kb->keys) {
        if (!menu::hits(*k.sprite, p)) continue;
        scale(k, 1);
        // The comma puts both the append and the flag under the length check: with 16 characters
        // typed, a key still shrinks back but adds nothing.
        if (kb->typed.size() < kMaxChars) kb->typed += k.ch, changed = true;
      }
      if (menu::hits(*kb->backspace.sprite, p)) {
        // pop_back needs a non-empty string. The field is rewritten either way, so a backspace
        // before any typing replaces the prompt with an empty text.
        if (!kb->typed.empty()) kb->typed.pop_back();
        changed = true;
        scale(kb->backspace, 1);
      } else if (menu::hits(*kb->enter.sprite, p)) {
        kb->typing = false;
        scale(kb->enter, 1);
      } else if (menu::hits(*kb->space.sprite, p)) {
        if (kb->typed.size() < kMaxChars) kb->typed += ' ';
        changed = true;
        scale(kb->space, 1);
      }
      if (changed) kb->fieldText->setText(kb->typed);
    } else if (t.held) {
      // Character keys are rescaled on every held frame, so a finger sliding from one to the next
      // shrinks the first and enlarges the second.
      for (auto& k : kb->keys) scale(k, menu::hits(*k.sprite, p) ? 1.1 : 1);
      for (auto* k : {&kb->backspace, &kb->enter, &kb->space})
        if (menu::hits(*k->sprite, p)) scale(*k, 1.1);
    }
  }
}

std::shared_ptr<NameKeyboard> loadMenuNameEnter(Environment& env, const MenuNameEnterDef& def) {
  auto kb = std::make_shared<NameKeyboard>();
  kb->self_ = kb;
  kb->layer_ = def.layer;
  kb->scene_ = env.scene();
  const auto& L = def.layer;
  kb->group = menu::group(env, NameKeyboard::kHiddenX, NameKeyboard::kHiddenY);
  kb->shade = menu::modalShade(env, L, 998);
  kb->shade->setVisible(false);
  kb->field = menu::picture(env, L, "keyboard", SD_KEYBOARD_SPACE_BAR, 440, -130, 1000, kb->group);
  kb->field->setScl(1.9, 1.1);
  kb->fieldText =
      menu::text(env, L, menu::textSpec("screebie22", 1024, 128, 440, -160, 1001, eng::HAlign::Center), kb->group);
  // The prompt goes to the text box only; typed stays empty, so it can never be returned as a
  // name.
  kb->fieldText->setText(menu::texts::kEnterNickname);
  kb->background = menu::picture(env, L, "keyboard", SD_KEYBOARD_BACKGROUND, 450, -390, 999, kb->group);
  auto key = [&](char ch, unsigned picture, double x, double y, const std::string& label, double labelW) {
    NameKeyboard::Key k;
    k.ch = ch;
    k.sprite = menu::picture(env, L, "keyboard", picture, x, y, 1000, kb->group);
    if (!label.empty()) {
      k.label = menu::text(env, L, menu::textSpec("screebie22", labelW, 128, x, y - 30, 1001, eng::HAlign::Center),
                           kb->group);
      k.label->setText(label);
    }
    return k;
  };
  const struct {
    double y, x0;
    const char* keys;
  } rows[] = {{-225, 63, "1234567890"}, {-305, 95, "qwertyuiop"}, {-385, 63, "asdfghjkl"}, {-464, 159, "zxcvbnm"}};
  // Keys stand 80 units apart from the row's x0: in the second row "e" has index 2 and lands at 95
  // + 160 = 255.
  for (const auto& r : rows)
    for (int i = 0; r.keys[i]; ++i)
      kb->keys.push_back(key(r.keys[i], SD_KEYBOARD_NORMAL_KEY, r.x0 + 80 * i, r.y, std::string(1, r.keys[i]), 128));
  kb->backspace = key(0, SD_KEYBOARD_BACKSPACE, 811, -385, "", 0);
  kb->enter = key(0, SD_KEYBOARD_ENTER_KEY, 752, -464, "", 0);
  kb->space = key(0, SD_KEYBOARD_SPACE_BAR, 409, -549, "space", 512);
  kb->thread_ = makeThread(env);
  kb->showAll(false);
  return kb;
}

}  // namespace game
