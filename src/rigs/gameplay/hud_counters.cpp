/*
 * Draws the two number displays of the HUD, score and coins, each as a text with a shadow copy
 * over a plate. The score is pushed: addScore changes it and redraws at once. The coins are
 * pulled: a thread calls refresh every frame, which asks shownNumber for the current mode's number
 * and redraws only on a change. Both texts of a counter must be set together, which setScoreText
 * and setCoinText take care of.
 */
#include "rigs/gameplay/hud_counters.hpp"

#include <cmath>
#include <cstdio>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/thread.hpp"
#include "engine/gfx/text_layout.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/overworld/overworld_common.hpp"
#include "shell/game_state.hpp"

namespace game {
namespace {

constexpr const char* kScoreCounterTag = "ScoreCounter";
constexpr const char* kCoinCounterTag = "CoinCounter";
constexpr const char* kFont = "screebie22";
// The plates' centres: on the digits' ink, which the top-aligned boxes put above their centres.
constexpr double kScorePlateY = 30, kCoinPlateX = -9, kCoinPlateY = 2;
constexpr unsigned kScorePlateSprite = 117, kCoinPlateSprite = 118;  // of the gameplay2 deck

std::string formatted(const char* fmt, double n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, fmt, static_cast<long long>(std::floor(n)));
  return buf;
}

// A text box of the counters' font, 240 x 120, in the colour, aligned as asked.
std::shared_ptr<Textbox> counterText(Environment& env, const std::shared_ptr<Layer>& layer, eng::HAlign align, float r,
                                     float g, float b, float a, int priority) {
  auto t = overworld::textBox(env, kFont, 240, 120, layer, priority);
  t->setAlignment(align);
  t->setColor(r, g, b, a);
  return t;
}

// The counter's own frame: the mode's number redrawn whenever it changed since the last frame.
eng::Task<> followLoop(std::weak_ptr<CoinCounter> weak) {
  for (;;) {
    co_await eng::nextFrame();
    // Locked only for the length of one refresh, so the loop ends on the first frame after the
    // counter has gone.
    auto c = weak.lock();
    if (!c) co_return;
    c->refresh();
  }
}

}  // namespace

// Keeps the running total and redraws it at once; a negative n lowers it.
void ScoreCounter::addScore(int n) {
  score += n;
  setScoreText(score);
}

// Changes only the drawing, not the total, so the next addScore shows score plus its own n
// whatever was set here.
void ScoreCounter::setScoreText(int n) {
  const std::string s = formatted("%05lld", n);
  text->setText(s);
  shadow->setText(s);
}

// Tallies gems by size, apart from the coin number, which is not touched here. A kind other than
// these four is ignored.
void CoinCounter::addGameplayGem(const std::string& kind, int n) {
  if (kind == "small")
    gems.small += n;
  else if (kind == "med")
    gems.med += n;
  else if (kind == "large")
    gems.large += n;
  else if (kind == "jumbo")
    gems.jumbo += n;
}

void CoinCounter::setCoinText(double n) {
  const std::string s = formatted("%04lld", n);
  text->setText(s);
  shadow->setText(s);
}

// In play the counter shows its own coins field; in any other mode it shows the saved total, or 0
// when there is no game state.
double CoinCounter::shownNumber() const {
  if (mode == Mode::Play) return coins;
  const GameState* s = overworld::gameState();
  return s ? s->coins : 0;
}

void CoinCounter::refresh() {
  const double n = shownNumber();
  // Compares with the number last drawn, so the texts are set again only when it differs. An empty
  // drawn always leads to a redraw.
  if (drawn && *drawn == n) return;
  drawn = n;
  setCoinText(n);
}

void CoinCounter::enter(Mode m) {
  mode = m;
  // Forgetting the drawn number forces a redraw, even when the new mode's number equals the old
  // one.
  drawn.reset();
  refresh();
}

