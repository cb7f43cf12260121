// The splash: the maker's logo on a layer of its own; raises EVENT_DONE one second after its file
// ran, from a thread of its own. No EVENT_LOADED, no start.
#include "scenes/menu/scene_menu_splash.hpp"

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/thread.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/renderer.hpp"
#include "generated/sprite_indices.hpp"

namespace game {
namespace {

void buildSplash(SplashScene& scene, const Args&) {
  auto& env = scene.env();
  if (auto* r = ctx().renderer) r->setClearColor(eng::Color{0, 0, 0, 0});
  auto layer = env.add(Element::make<Layer>());
  // The maker's logo at the centre, not scaled by the UI scale.
  auto logo = makeSprite(env);
  logo->setDeck(spriteDeck("menuMain"));
  logo->setIndex(SD_MENU_MAIN_CORVANE);
  logo->setLoc(0, 0);
  logo->setLayer(layer);
  auto thread = makeThread(env);
  thread->run([](std::weak_ptr<Scene> s) -> eng::Task<> {
    co_await eng::waitSeconds(1);
    if (auto sc = s.lock()) sc->navEvent(SplashScene::EVENT_DONE);
  }(scene.selfScene()));
  scene.pushLayer(layer);
}

const bool registered = [] {
  Registry::instance().addScene<SplashScene>("scene-menu-splash", buildSplash);
  return true;
}();

}  // namespace
}  // namespace game
