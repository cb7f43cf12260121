#pragma once
// The social tray "menu-tray-social" of the title screen: a column of three icons that grows out
// of the social button. Leaderboards (after making sure the player has a nickname and a cloud id),
// a tweet (iOS) or the share sheet (Android, Kindle), and a feed post; a completed tweet and a
// completed post each pay 20 coins, announced by a toast.
#include <functional>
#include <memory>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/menu/title_shared.hpp"
#include "rigs/menu/tray_motion.hpp"

namespace game {

class BoardsPanel;
class Environment;
class GameCenterPopup;
class NameKeyboard;
class Scene;

struct MenuTraySocialDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  std::shared_ptr<TitleShared> shared;
};

class SocialTray {
 public:
  static constexpr double kReward = 20;
  using BackHandler = std::function<bool()>;

  void toggleShow(BackHandler open = nullptr, BackHandler close = nullptr);
  void forceClose();
  bool isHidden() const { return hidden; }
  bool boardsActive() const { return boardsActive_; }
  void closeBoards();
  void hideFunction(std::function<void()> fn) { hide_ = std::move(fn); }
  void showFunction(std::function<void()> fn) { show_ = std::move(fn); }
  // Shows the reward toast with the text (restarting a toast under way).
  void toast(const std::string& text);
  // What a completed tweet does (the app-wide tweet-success notice calls it).
  void tweetCompleted();

  bool hidden = true, animating = false;
  std::shared_ptr<Group> group, prompt, toastGroup;
  std::shared_ptr<Sprite> background, boardsIcon, middleIcon, postIcon, promptOk, promptNo;
  std::shared_ptr<Textbox> toastText;
  std::shared_ptr<BoardsPanel> boards;
  std::shared_ptr<GameCenterPopup> gameCenter;
  std::shared_ptr<NameKeyboard> keyboard;

 private:
  friend std::shared_ptr<SocialTray> loadMenuTraySocial(Environment&, const MenuTraySocialDef&);
  template <class Tray>
  friend eng::Task<> menu::trayOpening(std::weak_ptr<Tray>);
  template <class Tray>
  friend eng::Task<> menu::trayClosing(std::weak_ptr<Tray>);
  template <class Tray>
  friend void menu::wireTrayStates(Environment&, const std::shared_ptr<Tray>&);
  static eng::Task<> input(std::weak_ptr<SocialTray> weak);
  static eng::Task<> leaderboardFlow(std::weak_ptr<SocialTray> weak);
  static eng::Task<> toastRun(std::weak_ptr<SocialTray> weak);
  void iconsVisible(bool v);
  bool boardsActive_ = false;
  std::function<void()> hide_, show_;
  MenuTraySocialDef def_;
  std::weak_ptr<Scene> scene_;
  std::weak_ptr<SocialTray> self_;
  std::shared_ptr<Thread> toastThread_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<State> open_, close_, input_;
};

std::shared_ptr<SocialTray> loadMenuTraySocial(Environment& env, const MenuTraySocialDef& def);

namespace menu::texts {
inline constexpr const char* kNicknamePrompt = "Enter your nickname to see your scores \nand achievements!";
inline constexpr const char* kTweetThanks = "Thanks for the tweet! Have 20 coins!";
inline constexpr const char* kPostThanks = "Thanks for the post! Have 20 coins!";
inline constexpr const char* kShareChooser = "Share Pelloquin!";
inline constexpr const char* kShareSubject = "Checkout Pelloquin!";
inline constexpr const char* kShareText = "This game rocks!";
inline constexpr const char* kFeedName = "Getting into Pelloquin!";
inline constexpr const char* kFeedDescription =
    "Can you collapse the straw, stick and brick mansions faster than my wolf?";
inline constexpr const char* kFeedMessage = "Check it out!!!!";
}  // namespace menu::texts

}  // namespace game
