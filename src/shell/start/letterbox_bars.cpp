/*
 * Builds two black quads that cover the strips between the game's screen and a larger device
 * screen, and inserts them in the frame layer; with neither letterbox flag set, the layer is left
 * untouched.
 */
#include "shell/start/letterbox_bars.hpp"

namespace game {

std::optional<LetterboxBars> makeLetterboxBars(const Screen& screen, eng::Layer& frameLayer,
                                               const std::shared_ptr<eng::Texture>& white) {
  if (!screen.horizontalLetterbox && !screen.verticalLetterbox) return std::nullopt;
  LetterboxBars b;
  b.texture = white;
  if (b.texture) b.texture->setWrap(true);
  const double sw = screen.width, sh = screen.height;
  // A missing device size falls back to the screen's own, which gives bars of zero thickness.
  const double dw = screen.deviceWidth.value_or(sw), dh = screen.deviceHeight.value_or(sh);
  b.quad1 = std::make_shared<eng::QuadDeck>();
  b.quad2 = std::make_shared<eng::QuadDeck>();
  for (const auto& q : {b.quad1, b.quad2}) q->setTexture(b.texture);
  // Horizontal wins when both flags are set.
  if (screen.horizontalLetterbox) {
    // The origin is the screen's centre: sh 640 and dh 768 put this bar at y 320 to 384.
    b.quad1->setRect(-dw / 2, sh / 2, dw / 2, dh / 2);
    b.quad2->setRect(-dw / 2, -sh / 2, dw / 2, -dh / 2);
    // U passes 1 once dw exceeds 8, so the texture must wrap: dw 1024 gives 128 repeats.
    for (const auto& q : {b.quad1, b.quad2}) q->setUVRect(0, 0, dw / 8, screen.yOffset / 8);
  } else {
    b.quad1->setRect(-dw / 2, dh / 2, -sw / 2, -dh / 2);
    b.quad2->setRect(sw / 2, dh / 2, dw / 2, -dh / 2);
    for (const auto& q : {b.quad1, b.quad2}) q->setUVRect(0, 0, screen.xOffset / 8, dh / 8);
  }
  b.bar1 = std::make_shared<eng::Prop>();
  b.bar2 = std::make_shared<eng::Prop>();
  b.bar1->setDeck(b.quad1);
  b.bar2->setDeck(b.quad2);
  for (const auto& p : {b.bar1, b.bar2}) {
    p->setColor(0, 0, 0, 1);
    frameLayer.insertProp(p);
  }
  return b;
}

}  // namespace game
