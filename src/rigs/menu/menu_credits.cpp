/*
 * Builds a tall column of text and pictures and moves it with four states. activate puts the
 * column at its lowest place and enters starting, which gives way to rolling after a short wait;
 * rolling and dragging then alternate until a touch outside the field leads to closed. The closed
 * state hides the column and reports back through the callback, and the loader enters it once
 * itself so that the roll begins hidden. The states share the group's position, so each one
 * carries on from where the last left it.
 */
#include "rigs/menu/menu_credits.hpp"

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "engine/engine.hpp"
#include "engine/platform/platform.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {

std::string creditsText(const std::string& appVersion) {
  std::string t;
  // Called without an argument this adds an empty line, which is how the gaps between sections are
  // made.
  auto line = [&t](const std::string& s = "") { t += s + "\n"; };
  line("-PELLOQUIN-");
  line("Version " + appVersion + " ");
  line("Made with Osmer");
  line(), line(), line();
  line("osmer.example.invalid");
  line();
  line("(c) Corvane Games. All rights reserved.");
  line();
  line("corvane.example.invalid");
  line();
  line("Privacy policy: corvane.example.invalid/privacy");
  const std::pair<const char*, std::vector<const char*>> staff[] = {
      {"-GAME DEVELOPMENT-", {"Ada Marlowe", "Bram Osei"}},
      {"-PRODUCER-", {"Cleo Varga"}},
      {"-ASSOCIATE PRODUCER-", {"Dev Anand"}},
      {"-LEAD DESIGNER-", {"Edda Lund"}},
      {"-OSMER SDK DEVELOPMENT-", {"Finn Okoro", "Gus Halvorsen"}},
      {"-OSMER CLOUD DEVELOPMENT-", {"Hana Ito"}},
      {"-CHARACTERS AND CONCEPT ART-", {"Ines Caro"}},
      {"-LEAD ARTIST-", {"Jon Pike"}},
      {"-ART AND ANIMATION-", {"Kai Moreau", "Lena Brandt"}},
      {"-MUSIC AND AUDIO-", {"Milo Grant", "milo.example.invalid"}},
      {"-ADDITIONAL MUSIC-", {"Nora Quist"}},
  };
  // The blank line comes before each heading, so the last section ends without one and the next
  // block adds its own.
  for (const auto& [heading, names] : staff) {
    line();
    line(heading);
    for (auto* n : names) line(n);
  }
  line();
  line("-MUSIC CREDITS-");
  const char* music[] = {
      "\"Three Little Houses\"", "\"Huff and Puff\"",  "\"The Straw Waltz\"", "\"Stick Together\" / \"Brick by Brick\"",
      "\"Wolf at the Door\"",    "\"Mansion March\"",  "\"Cave Echoes\"",     "\"City Lights\"",
      "\"Cheat Wheel Polka\"",   "\"Pigs on the Run\""};
  for (auto* m : music) {
    line(m);
    line("Milo Grant");
    line("arr. Nora Quist");
    line();
  }
  line("-CORVANE GAMES MANAGEMENT-");
  for (auto* n : {"Otto Lind", "Pia Sorel", "Quinn Abara", "Rosa Ferro", "Sami Kallio"}) line(n);
  line();
  line("Thanks to everyone who played the early builds.");
  line();
  line("-SPECIAL THANKS-");
  for (auto* n : {"Tess and the test team", "Uli Berg", "Vera Nyx", "Walt Ember"}) {
    line(n);
    line("thanks.example.invalid");
    line();
  }
  line("friends.example.invalid");
  line("Open-source licences: corvane.example.invalid/licences");
  line(), line(), line();
  return t;
}

// The callback hears false before the first state is entered. It may be empty, so it is tested
// before each call. The member is called, not the parameter, which has been moved from.
void CreditsRoll::activate(Callback cb) {
  group->setLoc(0, kBottom);
  group->setVisible(true);
  callback = std::move(cb);
  if (callback) callback(false);
  machine_->goTo(starting_);
}

// Holds the column still for a moment before it rises. A release during this wait closes the roll,
// wherever on the screen it happens.
eng::Task<> CreditsRoll::starting(std::weak_ptr<CreditsRoll> weak) {
  if (auto r = weak.lock()) r->active = true;
  // The wait is a deadline on the engine's clock and not a count of frames, so a low frame rate
  // does not stretch it.
  const double until = ctx().engine->clock().elapsed() + 1;
  for (;;) {
    co_await eng::nextFrame();
    auto r = weak.lock();
    if (!r) co_return;
    if (menu::touch().released) {
      r->machine_->goTo(r->closed_);
      co_return;
    }
    if (ctx().engine->clock().elapsed() >= until) {
      r->machine_->goTo(r->rolling_);
      co_return;
    }
  }
}

eng::Task<> CreditsRoll::rolling(std::weak_ptr<CreditsRoll> weak) {
  if (auto r = weak.lock()) r->active = true;
  for (;;) {
    co_await eng::nextFrame();
    auto r = weak.lock();
    if (!r) co_return;
    const auto loc = r->group->getLoc();
    // The speed is per frame. From -3000 the column takes 6001 steps, the last one from 3000 to
    // 3001, and then stands still; reaching the end does not close the roll.
    if (loc.y <= kTop) r->group->setLoc(loc.x, loc.y + 1);
    // This reacts to the press, not the release: inside the field the finger grabs the column,
    // anywhere else it closes the roll.
    if (auto p = menu::wentDownOn(*r->layer_)) {
      if (r->field->inside(p->x, p->y))
        r->machine_->goTo(r->dragging_, p->y);
      else
        r->machine_->goTo(r->closed_);
      co_return;
    }
  }
}

