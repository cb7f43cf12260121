/*
 * Shows a score as a row of digit props under one root and lets a coroutine move, fade and remove
 * them. popup builds the row from the layout, then hands it to the coroutine, so several numbers
 * can be in flight at once, each with its own root and colour.
 */
#include "rigs/level/score_popup.hpp"

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/prop.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "rigs/level/score_popup_layout.hpp"

namespace game {

ScorePopup::ScorePopup() : Element("ScorePopup") {}

namespace {

// One number in flight: its root, whose location and colour the digits follow, and the digits.
struct Shown {
  std::shared_ptr<eng::Prop> root;
  std::shared_ptr<eng::ColorNode> colour;
  std::vector<std::shared_ptr<eng::Prop>> digits;
};

// The props come by value, so the coroutine's own frame keeps them alive across its waits.
eng::Task<> animate(Shown shown, std::weak_ptr<Layer> layerRef) {
  auto& actions = *ctx().actions;
  co_await eng::waitFor(
      eng::moveLoc(actions, shown.root, 0, ScorePopup::kRise, ScorePopup::kHalfTime, eng::Ease::Linear));
  // Not awaited, so the fade runs beside the second move and both take the same half second. A
  // number started at y 100 is opaque up to 120 and gone at 140.
  eng::seekColor(actions, shown.colour, 0, 0, 0, 0, ScorePopup::kHalfTime, eng::Ease::Linear);
  co_await eng::waitFor(
      eng::moveLoc(actions, shown.root, 0, ScorePopup::kRise, ScorePopup::kHalfTime, eng::Ease::Linear));
  // With the layer gone there is nothing left to take the digits from.
  if (auto layer = layerRef.lock())
    for (const auto& d : shown.digits) layer->removeProp(d.get());
}

}  // namespace

void ScorePopup::popup(double x, double y, long long value) {
  auto env = env_.lock();
  auto layer = layer_.lock();
  // Checked before anything is built, so a late score after the scene's clean-up starts no thread.
  if (!env || !layer || env->sceneCleaned()) return;
  Shown shown;
  shown.root = std::make_shared<eng::Prop>();
  shown.root->setLoc(x, y);
  shown.colour = std::make_shared<eng::ColorNode>(1, 1, 1, 1);
  auto deck = spriteDeck("gameplay");
  for (const auto& d : score_popup::layout(value)) {
    auto p = std::make_shared<eng::Prop>();
    p->setDeck(deck);
    p->setIndex(static_cast<unsigned>(d.picture));
    p->setParent(shown.root);
    p->setColorSource(shown.colour);
    // The place is relative to the root, so moving the root alone carries the whole row.
    p->setLoc(d.x, 0);
    layer->insertProp(p);
    shown.digits.push_back(std::move(p));
  }
  // The layer turns into a weak reference here; a running number does not keep it alive.
  runOnce(*env, animate(std::move(shown), layer));
}

std::shared_ptr<ScorePopup> loadScorePopup(Environment& env, const ScorePopupDef& def) {
  auto p = env.add(Element::make<ScorePopup>());
  p->env_ = env.weak_from_this();
  p->layer_ = def.layer;
  return p;
}

std::shared_ptr<ScorePopup> scorePopupOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<ScorePopup>(kScorePopupTag);
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("gameplay-score-popup", [](Environment& env, const Args& a) -> Results {
    ScorePopupDef def;
    // Without a handle the layer stays empty, and popup then returns without showing anything.
    if (!a.empty() && a[0].kind() == lua::Value::Kind::Handle) def.layer = a[0].asHandle().as<Layer>(content::kLayer);
    return {lua::Value(lua::Handle::of(kScorePopupTag, loadScorePopup(env, def)))};
  });
  return true;
}();
}  // namespace

}  // namespace game
