#pragma once
// The "Achievement Unlocked!" banner drawn on the frame layer, over every scene: the achievements
// box of the `boards` deck, the achievement's icon on its left and the text in `happyday12`.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/achievements/achievements.hpp"

namespace eng {
class ActionManager;
class BitmapFont;
class Deck;
class Layer;
class Prop;
class TextBox;
}  // namespace eng

namespace game {

// Where the banner's art comes from. A missing deck leaves the board and icon without pictures
// (they still move); a missing font leaves the text out.
struct AchievementBannerArt {
  std::function<std::shared_ptr<eng::Deck>()> boards;
  std::function<std::shared_ptr<eng::BitmapFont>()> font;
};

// The art from the resource registry: the `boards` sprite deck and the `happyday12` font, each
// only once its kind is registered.
AchievementBannerArt registryBannerArt();

class FrameLayerBanner final : public AchievementBannerView {
 public:
  static constexpr unsigned kBoardPicture = 4;  // the achievements box

  FrameLayerBanner(std::shared_ptr<eng::Layer> frameLayer, eng::ActionManager& actions, AchievementBannerArt art);
  ~FrameLayerBanner() override;

  void show(const std::string& text, std::optional<unsigned> icon) override;
  std::shared_ptr<const eng::Waitable> slideTo(double y, double seconds, eng::Ease ease) override;
  void hide() override;

  // The pieces of the banner on screen (null while none is shown; the text also without a font).
  const std::shared_ptr<eng::Prop>& board() const { return board_; }
  const std::shared_ptr<eng::Prop>& icon() const { return icon_; }
  const std::shared_ptr<eng::TextBox>& text() const { return text_; }

 private:
  std::shared_ptr<eng::Layer> layer_;
  eng::ActionManager* actions_;
  AchievementBannerArt art_;
  std::shared_ptr<eng::Prop> board_, icon_;
  std::shared_ptr<eng::TextBox> text_;
};

}  // namespace game
