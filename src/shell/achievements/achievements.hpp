#pragma once
// The twenty achievements. None is stored: each one's progress (0 to 100, possibly fractional) is
// worked out from the game state when asked. Reports go to Game Center and to the cloud
// achievement service; when the service's reply says an achievement was just earned, a banner is
// queued, and the banner thread slides it in over whatever scene is current.
//
// Everything runs on the frame loop's thread. The object lives for the whole game: the banner
// thread and the cloud replies refer to it.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ease.hpp"
#include "engine/task.hpp"
#include "shell/game_state.hpp"

namespace eng {
class GameCenter;
class Thread;
}  // namespace eng

namespace game {

// A pending banner: its icon (a picture of the `boards` deck; none for an id the game does not
// know) and the achievement's title.
struct AchievementBanner {
  std::optional<unsigned> index;
  std::string name;
};

struct AchievementServices {
  // The running game state; nullptr while there is none (every progress is then 0).
  std::function<GameState*()> state;
  // Game Center is used when USE_GAMECENTER is on and the bridge reports it supported.
  bool useGameCenter = false;
  eng::GameCenter* gameCenter = nullptr;
  // reportAchievementProgress of the cloud client: the id, the progress and a handler that gets
  // the reply's body. Unset: nothing is sent to the cloud.
  using ReplyHandler = std::function<void(const std::string& body)>;
  std::function<void(const std::string& id, double percent, ReplyHandler)> reportToCloud;
  // logEvent of the analytics client, without data. Unset: nothing is logged.
  std::function<void(const std::string& name)> logEvent;
  // The banner stops higher on Android and Kindle hosts.
  bool androidOrKindleHost = false;
};

class Achievements;

namespace achievements {

// One achievement: its id (Game Center identifier and cloud achievement id), its banner icon (a
// picture of the `boards` deck) and its progress on the game state, 0 to 100.
struct Achievement {
  std::string_view id;
  unsigned icon;
  double (*progress)(Achievements& achievements, GameState& state);
};

// The twenty achievements, in the order a full report sends them.
extern const std::array<Achievement, 20> kAchievements;
// The row of an id; none for an id the game does not know.
const Achievement* find(std::string_view id);

}  // namespace achievements

// What draws the banner; the thread decides when.
class AchievementBannerView {
 public:
  virtual ~AchievementBannerView() = default;
  // Builds the banner (board, icon, text) below the screen and puts it on the frame layer.
  virtual void show(const std::string& text, std::optional<unsigned> icon) = 0;
  // Starts the board's slide to height y; the thread waits for the returned action (none: done).
  virtual std::shared_ptr<const eng::Waitable> slideTo(double y, double seconds, eng::Ease ease) = 0;
  // Takes the banner off the frame layer.
  virtual void hide() = 0;
};

class Achievements {
 public:
  explicit Achievements(AchievementServices services);
  Achievements(const Achievements&) = delete;
  Achievements& operator=(const Achievements&) = delete;

  // The progress of one achievement, 0 to 100; 0 for an id the game does not know. The three
  // all-pack ids also send the analytics milestones their count has reached.
  double GetAchievementProgress(std::string_view id);

  // Reports one achievement's progress (Game Center when in use; the cloud when the player has a
  // cloud id), or, without an id, all twenty (Game Center when in use, then the cloud whatever
  // the player's id).
  void ReportAchievementStatus(const std::optional<std::string>& id = std::nullopt);

  // Queues a banner; the newest is shown first.
  void pushAchievement(AchievementBanner banner);

  // Sends the milestones of `kind` ("easy", "medium", "hard") that `count` levels done reach and
  // that were not sent before, and marks them sent in the state's apsalarFlags.
  void SendApsalarEvents(std::string_view kind, int count);

  // The cloud service's reply: a JSON object whose `congrats` is true queues the banner of its
  // `achievementid` with its `title`; anything else is ignored.
  void onCloudReply(const std::string& body);

  // A world's completion as the menus and share texts show it: rounded up to a whole number.
  int worldCompletion(std::string_view world);

  // The banner thread's body: every frame it yields once, then shows the newest pending banner
  // (slide in for 0.5 s, 2 s shown, slide out for 0.5 s). Runs for as long as the game.
  eng::Task<> achievementThread(std::shared_ptr<AchievementBannerView> view);
  // Starts it on a thread of no container.
  std::shared_ptr<eng::Thread> startAchievementThread(std::shared_ptr<AchievementBannerView> view);

  // The banner queue, oldest first (`achievedTable`).
  std::vector<AchievementBanner> achievedTable;

  static constexpr double kBannerHiddenY = -480;
  double bannerShownY() const { return services_.androidOrKindleHost ? -184 : -280; }

 private:
  bool gameCenterInUse() const;
  void reportToCloud(const std::string& id, double percent);

  AchievementServices services_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);  // cloud replies check it
};

}  // namespace game
