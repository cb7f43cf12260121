/*
 * Shows a popup offering a video and waits for Yes or No. The builder assembles the box, starts
 * the input coroutine and installs the back key; the zone it reads from the arguments selects both
 * the video to play and the wording of the logged events. Accepting and declining each log an
 * event and then raise the same done event, so whoever opened the popup cannot tell them apart by
 * it.
 */
#include "scenes/shop/scene_menu_commercial.hpp"

#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/thread.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/shop/shop_analytics.hpp"
#include "rigs/shop/shop_flow.hpp"
#include "rigs/shop/shop_texts.hpp"

namespace game {
namespace {

namespace texts = shop::texts;
using Weak = std::weak_ptr<MenuCommercialScene>;

// Shared by the No button and the back key, so both log the same event.
void decline(MenuCommercialScene& s) {
  shop::logEvent(texts::kAdColony + s.eventPart() + texts::kDecline);
  s.navEvent(MenuCommercialScene::EVENT_DONE);
}

// The layer is taken by value so that the coroutine owns it, since the lambda below refers to it
// across waits while the scene is held only weakly.
eng::Task<> inputLoop(Weak weak, std::shared_ptr<Layer> layer) {
  for (;;) {
    auto r = co_await menu::nextRelease(
        weak, [&](auto&) -> const eng::Layer& { return *layer; }, menu::lookWhileCurrent<MenuCommercialScene>);
    if (!r.released()) co_return;
    auto& s = r.owner;
    if (menu::hits(*s->yes, r.at)) {
      if (!menu::claimTap()) continue;
      // Without the video network Yes starts nothing; on a desktop it says so, and the offer
      // stays up for its No.
      if (!ctx().flags.USE_ADCOLONY.value_or(false)) {
        menu::sayNotAvailableHere();
        continue;
      }
      shop::logEvent(texts::kAdColony + s->eventPart() + texts::kStarted);
      shop::playVideo(s->zone);
      s->navEvent(MenuCommercialScene::EVENT_DONE);
    } else if (menu::hits(*s->no, r.at)) {
      if (!menu::claimTap()) continue;
      decline(*s);
    }
  }
}

void build(MenuCommercialScene& scene, const Args& args) {
  auto& env = scene.env();
  const double x = menu::numberArg(args, 0), y = menu::numberArg(args, 1);
  scene.zone = shop::zoneArg(args, 2, "1");
  auto layer = makeLayer(env);
  auto thread = makeThread(env);
  auto box = menu::group(env, x, y);
  menu::picture(env, layer, "popUp", 5, 0, 0, 990, box)->setScl(1.2, 1.2);
  scene.offer = menu::text(env, layer, menu::textSpec("happyday12", 400, 100, 80, 30, 1000, eng::HAlign::Center), box);
  scene.offer->setText(texts::kCommercialOffer);
  // Yes and No are kept on the scene because the input loop tests taps against them; the picture
  // after them takes no taps and is not kept.
  scene.yes = menu::picture(env, layer, "popUp", 8, 0, 0, 1000, box);
  scene.no = menu::picture(env, layer, "popUp", 7, 0, 0, 1000, box);
  menu::picture(env, layer, "popUp", 6, 0, 0, 1000, box);
  Weak weak = std::static_pointer_cast<MenuCommercialScene>(scene.selfScene());
  thread->run(inputLoop(weak, layer));
  // The back key answers No, so it never reaches the screen below while the offer is up.
  scene.onFocus = [weak] {
    if (!menu::androidOrKindle()) return;
    menu::setBackHandler([weak] {
      // True is returned even when the scene is already gone.
      if (auto s = lockLive(weak)) decline(*s);
      return true;
    });
  };
  scene.pushLayer(layer);
}

// Initialising this constant registers the scene during static initialisation, so no explicit call
// is needed.
const bool registered = [] {
  Registry::instance().addScene<MenuCommercialScene>("scene-menu-commercial", build);
  return true;
}();

}  // namespace

// With a free-coins zone of "1", a scene whose zone is "1" gives the free-coins wording; another
// zone, or no free-coins zone set, gives the resume wording.
std::string MenuCommercialScene::eventPart() const {
  const auto& freeZone = ctx().freeCoinsZone;
  return freeZone && *freeZone == zone ? shop::texts::kFreeCoinsVideo : shop::texts::kResumeVideo;
}

}  // namespace game