std::shared_ptr<ScoreCounter> loadScoreCounter(Environment& env, const ScoreCounterDef& def) {
  auto c = env.add(Element::make<ScoreCounter>());
  c->decorateAsUIObject();
  c->setLoc(0, def.y);
  c->text = counterText(env, def.layer, eng::HAlign::Center, 1, 1, 1, 1, 2);
  // Priorities 0, 1 and 2 stack the plate, the shadow and the digits from back to front.
  c->shadow = counterText(env, def.layer, eng::HAlign::Center, 0, 0, 0, 0.5f, 1);
  // Two units right and two down from the digits, so the dark copy shows at their edges.
  c->shadow->setLoc(2, -2);
  // A dark see-through plate under the digits, so white reads on any sky.
  c->plate = overworld::deckSprite(env, "gameplay2", kScorePlateSprite, def.layer, 0);
  c->plate->setLoc(0, kScorePlateY);
  c->insertChild(c->plate);
  c->insertChild(c->text);
  c->insertChild(c->shadow);
  c->setScoreText(0);
  return c;
}

std::shared_ptr<CoinCounter> loadCoinCounter(Environment& env, const CoinCounterDef& def) {
  auto c = env.add(Element::make<CoinCounter>());
  c->setLoc(def.x, def.y);
  c->text = counterText(env, def.layer, eng::HAlign::Right, 1, 1, 1, 1, 500);
  c->text->setLoc(-42, -26);
  c->shadow = counterText(env, def.layer, eng::HAlign::Right, 0, 0, 0, 1, 499);
  // The same offset as the score's shadow, 2 right and 2 down: -42 and -26 become -40 and -28.
  c->shadow->setLoc(-40, -28);
  c->coin = overworld::deckSprite(env, "gameplay", SD_GAMEPLAY_COIN, def.layer, 500);
  c->coin->setLoc(-80, 0);
  c->coin->setScl(0.75, 0.75);
  // The same plate as the score's, under the coin and its digits.
  c->plate = overworld::deckSprite(env, "gameplay2", kCoinPlateSprite, def.layer, 498);
  c->plate->setLoc(kCoinPlateX, kCoinPlateY);
  // As children of the counter, the parts follow its location, so the offsets above are relative
  // to def.x and def.y.
  for (const ElementPtr& e : {ElementPtr(c->plate), ElementPtr(c->text), ElementPtr(c->shadow), ElementPtr(c->coin)})
    c->insertChild(e);
  c->text->setText("0000");
  c->shadow->setText("0000");
  c->gameplay();
  // The loop takes a weak pointer, so the thread does not keep the counter alive.
  makeThread(env)->run(followLoop(c));
  return c;
}

lua::Value scoreCounterHandle(const std::shared_ptr<ScoreCounter>& c) {
  return lua::Value(lua::Handle::of(kScoreCounterTag, c));
}
std::shared_ptr<ScoreCounter> scoreCounterOf(const lua::Value& v) {
  // Anything but a handle gives null rather than an error.
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<ScoreCounter>(kScoreCounterTag);
}
lua::Value coinCounterHandle(const std::shared_ptr<CoinCounter>& c) {
  return lua::Value(lua::Handle::of(kCoinCounterTag, c));
}
std::shared_ptr<CoinCounter> coinCounterOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<CoinCounter>(kCoinCounterTag);
}

namespace {
// A missing argument or one of another type becomes 0, so a short call still builds a counter.
double numberAt(const Args& a, std::size_t i) { return a.size() > i && a[i].isNumber() ? a[i].asNumber() : 0; }

// Initialized at start-up for its side effect, which makes both rigs known to the registry by
// name.
const bool registered = [] {
  // gameplay-hud-score(layer, unused, y)
  Registry::instance().addRig("gameplay-hud-score", [](Environment& env, const Args& a) -> Results {
    return {scoreCounterHandle(loadScoreCounter(env, {a.empty() ? nullptr : layerOf(a[0]), numberAt(a, 2)}))};
  });
  // gameplay-hud-coins(layer, x, y)
  Registry::instance().addRig("gameplay-hud-coins", [](Environment& env, const Args& a) -> Results {
    return {
        coinCounterHandle(loadCoinCounter(env, {a.empty() ? nullptr : layerOf(a[0]), numberAt(a, 1), numberAt(a, 2)}))};
  });
  return true;
}();
}  // namespace

}  // namespace game
