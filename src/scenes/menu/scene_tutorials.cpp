/*
 * Lays out the cards, then shifts them through a ring of slots as the player swipes. slotCard
 * records which card rests in which slot and slotPlace gives that slot's position; build fills the
 * table so that card 1 starts in the middle. inputLoop reads the touch frame by frame and awaits
 * step for a swipe, so it reads no touches while the cards move. The close mark and the back
 * handler both stop the input thread and raise EVENT_DONE.
 */
#include "scenes/menu/scene_tutorials.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/thread.hpp"
#include "engine/anim/attr_tween.hpp"
#include "engine/engine.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

struct Card {
  const char* name;
  const char* file;
  const char* deck;  // the icon's; none for the first three
  unsigned icon;
};

const Card kCardTable[TutorialsScene::kCards] = {
    {"Shoot", "resources/PQTutorial-shoot.png", nullptr, 0},
    {"Multiple Cannons", "resources/PQTutorial-multi-cannon.png", nullptr, 0},
    {"Powerups", "resources/PQTutorial-queue.png", nullptr, 0},
    {"Cheat", "resources/PQTutorial-cheat.png", "gameplay2", SD_GAMEPLAY2_CHANCE_BUTTON},
    {"Fire", "resources/PQTutorial-fire.png", "gameplay", SD_GAMEPLAY_POWERUP_FLAME},
    {"Balloon", "resources/PQTutorial-balloons.png", "gameplay", SD_GAMEPLAY_POWERUP_WINGS},
    {"Bomb", "resources/PQTutorial-bomb.png", "gameplay", SD_GAMEPLAY_POWERUP_BOMB},
    {"Multi-Bomb", "resources/PQTutorial-multi-bomb.png", "gameplay", SD_GAMEPLAY_POWERUP_MULTIBOMB},
    {"Rocket", "resources/PQTutorial-rocket.png", "gameplay", SD_GAMEPLAY_POWERUP_ROCKET},
    {"Teleport", "resources/PQTutorial-poof.png", "gameplay", SD_GAMEPLAY_POWERUP_POOF},
    {"Bat Wings", "resources/PQTutorial-steering.png", "gameplay", SD_GAMEPLAY_POWERUP_STEERING},
};

// Slot s (1 to 11) in layer units: the middle, eight to the right, two to the left (lower).
eng::Vec2 slotPlace(int s) {
  // Slots 10 and 11 lie left of the middle; the others follow from the formula, so slot 2 is at x
  // 600 and slot 9 at 4800.
  if (s == 10) return {-1200, -50};
  if (s == 11) return {-600, -50};
  return {600.0 * (s - 1), -35};
}

// The ring from left to right: 10, 11, 1, 2 ... 9.
constexpr int kRing[TutorialsScene::kCards] = {10, 11, 1, 2, 3, 4, 5, 6, 7, 8, 9};
// Converts a slot number to its position from the left: slot 10 gives 0, slot 1 gives 2 and slot 9
// gives 10. An unknown slot also gives 0.
int ringIndex(int slot) {
  for (int i = 0; i < TutorialsScene::kCards; ++i)
    if (kRing[i] == slot) return i;
  return 0;
}

using Weak = std::weak_ptr<TutorialsScene>;

// The captions' ink: dark, to read on the light end of the background.
constexpr float kCaptionInk[3] = {0.16f, 0.06f, 0.28f};
constexpr double kCaptionFadeSeconds = 0.2;

eng::Task<> inputLoop(Weak weak) {
  std::optional<double> start;
  for (;;) {
    co_await eng::nextFrame();
    auto s = std::static_pointer_cast<TutorialsScene>(lockLive(weak));
    if (!s) co_return;
    const auto t = menu::touch();
    std::optional<bool> move;  // next (true) or previous
    if (t.held) {
      const auto p = menu::pointOn(*s->layer);
      if (t.wentDown) {
        start = p.x;
      } else if (start) {
        // Rounded to a millionth: window-to-layer conversion leaves a drag of exactly 20 a hair over.
        const double dx = std::round((p.x - *start) * 1e6) / 1e6;
        // The comparison is strict: a drag of exactly 20 units does nothing, while 21 to the left
        // asks for the next card.
        if (dx < -TutorialsScene::kSwipeUnits) move = true, start = p.x;
        if (dx > TutorialsScene::kSwipeUnits) move = false, start = p.x;
      }
    }
    if (move) {
      co_await s->step(*move);
      // One touch moves the ring by one card at most.
      start.reset();
      continue;
    }
    if (auto at = menu::releasedOn(*s->layer); at && menu::isCurrent(s) && menu::hits(*s->close, *at)) {
      s->input->stop();
      s->navEvent(TutorialsScene::EVENT_DONE);
      co_return;
    }
  }
}