// The column follows the finger by its change per frame. Letting go returns to rolling, which goes
// on from the place the player left.
eng::Task<> CreditsRoll::dragging(std::weak_ptr<CreditsRoll> weak, double y) {
  double previous = y;
  for (;;) {
    co_await eng::nextFrame();
    auto r = weak.lock();
    if (!r) co_return;
    const auto t = menu::touch();
    if (!t.held) {
      r->machine_->goTo(r->rolling_);
      co_return;
    }
    const auto p = menu::pointOn(*r->layer_);
    const double dy = p.y - previous;
    previous = p.y;
    const auto loc = r->group->getLoc();
    const double to = loc.y + dy;
    // Keeps the column in its range: at 2990 a pull of 25 would give 3015, which is cut to 3000.
    r->group->setLoc(loc.x, to > kTop ? kTop : to < kBottom ? kBottom : to);
  }
}

eng::Task<> CreditsRoll::closed(std::weak_ptr<CreditsRoll> weak) {
  if (auto r = weak.lock()) {
    r->group->setVisible(false);
    r->group->setLoc(0, kBottom);
    // The callback runs while active is still true, so a caller that polls isActive sees the end
    // only after the callback has returned. On the loader's first pass there is no callback yet.
    if (r->callback) r->callback(true);
    r->active = false;
  }
  co_return;
}

std::shared_ptr<CreditsRoll> loadMenuCredits(Environment& env, const MenuCreditsDef& def) {
  auto r = std::make_shared<CreditsRoll>();
  r->layer_ = def.layer;
  r->group = menu::group(env, 0, CreditsRoll::kBottom);
  // Makes one vertical strip of background that moves with the column. It is 19200 units tall, far
  // more than the column's travel, and the UV values set how often the image repeats: 4 across a
  // width of 512 is one repeat every 128 units.
  auto band = [&](const char* texture, double width, double x, double across, double down, bool mirror) {
    auto quad = makeGfxQuad(env, std::string(texture), true);
    quad->setRect(-width / 2, -9600, width / 2, 9600);
    quad->setUVRect(0, down, across, 0);
    auto s = makeSprite(env);
    s->setDeck(quad);
    s->setLoc(x, 0);
    if (mirror) s->setScl(-1, 1);
    s->setPriority(9900);
    s->setLayer(def.layer);
    s->setGroup(r->group);
  };
  // The strips meet without a gap: the middle one spans -256 to 256, and those at 288 either side
  // are 64 wide and span 256 to 320. The right one is mirrored so that the two edges match.
  band("resources/PQCredits_blue.png", 64, -288, 1, 280, false);
  band("resources/PQCredits_blue.png", 64, 288, 1, 280, true);
  band("resources/PQCredits_orange.png", 512, 0, 4, 140, false);
  // Stays in place if any link to the device is missing or its version is empty. The Kindle suffix
  // is added afterwards, so it can follow this word too.
  std::string version = "UNKNOWN";
  if (auto* c = GameContext::current(); c && c->platform && c->platform->device) {
    const auto v = c->platform->device->appVersion();
    if (!v.empty()) version = v;
  }
  if (auto* c = GameContext::current(); c && c->flags.KINDLE_DEVICE.value_or(false)) version += "a";
  auto text = menu::text(env, def.layer, menu::textSpec("drsoosbold16", 500, 6200, 0, -100, 10000, eng::HAlign::Center),
                         r->group);
  text->setText(creditsText(version));
  menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_FATWOLF, 0, 3140, 10000, r->group);
  menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_OSMERLOGO, 0, 2776, 10000, r->group);
  menu::picture(env, def.layer, "menuMain", SD_MENU_MAIN_CAVEBEE, 0, -3270, 10000, r->group);
  // The field is not put in the group, so it stays in place while the column passes and the area
  // beside it keeps closing the roll.
  r->field = makeTouchField(env, 600, 960);
  // The scripts hold the roll weakly because it owns the machine that keeps them; strong pointers
  // would keep it alive for good.
  std::weak_ptr<CreditsRoll> weak = r;
  r->machine_ = makeStateMachine(env);
  r->starting_ = r->machine_->newState();
  r->starting_->script([weak] { return CreditsRoll::starting(weak); });
  r->rolling_ = r->machine_->newState();
  r->rolling_->script([weak] { return CreditsRoll::rolling(weak); });
  r->dragging_ = r->machine_->newState<double>();
  r->dragging_->script([weak](double y) { return CreditsRoll::dragging(weak, y); });
  r->closed_ = r->machine_->newState();
  r->closed_->script([weak] { return CreditsRoll::closed(weak); });
  // Nothing above hides the group; entering this state does, and it leaves the roll ready for
  // activate.
  r->machine_->goTo(r->closed_);
  return r;
}

}  // namespace game
