/*
 * Stands in for Game Center by logging requests and answering from one optional alias. The getters
 * read that alias through the presence flag, so an absent bridge reports no player even after
 * completeAuthentication has stored one. Requests are recorded whether or not the bridge is
 * present.
 */
#pragma once
// A scriptable Game Center: authentication completes when a test says so.
#include "engine/number_text.hpp"
#include "engine/platform/call_log.hpp"
#include "engine/platform/game_center.hpp"

namespace eng {

class FakeGameCenter final : public GameCenter, public FakeBridge {
 public:
  explicit FakeGameCenter(bool isPresent = true) : FakeBridge(isPresent) {}

  bool available() const override { return present; }
  void authenticateLocalPlayer() override { calls.record("authenticateLocalPlayer"); }
  // An empty alias still counts as signed in, because the check is has_value and not the text.
  bool isAuthenticated() const override { return present && alias_.has_value(); }
  std::optional<std::string> playerAlias() const override { return present ? alias_ : std::nullopt; }
  void reportScore(const std::string& board, double score) override {
    calls.record("reportScore", {board, numberText(score)});
  }
  void reportAchievementProgress(const std::string& id, double percent) override {
    calls.record("reportAchievementProgress", {id, numberText(percent)});
  }
  void showDefaultLeaderboard() override { calls.record("showDefaultLeaderboard"); }
  void showDefaultAchievements() override { calls.record("showDefaultAchievements"); }

  // The local player signs in under this alias.
  void completeAuthentication(const std::string& alias) { alias_ = alias; }

 private:
  std::optional<std::string> alias_;
};

}  // namespace eng
