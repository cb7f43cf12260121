#pragma once
// The leaderboard and achievements panel "menu-boards": a full-screen panel with two tabs, the
// overall leaderboard of the maker's cloud (rank, nickname, score; the player's own row
// highlighted) and the player's 20 achievements. Both lists have 20 rows, scroll by dragging, and
// are fetched again each time the panel opens. Callers: activate, wait until isActive is false.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "code/kinds/touch_field.hpp"

namespace game {

class Environment;
class Scene;

struct MenuBoardsDef {
  std::shared_ptr<Layer> layer;
};

struct LeaderboardRow {
  std::string name, userid;
  std::optional<std::string> rank, score;  // as texts
};

struct AchievementRow {
  unsigned index = 0;  // the icon
  double completion = 0;
  std::string name, description;
};

class BoardsPanel {
 public:
  static constexpr int kRows = 20;
  static constexpr double kListTop = 200, kListBottom = 1864, kRowStep = 112;

  void activate();
  bool isActive() const { return active; }
  void dismiss();
  void updateLeaderboards(const std::vector<LeaderboardRow>& rows);
  void updateAchievements(const std::vector<AchievementRow>& rows);
  // The replies as the panel reads them; a reply that is not a JSON list leaves the rows.
  void takeLeaderboardReply(const std::string& body);
  void takeAchievementReply(const std::string& body);

  bool active = false;
  std::shared_ptr<Group> root, leaderboardList, achievementList;
  std::shared_ptr<Sprite> backdrop, background, boardsTab, achievementsTab, back, arrow;
  struct BoardRowArt {
    std::shared_ptr<Sprite> box;
    std::shared_ptr<Textbox> rank, name;
  };
  struct AchievementRowArt {
    std::shared_ptr<Sprite> box, icon;
    std::shared_ptr<Textbox> title, description;
  };
  std::array<BoardRowArt, kRows> boardRows;
  std::array<AchievementRowArt, kRows> achievementRows;
  std::shared_ptr<TouchField> scrollField;
  std::optional<int> highlighted;  // the row of the player's entry (0-based)

 private:
  friend std::shared_ptr<BoardsPanel> loadMenuBoards(Environment&, const MenuBoardsDef&);
  static eng::Task<> list(std::weak_ptr<BoardsPanel> weak, bool boards);
  static eng::Task<> drag(std::weak_ptr<BoardsPanel> weak, double y, bool boards);
  static eng::Task<> fetchBoards(std::weak_ptr<BoardsPanel> weak);
  static eng::Task<> fetchAchievements(std::weak_ptr<BoardsPanel> weak);
  void showList(bool boards);
  // The rows say the leaderboard could not be had (while they never showed one).
  void showOffline(const std::string& text);
  std::shared_ptr<Layer> layer_;
  std::weak_ptr<BoardsPanel> self_;
  std::weak_ptr<Scene> scene_;
  std::shared_ptr<void> hold_;  // while open, the panel is modal
  bool filled_ = false;         // a leaderboard reply has filled the rows
  std::shared_ptr<Thread> boardsFetch_, achievementsFetch_;
  std::shared_ptr<StateMachine> machine_;
  std::shared_ptr<StateOf<bool>> list_;          // the boards (true) or the achievements
  std::shared_ptr<StateOf<double, bool>> drag_;  // from the touch's y, on that list
  std::shared_ptr<State> closed_;
};

std::shared_ptr<BoardsPanel> loadMenuBoards(Environment& env, const MenuBoardsDef& def);

namespace menu::texts {
inline constexpr const char* kPopulatingBoards = "Populating \nleaderboards...";
inline constexpr const char* kPopulatingAchievements = "Populating achievements...";
inline constexpr const char* kNoNickname = "The Wolf";
inline constexpr const char* kLocked = "Locked";
inline constexpr const char* kBoardsOffline = "Scores offline.";
}  // namespace menu::texts

}  // namespace game
