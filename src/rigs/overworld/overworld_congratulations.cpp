/*
 * Builds the world-cleared popup hidden and fully laid out, then plays its entrance as one
 * coroutine. Most pieces are children of the popup and grow with it, but the banner stays outside
 * the group because it drops in on its own, so it is shown and hidden separately. The completion
 * is read once while building and decides the text, the medals and the stamp; animate only moves
 * things. The input hold taken by animate outlasts it and is released by dismiss.
 */
#include "rigs/overworld/overworld_congratulations.hpp"

#include <cmath>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

using namespace overworld;
using eng::Ease;

// Place, tilt and vertical scale of one trumpet. Rows 0 to 2 are the left side and rows 3 to 5
// their mirror images, so row i pairs with row i + 3. The vertical scales match the sizes the
// pairs settle at in animate.
struct TrumpetRow {
  double x, y, rot, sy;
};
constexpr std::array<TrumpetRow, 6> kTrumpets = {{
    {-180, 0, 0, 1},
    {-180, 80, -30, 0.85},
    {-160, -80, 40, 0.75},
    {180, 0, 0, 1},
    {180, 80, 30, 0.85},
    {160, -80, -40, 0.75},
}};

// The popup's pieces keep their order among themselves, lifted above the map's HUD (priorities
// about 100) so that the popup, which covers most of the screen, is drawn over it.
constexpr int kOverHud = 1000;

}  // namespace

std::string worldClearedText(int percent) { return "World Cleared!\n  " + std::to_string(percent) + "%"; }

// The waits add up to the entrance time: 0.25 + 0.25 for the panel, 3 x 0.2 + 0.25 for the
// trumpets, 0.5 for the banner and 0.1 + 3 x 0.1 for the medals, 2.25 s in all.
eng::Task<> WorldClearedPopup::animate() {
  busy = true;
  if (env) hold = menu::holdInput(env->scene(), this);
  cheer->play();
  fanfare->play();
  setScl(0, 0);
  setVisible(true);
  banner->setVisible(true);
  // The tween needs a shared pointer, and this one lives in the coroutine's frame, so the popup
  // stays alive until the entrance ends.
  auto self = std::static_pointer_cast<WorldClearedPopup>(Element::self());
  co_await eng::waitFor(seekScl(self, 1, 1, 0.25, Ease::SoftEaseIn));
  co_await eng::waitSeconds(0.25);
  auto& t = trumpets;
  // Pair by pair: each pair blows out while the pair before settles.
  const double blow[3] = {1.1, 0.95, 0.85}, settle[3] = {1, 0.85, 0.75};
  const double confetti[3][2] = {{250, 0}, {230, 100}, {230, -200}};
  for (int i = 0; i < 3; ++i) {
    // At i = 1 this settles trumpets 0 and 3 while 1 and 4 blow. The right side gets a negative x
    // scale, which mirrors the picture.
    if (i > 0) {
      seekScl(t[i - 1], settle[i - 1], settle[i - 1], 0.25, Ease::SoftEaseIn);
      seekScl(t[i + 2], -settle[i - 1], settle[i - 1], 0.25, Ease::SoftEaseIn);
    }
    seekScl(t[i], blow[i], blow[i], 0.2, Ease::SoftEaseOut);
    seekScl(t[i + 3], -blow[i], blow[i], 0.2, Ease::SoftEaseOut);
    // Confetti is placed in layer coordinates, unlike the trumpets, which are placed relative to
    // the popup.
    emitEffect(*env, "congratufetti", -confetti[i][0], confetti[i][1]);
    emitEffect(*env, "congratufetti", confetti[i][0], confetti[i][1]);
    co_await eng::waitSeconds(0.2);
  }
  // The loop settles only the pair before the current one, so the last pair is settled here.
  seekScl(t[2], settle[2], settle[2], 0.25, Ease::SoftEaseIn);
  seekScl(t[5], -settle[2], settle[2], 0.25, Ease::SoftEaseIn);
  co_await eng::waitSeconds(0.25);
  co_await eng::waitFor(seekLoc(banner, 0, 250, 0.5, Ease::SoftEaseIn));
  // Started after the drop has finished, so the bob plays around the banner's resting height of
  // 250.
  bannerBob->start();
  co_await eng::waitFor(moveScl(medals[0], 0.1, 0.1, 0.1, Ease::SoftEaseIn));
  for (std::size_t i = 0; i < medals.size(); ++i) {
    // Each medal shrinks by the 0.1 it grew while the next one grows, so the pulse runs along the
    // row and leaves the sizes unchanged.
    auto shrink = moveScl(medals[i], -0.1, -0.1, 0.1, Ease::SoftEaseOut);
    if (i + 1 < medals.size()) moveScl(medals[i + 1], 0.1, 0.1, 0.1, Ease::SoftEaseIn);
    co_await eng::waitFor(shrink);
  }
  busy = false;
}