void build(TutorialsScene& scene, const Args&) {
  auto& env = scene.env();
  scene.layer = makeLayer(env);
  auto& L = scene.layer;
  const auto& logical = ctx().screen.logical;
  const double W = logical.unitsX, H = logical.unitsY;

  auto bg = menu::picture(env, L, "itemStore", 1, 0, 0, 0);
  // Stretches the background 8 units past each screen edge. The width test avoids a division by
  // zero when the picture has no size.
  if (auto b = bg->getBounds(); b && b->width() > 0) bg->setScl((W + 16) / b->width(), (H + 16) / b->height());
  auto overlay = makeGfxQuad(env, std::string("resources/overlayFour.png"), true);
  // Width and height are swapped because the sprite is turned by 90 degrees below. The texture
  // repeats follow the same swap: a height of 768 over a 128 pixel texture gives 6 across.
  overlay->setRect(-H / 2, -W / 2, H / 2, W / 2);
  const auto size = overlay->getTextureSize().value_or(std::pair<int, int>{128, 128});
  const double across = H / size.first, down = W / size.second;
  overlay->setUVRect(0, down, across, 0);
  auto overlaySprite = makeSprite(env);
  overlaySprite->setDeck(overlay);
  overlaySprite->setRot(90);
  overlaySprite->setPriority(1);
  overlaySprite->setLayer(L);
  auto panel = scene.panel = menu::picture(env, L, "itemStore", 2, 0, 0, 2);
  panel->decorateAsUIObject();
  auto title = scene.title = menu::text(env, L, menu::textSpec("happyday30", 350, 100, 35, 270, 3));
  title->decorateAsUIObject();
  title->setText("Tutorials");
  scene.close = menu::picture(env, L, "itemStore", 57, -360, 250, 2, nullptr, true);
  scene.close->decorateAsUIObject();
  menu::pressFeedback(scene.close);

  for (int k = 1; k <= TutorialsScene::kCards; ++k) {
    const Card& c = kCardTable[k - 1];
    const auto at = slotPlace(k);
    auto g = menu::group(env, at.x, at.y);
    auto quad = makeGfxQuad(env, std::string(c.file), false);
    // At scale 1.1 the 512 unit width becomes about 563, which fits the 600 unit slot spacing
    // without neighbours overlapping.
    quad->setRect(-256, -192, 256, 192);
    quad->setUVRect(0, 0.75, 1, 0);  // the upper three quarters of the file
    auto picture = makeSprite(env);
    picture->setDeck(quad);
    picture->setScl(1.1, 1.1);
    picture->setPriority(1);
    picture->setLayer(L);
    picture->setGroup(g);
    auto caption = menu::text(env, L, menu::textSpec("happyday26", 500, 150, 0, -250, 5, eng::HAlign::Center), g);
    caption->setText(c.name);
    // Centred in its box, which puts the line in the band between the picture and the screen's
    // edge.
    caption->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
    caption->setColor(kCaptionInk[0], kCaptionInk[1], kCaptionInk[2], 1);
    scene.pictures[static_cast<std::size_t>(k - 1)] = picture;
    scene.captions[static_cast<std::size_t>(k - 1)] = caption;
    if (c.deck) menu::picture(env, L, c.deck, c.icon, -180, -250, 5, g);
    scene.cards[static_cast<std::size_t>(k - 1)] = g;
    scene.slotCard[static_cast<std::size_t>(k - 1)] = k;
  }
  // Must come after the loop, since it reads slotCard[0] to find the caption to show.
  scene.showMiddleCaption(false);

  overlay->setUVRect(0, down, across, 0);
  auto drift = makeThread(env);
  // The quad and spans are passed as parameters, not captured: the lambda object is a temporary,
  // while a coroutine's parameters live on in its own frame. The weak pointer lets the thread end
  // once the quad is gone.
  drift->run([](std::weak_ptr<GfxQuad> q, double spanU, double spanV) -> eng::Task<> {
    const double start = ctx().engine->clock().elapsed();
    for (;;) {
      co_await eng::nextFrame();
      auto o = q.lock();
      if (!o) co_return;
      // One full unit takes 350 / 40 = 8.75 seconds. Wrapping at 1 brings the repeating texture
      // back to the same picture, so no jump shows.
      const double shift = std::fmod((ctx().engine->clock().elapsed() - start) * 40 / 350, 1.0);
      o->setUVRect(shift, spanV, spanU + shift, 0);
    }
  }(overlay, across, down));

  Weak weak = std::static_pointer_cast<TutorialsScene>(scene.selfScene());
  scene.input = makeThread(env);
  scene.input->run(inputLoop(weak));
  scene.onFocus = [weak] {
    if (!menu::androidOrKindle()) return;
    menu::setBackHandler([weak] {
      if (auto s = lockLive(weak)) {
        s->input->stop();
        s->navEvent(TutorialsScene::EVENT_DONE);
      }
      return true;
    });
  };
  scene.pushLayer(L);
}

