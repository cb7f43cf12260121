/*
 * Builds the sprites, sounds, text boxes and groups that the map rigs are assembled from, and
 * sends their tweens through the one action manager in the context. The factories accept a null
 * layer and then leave the piece on none, which fits layerArg, whose answer for a missing argument
 * is null. Particle effects are not made per rig but looked up by key in the environment's scene,
 * so a rig first moves an effect to its layer and later emits it by the same key. The game lookups
 * and argument readers fall back to plain defaults.
 */
#include "rigs/overworld/overworld_common.hpp"

#include <set>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/res/fonts.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/drawn_box.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/log.hpp"

namespace game::overworld {

// Dereferenced without a check, so the context's action manager has to exist before a rig makes a
// tween or a looping animation.
eng::ActionManager& actions() { return *ctx().actions; }

std::shared_ptr<Sprite> deckSprite(Environment& env, const std::string& deck, int index,
                                   const std::shared_ptr<Layer>& layer, int priority) {
  auto s = makeSprite(env);
  s->setDeck(spriteDeck(deck));
  s->setIndex(static_cast<unsigned>(index));
  s->setPriority(priority);
  if (layer) s->setLayer(layer);
  return s;
}

std::shared_ptr<Sprite> flipbookSprite(Environment& env, const std::vector<std::pair<int, int>>& spans,
                                       const std::string& file, const std::shared_ptr<Layer>& layer, int priority) {
  auto s = makeSpriteWithAnim(env);
  std::vector<FlipbookSegment> segments;
  // Each pair is the first and last frame of a stretch in the file. The joined stretches are then
  // counted from 1, so {{99, 102}} plays as frames 1 to 4.
  for (auto [a, b] : spans) segments.push_back({file, a, b});
  auto decks = s->flash->loadFlashFlipbookAnim(std::move(segments));
  if (!decks.empty()) s->setDeck(decks.front());
  s->flash->setAnimFrame(1);
  s->setPriority(priority);
  if (layer) s->setLayer(layer);
  return s;
}

std::shared_ptr<Sound> loadedSound(Environment& env, const std::string& file, double volume, bool looping,
                                   bool streamed) {
  auto s = makeSound(env, file, !streamed);
  s->setVolume(volume);
  s->setLooping(looping);
  return s;
}

std::shared_ptr<Textbox> textBox(Environment& env, const std::string& fontName, double w, double h,
                                 const std::shared_ptr<Layer>& layer, int priority, bool centred) {
  auto t = makeTextbox(env);
  t->setFont(font(fontName));
  t->setSize(w, h);
  if (centred) t->setAlignment(eng::HAlign::Center);
  t->setColor(1, 1, 1, 1);
  t->setPriority(priority);
  if (layer) t->setLayer(layer);
  return t;
}

// Unites the drawn boxes in world units, derives a scale from the plate's own size, then brings
// the two centres together. For a box of 100 x 40, a pad of 10 and a picture of 60 x 30, the scale
// is 120 / 60 = 2 by 60 / 30 = 2. A parent's scale is not divided out, which is why the parent may
// only be moved.
void fitPlateUnder(Sprite& plate, const std::vector<const eng::Prop*>& props, double pad) {
  const auto layer = plate.getLayer();
  if (!layer) return;
  // What the props draw, in the layer's world units (the window box taken back through its camera).
  std::optional<eng::Rect> box;
  // Null props and props that draw nothing leave the union as it is.
  for (const eng::Prop* p : props)
    if (const auto drawn = p ? eng::drawnBox(*p, *layer) : std::nullopt) {
      const auto a = layer->wndToWorld(drawn->xMin(), drawn->yMin()),
                 b = layer->wndToWorld(drawn->xMax(), drawn->yMax());
      const auto world = eng::Rect::spanning(a.x, a.y, b.x, b.y);
      box = box ? box->united(world) : world;
    }
  const auto own = plate.getBounds();
  // With nothing drawn, or a picture without area, the plate keeps its scale and place; the next
  // line divides by that size.
  if (!box || !own || own->width() <= 0 || own->height() <= 0) return;
  plate.setScl((box->width() + 2 * pad) / own->width(), (box->height() + 2 * pad) / own->height());
  const double cx = box->centerX(), cy = box->centerY();
  // setLoc works in the parent's space, so the world centre is converted first. The picture's
  // offset is then taken off at its new scale: a centre 5 units right of the origin at scale 2
  // shifts the plate 10 to the left.
  const auto parent = plate.getParent();
  const auto at = parent ? parent->worldToModel(cx, cy) : eng::Vec2{cx, cy};
  // The picture's own centre may lie off its origin.
  plate.setLoc(at.x - own->centerX() * plate.getScl().x, at.y - own->centerY() * plate.getScl().y);
}

std::shared_ptr<Group> makeMapGroup(Environment& env) { return env.add(Element::make<Group>()); }

// The move wrappers are relative to where the target stands and the seek wrappers go to absolute
// values; the eng:: prefix picks the engine's function of the same name instead of recursing.
Tween moveLoc(const std::shared_ptr<eng::AttrTarget>& t, double dx, double dy, double time, eng::Ease e) {
  return eng::moveLoc(actions(), t, dx, dy, time, e);
}
Tween seekLoc(const std::shared_ptr<eng::AttrTarget>& t, double x, double y, double time, eng::Ease e) {
  return eng::seekLoc(actions(), t, x, y, time, e);
}
Tween moveScl(const std::shared_ptr<eng::AttrTarget>& t, double dx, double dy, double time, eng::Ease e) {
  return eng::moveScl(actions(), t, dx, dy, time, e);
}
Tween seekScl(const std::shared_ptr<eng::AttrTarget>& t, double x, double y, double time, eng::Ease e) {
  return eng::seekScl(actions(), t, x, y, time, e);
}
Tween moveRot(const std::shared_ptr<eng::AttrTarget>& t, double d, double time, eng::Ease e) {
  return eng::moveRot(actions(), t, d, time, e);
}
Tween seekColor(const std::shared_ptr<eng::AttrTarget>& t, double r, double g, double b, double a, double time,
                eng::Ease e) {
  return eng::seekColor(actions(), t, r, g, b, a, time, e);
}

std::shared_ptr<ParticleEffect> effect(Environment& env, const std::string& key) {
  // An environment without a scene yields an inert effect, not null, so emitEffect and
  // effectToLayer call through the result unchecked.
  auto scene = env.scene();
  return scene ? scene->particleTable.get(key) : ParticleEffect::inert(key);
}

void emitEffect(Environment& env, const std::string& key, double x, double y, bool small) {
  auto e = effect(env, key);
  if (small)
    e->emit2(x, y);
  else
    e->emit(x, y);
}

void effectToLayer(Environment& env, const std::string& key, const std::shared_ptr<Layer>& layer) {
  effect(env, key)->setLayer(layer);
}

}  // namespace game::overworld

