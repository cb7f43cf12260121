/*
 * Runs a hole-shaped frame and a black quad through the states of one machine. The follow state,
 * entered on load, keeps the group level with a map node, sideways only. holeOpen starts the
 * widening, which ends by hiding the frame and returning to follow; holeClose starts the
 * narrowing, which goes on into the fade that screenFade enters directly. The node must be set
 * with setNodeLoc first, or the iris keeps the x it already has.
 */
#include "rigs/overworld/overworld_transition.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "rigs/overworld/overworld_common.hpp"

namespace game {
namespace {

using namespace overworld;
using IrisPtr = eng::Owned<Iris>;

void centreOnNode(Iris& iris) {
  if (auto x = iris.nodeScreenX()) iris.setLoc(*x, iris.getLoc().y);
}

eng::Task<> followBody(IrisPtr iris) {
  for (;;) {
    centreOnNode(*iris);
    co_await eng::nextFrame();
  }
}

// The node is sampled once here, so the hole does not track it during the 0.75 seconds of
// widening.
eng::Task<> openingBody(IrisPtr iris) {
  centreOnNode(*iris);
  iris->frame->setVisible(true);
  iris->setScl(Iris::kClosedScale, Iris::kClosedScale);
  co_await eng::waitFor(seekScl(iris.lock(), Iris::kOpenScale, Iris::kOpenScale, 0.75, eng::Ease::EaseOut));
  iris->frame->setVisible(false);
  iris->machine->goTo(iris->follow);
}

eng::Task<> closingBody(IrisPtr iris) {
  centreOnNode(*iris);
  iris->frame->setVisible(true);
  iris->setScl(Iris::kOpenScale, Iris::kOpenScale);
  // The closed scale is 2.75, not zero, so the frame stays visible and the fade does the rest.
  co_await eng::waitFor(seekScl(iris.lock(), Iris::kClosedScale, Iris::kClosedScale, 0.75, eng::Ease::EaseIn));
  iris->machine->goTo(iris->fading);
}

eng::Task<> fadingBody(IrisPtr iris) {
  // Alpha goes to zero before the quad is shown, so a repeated fade does not begin with a black
  // flash.
  iris->black->setColor(0, 0, 0, 0);
  iris->black->setVisible(true);
  co_await eng::waitFor(seekColor(iris->black, 0, 0, 0, 1, 0.5));
}

}  // namespace

void Iris::setNodeLoc(double x, double y, const std::shared_ptr<Layer>& nodeLayer) {
  node_ = {x, y};
  nodeLayer_ = nodeLayer;
}

// Goes through window coordinates because the two layers may view the world differently. An
// expired node layer also gives no value.
std::optional<double> Iris::nodeScreenX() const {
  auto from = nodeLayer_.lock();
  if (!node_ || !from || !layer) return std::nullopt;
  const auto wnd = from->worldToWnd(node_->first, node_->second);
  return layer->wndToWorld(wnd.x, wnd.y).x;
}

void Iris::holeOpen() { machine->goTo(opening); }
void Iris::holeClose() { machine->goTo(closing); }
void Iris::screenFade() { machine->goTo(fading); }

std::shared_ptr<Iris> loadIris(Environment& env, const IrisDef& def) {
  auto iris = env.add(Element::make<Iris>());
  iris->layer = def.layer;
  iris->setScl(Iris::kClosedScale, Iris::kClosedScale);

  auto hole = makeGfxQuad(env, std::string("resources/hole.png"));
  hole->setRect(-512, -512, 512, 512);
  hole->setUVRect(0, 1, 1, 0);
  iris->frame = makeSprite(env);
  iris->frame->setDeck(hole);
  iris->frame->setPriority(3);
  iris->frame->setLayer(def.layer);
  iris->insertChild(iris->frame);

  // The black screen stays outside the group: it neither scales nor follows the node.
  const auto& logical = ctx().screen.logical;
  auto white = makeGfxQuad(env, std::string("resources/white.png"), true);
  white->setRect(-logical.unitsX / 2, -logical.unitsY / 2, logical.unitsX / 2, logical.unitsY / 2);
  const auto size = white->getTextureSize().value_or(std::pair<int, int>{1, 1});
  // One texel per unit: with a screen of 1024 by 768 units and a 64 by 64 texture, U runs to 16
  // and V to 12.
  white->setUVRect(0, logical.unitsY / size.second, logical.unitsX / size.first, 0);
  iris->black = makeSprite(env);
  iris->black->setDeck(white);
  iris->black->setPriority(5);
  iris->black->setColor(0, 0, 0, 0);
  iris->black->setLayer(def.layer);

  iris->machine = makeStateMachine(env);
  // Weak, because the iris owns the machine and a strong pointer in its states would form a cycle.
  std::weak_ptr<Iris> weak = iris;
  auto state = [&](eng::Task<> (*fn)(IrisPtr)) { return stateOf<Iris>(*iris->machine, weak, fn); };
  iris->follow = state(followBody);
  iris->opening = state(openingBody);
  iris->closing = state(closingBody);
  iris->fading = state(fadingBody);
  iris->machine->goTo(iris->follow);
  return iris;
}

namespace {
const bool registered = [] {
  Registry::instance().addRig("overworld-transition", [](Environment& env, const Args& a) -> Results {
    return handed("Iris", loadIris(env, IrisDef{layerArg(a, 0)}));
  });
  return true;
}();
}  // namespace

}  // namespace game