void WorldClearedPopup::dismiss() {
  hold.reset();
  bannerBob->stop();
  setVisible(false);
  banner->setVisible(false);
}

std::shared_ptr<WorldClearedPopup> loadWorldClearedPopup(Environment& env, const WorldClearedDef& def) {
  auto p = env.add(Element::make<WorldClearedPopup>());
  p->env = &env;
  p->layer = def.layer;
  const double raw = achievementProgress(def.world + "Complete");
  // Rounding up happens before the thresholds are compared: 32.4 becomes 33 and earns bronze, and
  // 99.2 becomes 100, which earns gold and the stamp.
  p->percent = static_cast<int>(std::ceil(raw));
  const int pc = p->percent;
  auto piece = [&](int index, int priority, double x, double y) {
    auto s = deckSprite(env, "storePopup", index, def.layer, kOverHud + priority);
    s->setLoc(x, y);
    p->insertChild(s);
    return s;
  };
  p->panel = piece(SD_STORE_CONGRATS_BG, 8, 0, 0);
  p->cycling = piece(38, 9, 0, 0);
  {
    auto curve = std::make_shared<eng::AnimCurve>();
    // Flat keys hold each picture for 0.25 s without blending; the closing key repeats the first
    // picture so that the loop joins up.
    for (auto [time, index] : {std::pair{0.0, 38}, {0.25, 39}, {0.5, 40}, {0.75, 38}})
      curve->addKey(time, index, Ease::Flat);
    auto cycle = std::make_shared<eng::Anim>(actions());
    cycle->addLink(curve, std::weak_ptr<eng::AttrTarget>(p->cycling), eng::Attr::Index);
    cycle->setMode(eng::PlayMode::Loop);
    cycle->start();
  }
  for (std::size_t i = 0; i < kTrumpets.size(); ++i) {
    const auto& r = kTrumpets[i];
    p->trumpets[i] = piece(SD_STORE_CONGRATS_TRUMPET, 9, r.x, r.y);
    p->trumpets[i]->setRot(r.rot);
    // Zero width keeps a trumpet unseen until animate blows it out.
    p->trumpets[i]->setScl(0, r.sy);
  }
  p->sun = piece(SD_STORE_CONGRATS_SUN, 10, 0, 0);
  p->stamp = piece(SD_STORE_COMPLETE, 11, 0, -234);
  if (pc >= 100)
    p->stamp->setColor(1, 1, 1, 1);
  else
    p->stamp->setColor(0, 0, 0, 0);
  p->text = textBox(env, "happyday18", 300, 160, def.layer, kOverHud + 11, true);
  p->text->setLoc(0, -70);
  p->text->setColor(0.1f, 0.1f, 0.6f, 1);
  p->text->setText(worldClearedText(pc));
  p->insertChild(p->text);
  const int thresholds[3] = {33, 66, 100};
  const int pictures[3] = {SD_STORE_MEDAL_BRONZE, SD_STORE_MEDAL_SILVER, SD_STORE_MEDAL_GOLD};
  const double xs[3] = {-80, -6, 80};
  for (int i = 0; i < 3; ++i) {
    auto m = piece(pictures[i], 11, xs[i], 70);
    if (pc >= thresholds[i])
      m->setColor(1, 1, 1, 1);
    else
      m->setColor(0, 0, 0, 0.5f);
    p->medals[static_cast<std::size_t>(i)] = m;
  }
  p->banner = deckSprite(env, "storePopup", SD_STORE_CONGRATULATIONS, def.layer, kOverHud + 11);
  p->banner->setLoc(0, 480);
  {
    auto curve = std::make_shared<eng::AnimCurve>();
    curve->addKey(0, 0, Ease::SoftSmooth);
    curve->addKey(1, 10, Ease::SoftSmooth);
    curve->addKey(2, 0, Ease::SoftSmooth);
    p->bannerBob = std::make_shared<eng::Anim>(actions());
    // The link adds the curve to the banner's height instead of replacing it, so at 250 the banner
    // swings between 250 and 260 every 2 s.
    p->bannerBob->addLink(curve, std::weak_ptr<eng::AttrTarget>(p->banner), eng::Attr::YLoc, true);
    p->bannerBob->setMode(eng::PlayMode::Loop);
  }
  effectToLayer(env, "congratufetti", def.layer);
  p->cheer = loadedSound(env, "resources/sound/Crowd_Cheer_1.ogg", 0.5);
  p->fanfare = loadedSound(env, "resources/sound/musicFanfare.ogg", 1, false, true);
  p->setVisible(false);
  p->banner->setVisible(false);
  return p;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("overworld-congratulations", [](Environment& env, const Args& a) -> Results {
    return handed("WorldClearedPopup", loadWorldClearedPopup(env, WorldClearedDef{layerArg(a, 0), textArg(a, 1)}));
  });
  return true;
}();
}  // namespace

}  // namespace game
