/*
 * Gives menu code its building blocks, its view of the frame's touch and null-tolerant access to
 * the game's services. A touch goes from the sensor through touch and pointOn into a layer's
 * coordinates, then hits tests it against a picture. Two pieces of state kept per game decide who
 * may act on it: the list of input holds, read by holdsInput and takesTouch, and the last claimed
 * step, kept by claimTap. A handler should claim a tap only once it knows it will act, because the
 * claim uses up that step for the others.
 */
#include "rigs/menu/menu_kit.hpp"

#include <cctype>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/res/fonts.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/engine.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/net/connection_type.hpp"
#include "engine/net/http_client.hpp"
#include "engine/number_text.hpp"
#include "rigs/menu/menu_texts.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/online.hpp"

namespace game::menu {

std::shared_ptr<Group> group(Environment& env, double x, double y, const std::shared_ptr<Group>& parent) {
  auto g = env.add(Element::make<Group>());
  g->setLoc(x, y);
  if (parent) g->setGroup(parent);
  return g;
}

std::shared_ptr<Sprite> picture(Environment& env, const std::shared_ptr<Layer>& layer, const std::string& deck,
                                unsigned index, double x, double y, int priority, const std::shared_ptr<Group>& parent,
                                bool button) {
  auto s = button ? makeSpriteButton(env) : makeSprite(env);
  s->setDeck(spriteDeck(deck));
  s->setIndex(index);
  s->setLoc(x, y);
  s->setPriority(priority);
  if (layer) s->setLayer(layer);
  if (parent) s->setGroup(parent);
  return s;
}

std::shared_ptr<Textbox> text(Environment& env, const std::shared_ptr<Layer>& layer, const TextSpec& spec,
                              const std::shared_ptr<Group>& parent) {
  auto t = makeTextbox(env);
  t->setFont(font(spec.font));
  t->setSize(spec.width, spec.height);
  t->setAlignment(spec.align);
  t->setLoc(spec.x, spec.y);
  t->setPriority(spec.priority);
  t->setColor(spec.color);
  t->setText(spec.text);
  if (layer) t->setLayer(layer);
  if (parent) t->setGroup(parent);
  return t;
}

// `at` must be the position of the parent group: it is subtracted from the rectangle so that the
// veil stays centred on the screen. With 1024 logical units across, hw is 520; for at.x = 100 the
// quad runs from -620 to 420 in the group, which is -520 to 520 on the screen.
std::shared_ptr<Sprite> modalShade(Environment& env, const std::shared_ptr<Layer>& layer, int priority,
                                   const std::shared_ptr<Group>& parent, eng::Vec2 at, float opacity) {
  const auto& logical = ctx().screen.logical;
  const double hw = logical.unitsX / 2 + 8, hh = logical.unitsY / 2 + 8;
  auto quad = makeGfxQuad(env, std::string("resources/white.png"), false);
  quad->setRect(-at.x - hw, -at.y - hh, -at.x + hw, -at.y + hh);
  auto s = makeSprite(env);
  s->setDeck(quad);
  s->setIndex(1);
  s->setColor(0, 0, 0, opacity);
  s->setPriority(priority);
  if (layer) s->setLayer(layer);
  if (parent) s->setGroup(parent);
  return s;
}

// Does nothing for a null sprite or one without a Button part. The callbacks capture just the
// scale, not the sprite, so they add no ownership cycle. A caller that sets its own click-up
// callback afterwards has to restore the normal scale in it.
void pressFeedback(const std::shared_ptr<Sprite>& button, double normal, double pressed) {
  if (!button || !button->button) return;
  auto& b = *button->button;
  b.setClickDownCallback([pressed](Element& e, double, double) { dynamic_cast<Sprite&>(e).setScl(pressed, pressed); });
  b.setNoClickCallback([normal](Element& e, double, double) { dynamic_cast<Sprite&>(e).setScl(normal, normal); });
  b.setClickUpCallback([normal](Element& e, double, double) { dynamic_cast<Sprite&>(e).setScl(normal, normal); });
}

// A missing argument or one that is not a handle gives nullptr, which the builders above accept as
// no layer.
std::shared_ptr<Layer> layerArg(const std::vector<lua::Value>& args, std::size_t i) {
  if (i >= args.size() || args[i].kind() != lua::Value::Kind::Handle) return nullptr;
  return args[i].asHandle().as<Layer>(content::kLayer);
}

double numberArg(const std::vector<lua::Value>& args, std::size_t i, double fallback) {
  return i < args.size() && args[i].isNumber() ? args[i].asNumber() : fallback;
}

// A number is accepted and turned into text; nil, a missing argument and other kinds such as a
// boolean all give nullopt.
std::optional<std::string> textArg(const std::vector<lua::Value>& args, std::size_t i) {
  if (i >= args.size() || args[i].isNil()) return std::nullopt;
  if (args[i].isString()) return args[i].asString();
  if (args[i].isNumber()) return eng::numberText(args[i].asNumber());
  return std::nullopt;
}

// Without a game or a touch sensor every flag is false, so callers see an idle frame and need no
// check of their own.
TouchNow touch() {
  TouchNow t;
  auto* c = GameContext::current();
  if (!c || !c->touch) return t;
  t.wentDown = c->touch->down();
  t.released = c->touch->up();
  t.held = c->touch->isDown();
  t.window = c->touch->position();
  return t;
}

// Does not ask whether a touch is going on; releasedOn, wentDownOn and heldOn test their flag
// first and then use this point.
eng::Vec2 pointOn(const eng::Layer& layer) {
  const auto w = touch().window;
  return layer.wndToWorld(w.x, w.y);
}

std::optional<eng::Vec2> releasedOn(const eng::Layer& layer) {
  if (!touch().released) return std::nullopt;
  return pointOn(layer);
}

std::optional<eng::Vec2> wentDownOn(const eng::Layer& layer) {
  if (!touch().wentDown) return std::nullopt;
  return pointOn(layer);
}

std::optional<eng::Vec2> heldOn(const eng::Layer& layer) {
  if (!touch().held) return std::nullopt;
  return pointOn(layer);
}

// A visible object on no layer is never hit, nor is one that reports itself hidden; an empty
// visibility answer does not count as hidden. Other props go straight to the shape test.
bool hits(const eng::Prop& prop, eng::Vec2 p) {
  if (auto* b = dynamic_cast<const VisibleObject*>(&prop)) {
    auto v = b->isVisible();
    if (!b->getLayer() || (v && !*v)) return false;
  }
  return prop.inside(p.x, p.y);
}

bool isCurrent(const std::shared_ptr<Scene>& scene) {
  auto* c = GameContext::current();
  return scene && c && c->nav && c->nav->currentScene() == scene;
}

namespace {
// One entry per call of holdInput. The owner is compared by address and never dereferenced; the id
// tells apart two holds of the same owner.
struct Hold {
  std::weak_ptr<Scene> scene;
  const void* owner;
  std::uint64_t id;
};
// The game's input holds, in the order they were taken.
struct Holds {
  std::vector<Hold> all;
  std::uint64_t next = 0;
};
// The owner of the hold in force on the scene; nullptr when none.
const void* holder(const std::shared_ptr<Scene>& scene) {
  auto* c = GameContext::current();
  if (!c) return nullptr;
  auto& all = c->perGame<Holds>().all;
  // Searches from the newest entry, so the last hold taken on this scene wins; entries of other
  // scenes, or of scenes no longer live, are passed over.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (auto s = lockLive(it->scene); s && s == scene) return it->owner;
  return nullptr;
}
}  // namespace

// The owner should not be null, since holder answers nullptr for no hold at all. Holds may be
// dropped in any order: with ids 1 and 2 on a scene, dropping 2 puts 1 back in force, while
// dropping 1 first leaves 2 in force.
InputHold holdInput(const std::shared_ptr<Scene>& scene, const void* owner) {
  auto holds = ctx().perGameShared<Holds>();
  const auto id = ++holds->next;
  // Clears out entries whose scene is gone, even if their handles are still kept somewhere; such a
  // handle later finds nothing to erase.
  std::erase_if(holds->all, [](const Hold& h) { return h.scene.expired(); });
  holds->all.push_back({scene, owner, id});
  // A hold dropped after its game has gone has nothing left to release.
  std::weak_ptr<Holds> weak = holds;
  // The handle owns a heap copy of the id, and its deleter erases the matching entry when the last
  // copy of the handle goes.
  return InputHold(new std::uint64_t(id), [weak](void* p) {
    auto* held = static_cast<std::uint64_t*>(p);
    if (auto h = weak.lock()) std::erase_if(h->all, [held](const Hold& x) { return x.id == *held; });
    delete held;
  });
}

// For a null owner, the screen itself, this is true just when nobody holds the scene.
bool holdsInput(const std::shared_ptr<Scene>& scene, const void* owner) {
  const void* h = holder(scene);
  return !h || h == owner;
}

bool takesTouch(const std::shared_ptr<Scene>& scene, const void* owner) {
  return isCurrent(scene) && holdsInput(scene, owner);
}

namespace {
// The step of the game's last claimed tap, with the sensor it was counted on.
struct Claim {
  const eng::TouchSensor* sensor = nullptr;
  std::uint64_t step = 0;
};
}  // namespace

bool claimTap() {
  auto* c = GameContext::current();
  // With no sensor there is no step to compete for, so each caller is let through.
  if (!c || !c->touch) return true;
  auto& claim = c->perGame<Claim>();
  const auto step = c->touch->stepIndex();
  // The step alone is not enough: a different sensor may have reached the same number, and its tap
  // must still count.
  if (claim.sensor == c->touch && claim.step == step) return false;
  claim.sensor = c->touch;
  claim.step = step;
  return true;
}

// Needs a current game with an action manager; unlike store or http it has no null answer.
eng::ActionManager& actions() { return *ctx().actions; }

// The seek functions go to an absolute value, the move functions add an offset to the present one.
// These awaitable forms take the transform pointer by reference, so the caller must keep that
// pointer alive until the wait ends.
eng::Task<> seekScl(const std::shared_ptr<eng::Transform>& t, double sx, double sy, double time, eng::Ease ease) {
  co_await eng::waitFor(eng::seekScl(actions(), t, sx, sy, time, ease));
}
eng::Task<> moveScl(const std::shared_ptr<eng::Transform>& t, double dsx, double dsy, double time, eng::Ease ease) {
  co_await eng::waitFor(eng::moveScl(actions(), t, dsx, dsy, time, ease));
}
eng::Task<> moveLoc(const std::shared_ptr<eng::Transform>& t, double dx, double dy, double time, eng::Ease ease) {
  co_await eng::waitFor(eng::moveLoc(actions(), t, dx, dy, time, ease));
}
eng::Task<> seekLoc(const std::shared_ptr<eng::Transform>& t, double x, double y, double time, eng::Ease ease) {
  co_await eng::waitFor(eng::seekLoc(actions(), t, x, y, time, ease));
}
// The start forms return the running tween at once, which lets a caller run one move beside
// another that it waits for.
std::shared_ptr<eng::AttrTween> startMoveLoc(const std::shared_ptr<eng::Transform>& t, double dx, double dy,
                                             double time, eng::Ease ease) {
  return eng::moveLoc(actions(), t, dx, dy, time, ease);
}
std::shared_ptr<eng::AttrTween> startSeekLoc(const std::shared_ptr<eng::Transform>& t, double x, double y, double time,
                                             eng::Ease ease) {
  return eng::seekLoc(actions(), t, x, y, time, ease);
}
std::shared_ptr<eng::AttrTween> startSeekScl(const std::shared_ptr<eng::Transform>& t, double x, double y, double time,
                                             eng::Ease ease) {
  return eng::seekScl(actions(), t, x, y, time, ease);
}

eng::Task<> bounce(const std::shared_ptr<eng::Transform>& box) {
  co_await moveScl(box, 0.1, 0.1, 0.1, eng::Ease::SoftEaseIn);
  co_await moveScl(box, -0.1, -0.1, 0.1, eng::Ease::SoftEaseOut);
}

GameStateStore* store() {
  auto* c = ShellContext::current();
  return c ? c->state : nullptr;
}

// Points into the store's own optional, so it is valid no longer than that game state is.
GameState* state() {
  auto* s = store();
  return s && s->gamestate ? &*s->gamestate : nullptr;
}

void saveGame() {
  if (auto* s = store()) game::saveGame(*s);
}

OnlineServices* online() {
  auto* c = ShellContext::current();
  return c ? c->online : nullptr;
}

eng::HttpClient* http() {
  auto* c = GameContext::current();
  return c && c->engine ? c->engine->service<eng::HttpClient>() : nullptr;
}

void logEvent(const std::string& name, const std::optional<eng::Json>& data) {
  // Analytics never stops a screen: a refused event (no session yet) is logged where it is raised.
  try {
    if (auto* o = online(); o && o->apsalar) o->apsalar->logEvent(name, data);
  } catch (const std::exception&) {
  }
}

bool onDevice() {
  auto* c = GameContext::current();
  return c && c->flags.onDevice();
}

bool androidOrKindle() {
  auto* c = GameContext::current();
  return c && (c->flags.ANDROID_DEVICE.value_or(false) || c->flags.KINDLE_DEVICE.value_or(false));
}

// The connection is queried just for device hosts; with no current game onDevice is false, so this
// answers true.
bool connected() { return !onDevice() || eng::connectionType() != eng::ConnectionType::None; }

void pushMessage(const std::string& message) {
  auto* c = GameContext::current();
  if (!c || !c->nav) return;
  // A popup that fails to load or to be pushed is logged and dropped, so the screen that asked for
  // it carries on.
  try {
    c->nav->pushPopup(c->nav->loadScene("scene-message-ok", {0, 0, message}));
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
  }
}

bool sayNotAvailableHere() {
  auto* c = GameContext::current();
  if (!c || !isDesktop(c->host)) return false;
  pushMessage(std::string(texts::kNotAvailableHere));
  return true;
}

// Without a current game or a touch sensor the handler is discarded, not kept for later.
void setBackHandler(std::function<bool()> handler) {
  auto* c = GameContext::current();
  if (c && c->touch) c->touch->setBackHandler(std::move(handler));
}

namespace {
// The length of a colour tag at text[i] ("<c>", "<c:RGB>", "<c:RRGGBB>"), 0 when none starts there.
std::size_t colourTag(const std::string& s, std::size_t i) {
  // compare looks at no more than what is left of the string, so a tag cut off at the end simply
  // fails to match.
  if (s.compare(i, 3, "<c>") == 0) return 3;
  if (s.compare(i, 3, "<c:") != 0) return 0;
  std::size_t j = i + 3;
  while (j < s.size() && std::isxdigit(static_cast<unsigned char>(s[j]))) ++j;
  // Counts the hex digits after "<c:". "<c:f00>" has 3 and gives length 7, "<c:ff0000>" has 6 and
  // gives 10, while "<c:ff00>" has 4 and is treated as ordinary text.
  const std::size_t n = j - (i + 3);
  return j < s.size() && s[j] == '>' && (n == 3 || n == 6) ? j + 1 - i : 0;
}
}  // namespace

// Tags are copied without counting towards maxChars; a malformed tag is counted character by
// character. "<c:f00>abcdef" with a limit of 4 becomes "<c:f00>abcd...", so the dots come on top
// of the limit.
std::string serverText(const std::string& in, std::size_t maxChars) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < in.size();) {
    if (const auto tag = colourTag(in, i)) {
      out.append(in, i, tag);
      i += tag;
      continue;
    }
    const auto ch = static_cast<unsigned char>(in[i]);
    // Control characters other than a line break would only show as boxes.
    if (ch < 0x20 && ch != '\n') {
      ++i;
      continue;
    }
    // Tested before the next visible character is added, so a text of exactly maxChars gets no
    // dots. The cut also drops any tags that follow it.
    if (shown == maxChars) {
      out += "...";
      break;
    }
    out += in[i++];
    // A UTF-8 sequence counts as one character and is never cut in its middle.
    while (i < in.size() && (static_cast<unsigned char>(in[i]) & 0xC0) == 0x80) out += in[i++];
    ++shown;
  }
  return out;
}

}  // namespace game::menu
