// The loading screen "scene-menu-loading" (variant 1 to 3, random when absent): one of three
// illustrated cards with its caption, shown while the scene loop builds the next map or level. It
// has no events, no threads and no input.
#include "code/context.hpp"
#include "code/elements/registry.hpp"
#include "code/util/random.hpp"
#include "engine/gfx/renderer.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {
namespace {

struct Word {
  const char* text;
  const char* font;
  double x, y;
  eng::Color main;
  std::optional<eng::Color> copy;  // the shadow copy's colour; none: drawn once
  double tilt = 0;
};

constexpr eng::Color kTeal{0.1f, 0.65f, 0.65f, 1}, kYellow{1, 0.85f, 0.2f, 1}, kDarkRed{0.45f, 0.05f, 0.05f, 1},
    kOrange{1, 0.55f, 0.1f, 1}, kRed{0.85f, 0.1f, 0.1f, 1}, kDarkBrown{0.3f, 0.15f, 0.05f, 1};

const std::vector<Word>& caption(int card) {
  static const std::vector<Word> cards[3] = {
      {{"the", "happyday26", 20, 215, kTeal, std::nullopt, 30},
       {"TEAM!", "screebie32", 100, 170, kYellow, kDarkRed},
       {"Like us on", "happyday26", 60, 80, kOrange, kYellow},
       {"Facebook", "happyday26", 60, 20, kRed, kDarkBrown},
       {"!", "happyday26", 300, 20, kOrange, kYellow}},
      {{"the", "happyday26", 20, 215, kTeal, std::nullopt, 30},
       {"WOLF", "screebie32", 100, 170, kYellow, kDarkRed},
       {"huffs and puffs", "happyday26", 60, 80, kOrange, kYellow},
       {"every house", "happyday26", 60, 20, kRed, kDarkBrown},
       {"!", "happyday26", 330, 20, kOrange, kYellow}},
      {{"the", "happyday30", 20, 215, kTeal, std::nullopt, 45},
       {"buy a spin", "happyday26", 100, 160, kOrange, kYellow},
       {"of the", "happyday26", 60, 80, kOrange, kYellow},
       {"Cheat Wheel", "happyday26", 60, 20, kRed, kDarkBrown},
       {"!", "happyday26", 345, 20, kOrange, kYellow}},
  };
  return cards[card - 1];
}

void build(Scene& scene, const Args& args) {
  auto& env = scene.env();
  if (auto* r = ctx().renderer) r->setClearColor(eng::Color{0, 0, 0, 1});
  int variant = static_cast<int>(menu::numberArg(args, 0, 0));
  if (variant < 1 || variant > 3) variant = 1 + static_cast<int>(Random::instance().uniform() * 3);
  auto layer = makeLayer(env);
  auto backdrop = menu::picture(env, layer, "loading", 4, 0, 0, 0);
  backdrop->decorateAsUIObject();
  menu::picture(env, layer, "loading", static_cast<unsigned>(variant), 0, 0, 1);
  for (const auto& w : caption(variant)) {
    const double shift = std::string(w.font) == "screebie32" ? 5 : 3;
    auto put = [&](const eng::Color& c, double dx, double dy, int priority) {
      // A tilted word turns about its own middle, so its box is only as wide as the word.
      const double width = w.tilt != 0 ? 90 : 400;
      auto t =
          menu::text(env, layer,
                     menu::textSpec(w.font, width, 80, w.x + width / 2 + dx, w.y + dy, priority, eng::HAlign::Left, c));
      t->setText(w.text);
      t->setRot(w.tilt);
    };
    put(w.main, 0, 0, 5);
    if (w.copy) put(*w.copy, -shift, -shift, 4);
  }
  scene.pushLayer(layer);
}

const bool registered = [] {
  Registry::instance().addScene<Scene>("scene-menu-loading", build);
  return true;
}();

}  // namespace
}  // namespace game
