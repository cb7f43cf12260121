/*
 * Builds the layers the shop screens share and keeps their pattern moving. loadShopFrame creates
 * the pieces, records how many texture repeats each quad spans, then sets the start offset and
 * starts the drift thread. From then on driftLoop calls setPatternOffset once a frame, which turns
 * one offset into texture coordinates for both quads. The frame holds the thread, but the loop
 * holds the frame only weakly, so the loop ends once the frame is gone.
 */
#include "rigs/shop/shop_frame.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/kinds/thread.hpp"
#include "engine/engine.hpp"
#include "engine/number_text.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/game_state_store.hpp"

namespace game::shop {
namespace {

constexpr const char* kPatternTexture = "resources/overlayFour.png";
// Header band, in design units: its size and the height of its centre above the screen's centre.
constexpr double kBandWidth = 970, kBandHeight = 160, kBandCentreY = 240;

// The result lies in [0, 1) for negative input too: -0.25 gives 0.75.
double fraction(double x) { return x - std::floor(x); }

// A sprite showing a quad of the repeating pattern texture.
std::shared_ptr<Sprite> patternSprite(Environment& env, const std::shared_ptr<GfxQuad>& quad,
                                      const std::shared_ptr<Layer>& layer, int priority) {
  auto s = makeSprite(env);
  s->setDeck(quad);
  s->setPriority(priority);
  s->setLayer(layer);
  return s;
}

eng::Task<> driftLoop(std::weak_ptr<ShopFrame> weak) {
  auto f = weak.lock();
  if (!f) co_return;
  const auto [u0, v0] = f->patternOffset();
  // A strong pointer kept across the awaits below would hold the frame alive for as long as the
  // loop runs.
  f.reset();
  const double start = ctx().engine->clock().elapsed();
  for (;;) {
    co_await eng::nextFrame();
    auto frame = weak.lock();
    if (!frame) co_return;
    // The offset comes from the total time, not from a sum of frame steps, so the frame rate does
    // not change the speed: one repeat takes 350 / 40 = 8.75 s.
    const double t = ctx().engine->clock().elapsed() - start;
    // The texture repeats, so only the fraction of the offset shows; keeping it small keeps the
    // drift exact however long the screen stays open.
    frame->setPatternOffset(u0, fraction(v0 + t * kDriftRepeats / kDriftSeconds));
  }
}

}  // namespace

void ShopFrame::setPatternOffset(double u, double v) {
  u_ = u, v_ = v;
  // Texture coordinates grow from each quad's left and bottom edges.
  if (pattern) pattern->setUVRect(u, v, u + acrossX_, v + acrossY_);
  if (band) {
    const double bu = u + bandShiftX_, bv = v + bandShiftY_;
    band->setUVRect(bu, bv, bu + bandAcrossX_, bv + bandAcrossY_);
  }
}

void ShopFrame::showBalance(double coins) {
  const auto t = eng::numberText(coins);
  balance->setText(t);
  balanceShadow->setText(t);
}

std::shared_ptr<ShopFrame> loadShopFrame(Environment& env, const ShopFrameDef& def) {
  auto f = std::make_shared<ShopFrame>();
  const auto& L = def.layer;
  const auto& logical = ctx().screen.logical;
  const double W = logical.unitsX, H = logical.unitsY;

  f->background = menu::picture(env, L, "itemStore", 1, 0, 0, 0);
  // The check avoids a division by zero; the scaled picture ends up 16 units larger than the
  // screen in each direction.
  if (auto b = f->background->getBounds(); b && b->width() > 0 && b->height() > 0)
    f->background->setScl((W + 16) / b->width(), (H + 16) / b->height());

  f->pattern = makeGfxQuad(env, std::string(kPatternTexture), true);
  f->pattern->setRect(-W / 2, -H / 2, W / 2, H / 2);
  const auto size = f->pattern->getTextureSize().value_or(std::pair<int, int>{128, 128});
  const double tw = size.first, th = size.second;
  f->acrossX_ = W / tw, f->acrossY_ = H / th;
  patternSprite(env, f->pattern, L, 1);

  if (def.list) {
    f->listPanel = menu::picture(env, L, "itemStore", 3, 0, 0, 2);
    f->listPanel->decorateAsUIObject();
    menu::picture(env, L, "itemStore", 54, 0, 0, 4)->decorateAsUIObject();
    const double bw = kBandWidth * logical.uiScaleX, bh = kBandHeight * logical.uiScaleY;
    const double by = kBandCentreY * logical.uiScaleY;
    f->band = makeGfxQuad(env, std::string(kPatternTexture), true);
    f->band->setRect(-bw / 2, by - bh / 2, bw / 2, by + bh / 2);
    f->bandAcrossX_ = bw / tw, f->bandAcrossY_ = bh / th;
    // The shifts are the distances from the pattern's left and bottom edges to the band's, in
    // repeats, so one offset lines up both quads. For a 960 by 640 screen, UI scale 1 and a
    // 128-pixel texture they are -5 / 128 = -0.039 and fraction(480 / 128) = 0.75.
    f->bandShiftX_ = -(bw / 2 - W / 2) / tw;
    f->bandShiftY_ = fraction((by - bh / 2 + H / 2) / th);
    // Priority 5 lies above the rows at 3 and their badges at 4, and below the panel at 6.
    patternSprite(env, f->band, L, 5);
  }

  f->panel = menu::picture(env, L, "itemStore", 2, 0, 0, 6);
  f->panel->decorateAsUIObject();
  f->title = menu::text(env, L, menu::textSpec("happyday30", 400, 100, 0, 270, 7, eng::HAlign::Center));
  f->title->decorateAsUIObject();
  f->title->setText(def.title);
  if (!ctx().flags.ANDROID_DEVICE.value_or(false)) {
    f->close = menu::picture(env, L, "itemStore", 57, -360, 250, 7, nullptr, true);
    f->close->decorateAsUIObject();
    menu::pressFeedback(f->close);
  }
  f->coinIcon = menu::picture(env, L, "itemStore", 56, 250, 262, 7);
  f->coinIcon->decorateAsUIObject();
  f->balanceShadow =
      menu::text(env, L, menu::textSpec("screebie26", 200, 80, 370, 257, 7, eng::HAlign::Center, {0, 0, 0, 1}));
  f->balanceShadow->decorateAsUIObject();
  f->balance = menu::text(env, L, menu::textSpec("screebie26", 200, 80, 370, 262, 8, eng::HAlign::Center));
  f->balance->decorateAsUIObject();
  auto* gs = menu::state();
  f->showBalance(gs ? gs->coins : 0);

  // This has to follow the quads and their spans, which it reads, and precede the drift, which
  // takes this offset as its start.
  f->setPatternOffset(def.uvX, def.uvY);
  f->drift = makeThread(env);
  f->drift->run(driftLoop(f));
  return f;
}

}  // namespace game::shop