#include "engine/engine.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/game_state_store.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game::overworld {
double achievementProgress(const std::string& id) {
  auto* c = GameContext::current();
  // A missing context, engine or service ends in 0, so callers need no check of their own.
  auto* a = c && c->engine ? c->engine->service<Achievements>() : nullptr;
  return a ? a->GetAchievementProgress(id) : 0.0;
}
std::optional<std::string> mansionCrumble() {
  auto* c = ShellContext::current();
  return c && c->config ? c->config->MANSION_CRUMBLE : std::nullopt;
}
}  // namespace game::overworld

#include "code/content/content_factories.hpp"

namespace game::overworld {
std::shared_ptr<Layer> layerArg(const Args& a, std::size_t i) {
  // The kind is tested before asHandle, so a number or text in this position counts as no layer.
  if (i >= a.size() || a[i].kind() != lua::Value::Kind::Handle) return nullptr;
  return a[i].asHandle().as<Layer>(content::kLayer);
}
double numberArg(const Args& a, std::size_t i, double fallback) {
  return i < a.size() && a[i].isNumber() ? a[i].asNumber() : fallback;
}
std::string textArg(const Args& a, std::size_t i, const std::string& fallback) {
  return i < a.size() && a[i].isString() ? a[i].asString() : fallback;
}
}  // namespace game::overworld
