#pragma once
// The legacy high-score screen "scene-menu-hiscores" (score, name, yourScore): the first ten
// entries of the legacy service's list. With a score it uploads it with the name and marks the
// uploaded entry as the winner; without one it only fetches the list. Closed by a press on the
// close button (EVENT_CLOSE).
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/scene.hpp"
#include "code/services/cloud.hpp"

namespace game {

class Layer;
class Sprite;
class Textbox;

class MenuHiscoresScene : public Scene {
 public:
  static constexpr int EVENT_CLOSE = 1;
  static constexpr int kRows = 10;

  void setStatus(int code);
  void refreshScores(const std::vector<LegacyScore>& list, std::optional<int> winnerRow = std::nullopt);
  void getScoreListCallback(const eng::HttpResponse& reply);
  void uploadScoreCallback(const eng::HttpResponse& reply);

  std::optional<double> score;
  std::string name;
  std::optional<double> yourScore;
  std::shared_ptr<Layer> layer;
  std::shared_ptr<Sprite> close;
  std::shared_ptr<Textbox> status;
  struct Row {
    std::shared_ptr<Textbox> name, score;
  };
  std::vector<Row> rows;
  std::unique_ptr<Cloud> cloud;
};

namespace menu::texts {
inline constexpr const char* kHiscoreStatus[] = {"",
                                                 "Failed to Connect to Osmer Cloud. Bad Internet Connection.",
                                                 "Failed to Connect to Osmer Cloud. Try again.",
                                                 "Uploading Your Score To Osmer Cloud...",
                                                 "Fetching Scores From Osmer Cloud...",
                                                 ""};
inline constexpr const char* kWinner = " ... Winner!";
inline constexpr const char* kYourScore = "Your Score";
}  // namespace menu::texts

}  // namespace game
