#pragma once
// The bridge to Game Center: authentication of the local player, the player's alias, score and
// achievement-progress reports, and the default leaderboard and achievement screens.
#include <optional>
#include <string>

namespace eng {

class GameCenter {
 public:
  virtual ~GameCenter() = default;

  // Present and supported on this device.
  virtual bool available() const = 0;
  virtual void authenticateLocalPlayer() = 0;
  virtual bool isAuthenticated() const = 0;
  // The local player's alias; nullopt until a player is authenticated.
  virtual std::optional<std::string> playerAlias() const = 0;
  virtual void reportScore(const std::string& leaderboard, double score) = 0;
  virtual void reportAchievementProgress(const std::string& achievement, double percent) = 0;
  virtual void showDefaultLeaderboard() = 0;
  virtual void showDefaultAchievements() = 0;
};

class DesktopGameCenter final : public GameCenter {
 public:
  bool available() const override { return false; }
  void authenticateLocalPlayer() override {}
  bool isAuthenticated() const override { return false; }
  std::optional<std::string> playerAlias() const override { return std::nullopt; }
  void reportScore(const std::string&, double) override {}
  void reportAchievementProgress(const std::string&, double) override {}
  void showDefaultLeaderboard() override {}
  void showDefaultAchievements() override {}
};

}  // namespace eng
