#pragma once
// What the shop screens share: the background that covers the screen, the drifting pattern (and,
// over a shop's list, a header band of the same pattern aligned with it), the title, the close
// button that Android leaves out, and the balance at the top right (the coins over a black copy
// 5 units lower). One thread drifts every pattern quad together for as long as the screen exists.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"

namespace game {
class Environment;
class Layer;
class Thread;
}  // namespace game

namespace game::shop {

// The pattern drifts by this many texture repeats vertically over kDriftSeconds, again and again.
constexpr double kDriftRepeats = 40;
constexpr double kDriftSeconds = 350;

struct ShopFrameDef {
  std::shared_ptr<Layer> layer;
  double uvX = 0, uvY = 0;  // the pattern's start offset, in texture repeats
  std::string title;
  // The shops with a list: picture 3 behind the rows, picture 54 over them and the header band
  // that hides rows scrolled up. The hub has none of them.
  bool list = false;
};

class ShopFrame {
 public:
  std::shared_ptr<Sprite> background, panel, close;  // close: none on Android
  std::shared_ptr<Sprite> listPanel;                 // only with a list: the panel its rows scroll in
  std::shared_ptr<Textbox> title, balance, balanceShadow;
  std::shared_ptr<Sprite> coinIcon;
  std::shared_ptr<GfxQuad> pattern, band;  // band: only with a list
  std::shared_ptr<Thread> drift;

  // The full-screen pattern's current offset, handed to the screen this one opens.
  std::pair<double, double> patternOffset() const { return {u_, v_}; }
  // Moves both pattern quads to the offset (the band stays aligned with the pattern).
  void setPatternOffset(double u, double v);
  // Both balance texts show the coins.
  void showBalance(double coins);

 private:
  double u_ = 0, v_ = 0;
  double acrossX_ = 1, acrossY_ = 1;  // the pattern quad's span in texture repeats
  double bandAcrossX_ = 1, bandAcrossY_ = 1, bandShiftX_ = 0, bandShiftY_ = 0;
  friend std::shared_ptr<ShopFrame> loadShopFrame(Environment& env, const ShopFrameDef& def);
};

std::shared_ptr<ShopFrame> loadShopFrame(Environment& env, const ShopFrameDef& def);

}  // namespace game::shop
