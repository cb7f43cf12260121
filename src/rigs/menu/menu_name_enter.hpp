#pragma once
// The nickname keyboard "menu-name-enter": 36 character keys (digits and lower-case letters),
// backspace, enter and a space bar under a name field. It slides up when opened, takes at most 16
// characters and slides away when dismissed. Callers: init, wait until hasName, dismiss, and
// store getName as the player's nickname.
#include <memory>
#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"

namespace game {

class Environment;
class Scene;

struct MenuNameEnterDef {
  std::shared_ptr<Layer> layer;
};

class NameKeyboard {
 public:
  static constexpr std::size_t kMaxChars = 16;
  static constexpr double kHiddenX = -450, kHiddenY = -500, kShownY = 275;
  static constexpr double kSlideSeconds = 0.5;
  static constexpr float kShadeOpacity = 0.6f;

  eng::Task<> init();
  bool hasName() const { return !typing; }
  eng::Task<> dismiss();
  // Saves the game, then returns the typed name ("" when nothing was typed).
  std::string getName();

  struct Key {
    char ch = 0;  // 0: backspace, enter or space bar
    std::shared_ptr<Sprite> sprite;
    std::shared_ptr<Textbox> label;
  };
  std::vector<Key> keys;  // the 36 character keys
  Key backspace, enter, space;
  std::shared_ptr<Sprite> field, background;
  std::shared_ptr<Sprite> shade;  // darkens the screen behind while the keyboard is up
  std::shared_ptr<Textbox> fieldText;
  std::shared_ptr<Group> group;
  std::string typed;
  bool typing = false;

 private:
  friend std::shared_ptr<NameKeyboard> loadMenuNameEnter(Environment&, const MenuNameEnterDef&);
  static eng::Task<> input(std::weak_ptr<NameKeyboard> weak);
  void showAll(bool v);
  std::shared_ptr<Layer> layer_;
  std::shared_ptr<Thread> thread_;
  std::weak_ptr<NameKeyboard> self_;
  std::weak_ptr<Scene> scene_;
  std::shared_ptr<void> hold_;  // while shown, the keyboard is modal
};

std::shared_ptr<NameKeyboard> loadMenuNameEnter(Environment& env, const MenuNameEnterDef& def);

namespace menu::texts {
inline constexpr const char* kEnterNickname = "enter nickname";
}

}  // namespace game
