/*
 * Drives one sprite card that shows a tutorial picture, fades in and slides out. The picture is
 * chosen first, by loadTutorial directly or through registerTutorial, which also checks and marks
 * the game state's set; animateIn and animateOut then run in that order. The slide ends by putting
 * the card back at rest, so the same card can serve again. Scripts hold the card as a tagged
 * handle, which tutorialCardOf turns back into the object.
 */
#include "rigs/gameplay/tutorial.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/res/resource_registry.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/log.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

constexpr const char* kTutorialCardTag = "TutorialCard";

struct Picture {
  int number;
  const char* file;
};

// A new tutorial number needs a row here; without one, tutorialPicture gives nullptr and the card
// loses its texture.
constexpr Picture kPictures[] = {
    {TUTORIAL_SHOOTING, "resources/PQTutorial-shoot.png"},
    {TUTORIAL_MULTICANNON, "resources/PQTutorial-multi-cannon.png"},
    {TUTORIAL_FIRE, "resources/PQTutorial-fire.png"},
    {TUTORIAL_BALLOONS, "resources/PQTutorial-balloons.png"},
    {TUTORIAL_BOMB, "resources/PQTutorial-bomb.png"},
    {TUTORIAL_MULTIBOMB, "resources/PQTutorial-multi-bomb.png"},
    {TUTORIAL_CHEAT, "resources/PQTutorial-cheat.png"},
    {TUTORIAL_QUEUE, "resources/PQTutorial-queue.png"},
    {TUTORIAL_POOF, "resources/PQTutorial-poof.png"},
    {TUTORIAL_STEERING, "resources/PQTutorial-steering.png"},
    {TUTORIAL_ROCKET, "resources/PQTutorial-rocket.png"},
};

// The card at rest: centred, transparent, a little enlarged, hidden.
void rest(TutorialCard& card) {
  // The scale is left alone: loadTutorialCard sets it once and neither animation changes it.
  card.setLoc(0, 0);
  card.setColor(0, 0, 0, 0);
  card.setVisible(false);
}

}  // namespace

const char* tutorialPicture(int number) {
  for (const auto& p : kPictures)
    if (p.number == number) return p.file;
  return nullptr;
}

void TutorialCard::loadTutorial(int number) {
  if (number == loaded_) return;
  // Stored before the lookup, so a number without a picture warns once and then counts as loaded
  // when asked for again.
  loaded_ = number;
  const char* file = tutorialPicture(number);
  // A map may name a number without a picture: the card then shows nothing for it.
  if (!file) eng::logLine("WARNING: no tutorial card numbered " + std::to_string(number));
  quad->setTexture(file ? resTexture(file) : nullptr);
}

bool TutorialCard::registerTutorial(int number) {
  // Without a game state nothing can be recorded, so nothing is shown as new.
  GameState* state = menu::state();
  if (!state || state->tutorials.count(number)) return true;
  // Marked before anything is shown, so a second call for this number returns true even if the
  // card never faded in.
  state->tutorials.insert(number);
  loadTutorial(number);
  return false;
}

eng::Task<> TutorialCard::animateIn() {
  auto self = std::static_pointer_cast<TutorialCard>(this->self());
  self->setVisible(true);
  self->setColor(0, 0, 0, 0);
  std::shared_ptr<const eng::Waitable> fade = eng::seekColor(*ctx().actions, self, 1, 1, 1, 1, 0.5);
  // Dropped before the wait, so this coroutine does not keep the card alive during the fade;
  // nothing after it touches the card.
  self.reset();
  co_await eng::waitFor(fade);
}

eng::Task<> TutorialCard::animateOut() {
  // Held weakly across the slide: the card may be destroyed meanwhile, and the reset is then
  // skipped.
  std::weak_ptr<TutorialCard> weak = std::static_pointer_cast<TutorialCard>(this->self());
  std::shared_ptr<const eng::Waitable> slide;
  if (auto self = weak.lock()) slide = eng::moveLoc(*ctx().actions, self, -960, 0, 0.25, eng::Ease::SoftEaseIn);
  co_await eng::waitFor(slide);
  if (auto self = weak.lock()) rest(*self);
}

std::shared_ptr<TutorialCard> loadTutorialCard(Environment& env, const TutorialCardDef& def) {
  auto card = env.add(Element::make<TutorialCard>());
  card->quad = makeGfxQuad(env);
  // 512 by 384 design units showing the upper three quarters of the picture (v = 0 at the top).
  card->quad->setRect(-256, -192, 256, 192);
  // 384 / 512 = 0.75, so a square picture keeps its proportions on the quad.
  card->quad->setUVRect(0, 0.75, 1, 0);
  card->setDeck(card->quad);
  card->setScl(1.1, 1.1);
  card->setLayer(def.layer);
  rest(*card);
  if (def.tutorial != 0) card->loadTutorial(def.tutorial);
  return card;
}

lua::Value tutorialCardHandle(const std::shared_ptr<TutorialCard>& card) {
  return lua::Value(lua::Handle::of(kTutorialCardTag, card));
}

std::shared_ptr<TutorialCard> tutorialCardOf(const lua::Value& v) {
  // A value of another kind gives nullptr here, before asHandle is called on it.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<TutorialCard>(kTutorialCardTag);
}

namespace {
const bool registered = [] {
  // tutorial(layer, tutorial number or nothing)
  Registry::instance().addRig("tutorial", [](Environment& env, const Args& a) -> Results {
    TutorialCardDef d;
    d.layer = a.empty() ? nullptr : layerOf(a[0]);
    // A missing or non-numeric second argument leaves 0, no picture; a fraction is cut, so 2.7
    // loads number 2.
    if (a.size() > 1 && a[1].isNumber()) d.tutorial = static_cast<int>(a[1].asNumber());
    return {tutorialCardHandle(loadTutorialCard(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
