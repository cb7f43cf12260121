#pragma once
// One run of the game: the start chain (boot, the Android pre-start, main, one host stage, game)
// and then the frame loop. Each stage runs once, in this order, before the first frame; an error
// that ends the chain is logged by `raise` and makes run() return non-zero.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "code/context.hpp"
#include "engine/host.hpp"
#include "engine/platform/platform.hpp"
#include "lua/runtime.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state_store.hpp"
#include "shell/loop/main_loop.hpp"
#include "shell/share/share_texts.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"
#include "shell/start/letterbox_bars.hpp"
#include "shell/start/online.hpp"

namespace game {

// Logged when the coin service's registration reply holds no usable id.
inline constexpr std::string_view kRegistrationWithoutId = "coin-service registration: the reply holds no id";

class Game {
 public:
  explicit Game(eng::Host& host);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Runs the start chain; false when a stage failed (already logged).
  bool start();
  // The frame loop; returns the exit status.
  int run();

  ShellContext& context() { return ctx_; }
  lua::Runtime& lua() { return lua_; }
  eng::Platform& platform() { return platform_; }
  eng::Host& host() { return host_; }
  GameStateStore& store() { return store_; }
  MainLoop* mainLoop() { return loop_.get(); }
  OnlineServices& online() { return online_; }
  Achievements* achievements() { return achievements_.get(); }
  ShareTexts* shareTexts() { return shareTexts_.get(); }

  // The stages, public so tests can run parts of the chain.
  void stageInit();
  void stageAndroidPre();
  void stageMain();
  void stageHost();
  void stageGame();

 private:
  void hostDesktop();
  void hostDevice();
  void installSessionListeners();
  void startDeviceServices();
  void loadAnalytics();
  void loadCloudClient();
  void setMasterVolume(double v);
  void installPushListeners();
  void setLogicalScreen();
  void applyReplyBound();
  void openScreen();
  void runSplashOnly();
  void runGameFull();
  void setUpGameState();
  void setUpAchievements();
  void registerWithCoinService();
  bool startTestMode();
  std::vector<lua::Value> testLevelList();
  eng::Task<> resumeVideoThread();

  eng::Host& host_;
  lua::Runtime lua_;
  eng::Platform platform_;
  ShellContext ctx_;
  GameStateStore store_;
  OnlineServices online_;
  std::unique_ptr<Achievements> achievements_;
  std::unique_ptr<ShareTexts> shareTexts_;
  std::unique_ptr<MainLoop> loop_;
  bool sessionActive_ = false;
  std::optional<LetterboxBars> letterbox_;  // only with a letterbox flag on (no host sets one)
};

}  // namespace game