const bool registered = [] {
  Registry::instance().addScene<TutorialsScene>("scene-tutorials", build);
  return true;
}();

}  // namespace

// Reads the middle card from slotCard[0], so the table must be up to date before the call. With a
// fade, the caption starts fully transparent and reaches its ink in 0.2 seconds.
void TutorialsScene::showMiddleCaption(bool fade) {
  for (int k = 1; k <= kCards; ++k) captions[static_cast<std::size_t>(k - 1)]->setVisible(k == slotCard[0]);
  if (!fade) return;
  const auto& caption = captions[static_cast<std::size_t>(slotCard[0] - 1)];
  caption->setColor(0, 0, 0, 0);
  overworld::seekColor(caption, kCaptionInk[0], kCaptionInk[1], kCaptionInk[2], 1, kCaptionFadeSeconds,
                       eng::Ease::Smooth);
}

// Shifts a gap through the ring. For next the gap starts at slot 10: the card in 11 fills it, then
// 1 fills 11, 2 fills 1, and so on until slot 9 is empty. Previous runs the other way, from slot 9
// to slot 10.
eng::Task<> TutorialsScene::step(bool next) {
  auto card = [this](int slot) -> int& { return slotCard[static_cast<std::size_t>(slot - 1)]; };
  // The caption leaves with its card and the arriving card's fades in once it rests in the middle.
  for (const auto& c : captions) c->setVisible(false);
  // The card leaving one end of the ring jumps to the other without animation.
  const int firstEmpty = next ? 10 : 9;
  // This card is remembered first, because the first pass of the loop overwrites its slot.
  const int taken = card(firstEmpty);
  int empty = firstEmpty;
  std::shared_ptr<eng::AttrTween> last;
  for (int i = 0; i < kCards - 1; ++i) {
    const int r = ringIndex(empty);
    // Adding kCards - 1 modulo kCards steps one place left without a negative index: from index
    // 10, (10 + 10) % 11 is 9.
    const int from = kRing[(r + (next ? 1 : kCards - 1)) % kCards];
    const int moving = card(from);
    const auto to = slotPlace(empty);
    last = menu::startSeekLoc(cards[static_cast<std::size_t>(moving - 1)], to.x, to.y, kStepSeconds, eng::Ease::Smooth);
    card(empty) = moving;
    empty = from;
  }
  // The tweens start together and last equally long, so waiting for the last one covers the whole
  // row.
  co_await eng::waitFor(last);
  card(empty) = taken;
  const auto at = slotPlace(empty);
  cards[static_cast<std::size_t>(taken - 1)]->setLoc(at.x, at.y);
  showMiddleCaption(true);
}

}  // namespace game
