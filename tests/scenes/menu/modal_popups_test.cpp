// Every popup of the game is modal: with it up, taps at nine points around it change nothing of
// the screen behind it (what is shown, where, the save and the stack of screens), and it is drawn
// above everything of that screen it covers. The game runs headless at 960 by 640 from a fresh
// save, driven by scripted taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "../../support/game_run.hpp"
#include "../../support/menu_fixture.hpp"
#include "code/elements/environment.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/mixins/visible_object.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_dialog_popup.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_overworld_tray.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "rigs/overworld/overworld_congratulations.hpp"
#include "rigs/overworld/overworld_critters.hpp"
#include "rigs/overworld/overworld_flag.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/overworld/overworld_wolf.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/menu/scene_tutorials.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "scenes/shop/list_shop.hpp"
#include "shell/game_state_store.hpp"
#include "shell/state_constants.hpp"

namespace {

using testsupport::GameRun;

// What a tap could change of an element: shown or not, where, how big, which picture, what text.
std::string stateOf(const game::Element& e) {
  std::ostringstream o;
  if (auto* v = dynamic_cast<const game::VisibleObject*>(&e)) {
    o << "v" << v->isVisible().value_or(true);
    if (!v->isVisible().value_or(true)) return o.str();  // how a hidden thing moves shows nowhere
  }
  if (auto* p = dynamic_cast<const eng::Prop*>(&e)) {
    o << " at " << p->getLoc().x << "," << p->getLoc().y << " scl " << p->getScl().x << "," << p->getScl().y << " rot "
      << p->getRot();
    // A flipbook's frame moves on by itself.
    auto* sprite = dynamic_cast<const game::Sprite*>(&e);
    if (!sprite || !sprite->flash) o << " pic " << p->index();
  }
  if (auto* t = dynamic_cast<const eng::TextBox*>(&e)) o << " text " << t->text();
  return o.str();
}

// Every element of a scene, those of the rigs it loaded included (a rig's elements are listed
// under the rig, not under the scene).
std::vector<game::ElementPtr> allElements(const game::Scene& scene) {
  std::vector<game::ElementPtr> out;
  std::function<void(const game::Element&)> walk = [&](const game::Element& container) {
    for (auto& e : scene.env().elementsOf(container)) {
      out.push_back(e);
      if (dynamic_cast<const game::Rig*>(e.get())) walk(*e);
    }
  };
  walk(scene);
  return out;
}

// Whether the prop hangs (through its parents) from one of the roots.
bool under(const eng::Transform* t, const std::vector<const eng::Transform*>& roots) {
  for (auto p = t; p;) {
    for (auto* r : roots)
      if (p == r) return true;
    auto parent = p->getParent();
    p = parent.get();
  }
  return false;
}

// What changes by itself at random moments: the map's critters (they wander by random rests and
// glides) and what the popup names (the map wolf's blinks).
bool restless(const eng::Transform* t, const std::vector<const eng::Transform*>& named) {
  for (auto p = t; p;) {
    if (dynamic_cast<const game::Critter*>(p)) return true;
    for (auto* n : named)
      if (p == n) return true;
    auto parent = p->getParent();
    p = parent.get();
  }
  return false;
}

using menutest::worldBounds;
eng::Rect grown(const eng::Rect& r, double by) {
  return eng::Rect::spanning(r.xMin() - by, r.yMin() - by, r.xMax() + by, r.yMax() + by);
}
bool contains(const eng::Rect& r, double x, double y) {
  return x >= r.xMin() && x <= r.xMax() && y >= r.yMin() && y <= r.yMax();
}
bool shown(const game::Element& e) {
  auto* v = dynamic_cast<const game::VisibleObject*>(&e);
  return !v || v->isVisible().value_or(true);
}

// One popup as the test sees it: in its own scene (pushed over the screen) or drawn inside the
// screen's scene from the given roots; its buttons, which the taps leave alone; and whether it is up.
struct Popup {
  std::string name;
  std::shared_ptr<game::Scene> ownScene;  // a popup scene; null for a popup inside the screen
  std::vector<std::shared_ptr<eng::Transform>> roots;
  std::vector<std::shared_ptr<eng::Prop>> buttons;
  std::function<bool()> up;
  std::vector<eng::Vec2> extra;                           // more points to tap: the controls of the screen behind it
  std::vector<std::shared_ptr<eng::Transform>> restless;  // what changes by itself at random moments
};

Popup popup(std::string name, std::shared_ptr<game::Scene> scene, std::vector<std::shared_ptr<eng::Transform>> roots,
            std::vector<std::shared_ptr<eng::Prop>> buttons, std::function<bool()> up) {
  Popup p;
  p.name = std::move(name);
  p.ownScene = std::move(scene);
  p.roots = std::move(roots);
  p.buttons = std::move(buttons);
  p.up = std::move(up);
  return p;
}

// Lists built outside the coroutines (brace lists inside them trip the compiler).
template <class... T>
std::vector<std::shared_ptr<eng::Transform>> rootList(const T&... t) {
  std::vector<std::shared_ptr<eng::Transform>> v;
  (v.push_back(t), ...);
  return v;
}
template <class... T>
std::vector<std::shared_ptr<eng::Prop>> propList(const T&... t) {
  std::vector<std::shared_ptr<eng::Prop>> v;
  (v.push_back(t), ...);
  return v;
}

struct ModalPopups : GameRun {
  std::shared_ptr<game::MenuMainScene> titleScene;

  eng::Task<bool> titleReady() {
    const bool ok = co_await until([&] { return menutest::readyTitle(current()) != nullptr; });
    titleScene = std::dynamic_pointer_cast<game::MenuMainScene>(current());
    co_return ok;
  }
  std::vector<const eng::Transform*> rootsOf(const Popup& p) {
    std::vector<const eng::Transform*> r;
    for (auto& t : p.roots) r.push_back(t.get());
    return r;
  }
  // Everything behind the popup: each element of the screens under it (and of its own scene, but
  // not the popup's own parts), the stack of screens and the save file.
  std::map<std::string, std::string> behind(const Popup& p) {
    std::map<std::string, std::string> out;
    const auto roots = rootsOf(p);
    std::vector<const eng::Transform*> named;
    for (auto& t : p.restless) named.push_back(t.get());
    const auto& stack = nav().stack();
    std::ostringstream names;
    for (auto& s : stack) names << s.get() << " ";
    out["stack"] = names.str();
    for (auto& s : stack) {
      if (s == p.ownScene) continue;
      std::size_t i = 0;
      for (auto& e : allElements(*s)) {
        ++i;
        if (auto* t = dynamic_cast<const eng::Transform*>(e.get()); t && (under(t, roots) || restless(t, named)))
          continue;
        std::ostringstream key;
        key << s.get() << "#" << i << " " << e->kind();
        out[key.str()] = stateOf(*e);
      }
    }
    std::ifstream save("game-state.lua", std::ios::binary);
    out["save"] = std::string((std::istreambuf_iterator<char>(save)), std::istreambuf_iterator<char>());
    return out;
  }
  // The nine points (a 3 by 3 grid over the screen, on the screen's buttons along its edges) that do
  // not fall on one of the popup's own buttons.
  std::vector<eng::Vec2> points(const Popup& p) {
    std::vector<eng::Vec2> out;
    for (double y : {250.0, 0.0, -250.0})
      for (double x : {-350.0, 0.0, 350.0}) {
        bool own = false;
        for (auto& b : p.buttons)
          if (b && contains(grown(worldBounds(*b), 10), x, y)) own = true;
        if (!own) out.push_back({x, y});
      }
    for (const auto& e : p.extra) out.push_back(e);
    return out;
  }
  // Popups inside the screen: nothing of the screen's layer that overlaps the popup is drawn over
  // its lowest part. Popup scenes are drawn after the screens under them.
  std::vector<std::string> drawnOver(const Popup& p) {
    std::vector<std::string> out;
    if (p.ownScene) return out;
    const auto roots = rootsOf(p);
    int lowest = 1 << 30;
    std::optional<eng::Rect> area;
    std::shared_ptr<game::Layer> layer;
    for (auto& e : allElements(*current())) {
      auto* prop = dynamic_cast<const eng::Prop*>(e.get());
      if (!prop || !under(prop, roots) || !shown(*e) || !prop->getBounds()) continue;
      lowest = std::min(lowest, prop->priority());
      const auto b = worldBounds(*prop);
      area = area ? eng::Rect::spanning(std::min(area->xMin(), b.xMin()), std::min(area->yMin(), b.yMin()),
                                        std::max(area->xMax(), b.xMax()), std::max(area->yMax(), b.yMax()))
                  : b;
      if (auto* v = dynamic_cast<const game::VisibleObject*>(e.get())) layer = v->getLayer();
    }
    if (!area) return {"the popup shows nothing"};
    for (auto& e : allElements(*current())) {
      auto* prop = dynamic_cast<const eng::Prop*>(e.get());
      auto* v = dynamic_cast<const game::VisibleObject*>(e.get());
      if (!prop || !v || under(prop, roots) || !shown(*e) || !prop->getBounds() || v->getLayer() != layer) continue;
      const auto b = worldBounds(*prop);
      const bool overlaps =
          b.xMin() < area->xMax() && area->xMin() < b.xMax() && b.yMin() < area->yMax() && area->yMin() < b.yMax();
      if (overlaps && prop->priority() >= lowest)
        out.push_back(e->kind() + " at priority " + std::to_string(prop->priority()));
    }
    return out;
  }

  // Taps the nine points with the popup up and reports what changed behind it.
  eng::Task<std::vector<std::string>> tapAround(const Popup& p) {
    std::vector<std::string> faults;
    co_await frames(15);
    if (!p.up()) {
      faults.push_back(p.name + ": not up");
      co_return faults;
    }
    const auto over = drawnOver(p);
    for (const auto& f : over) faults.push_back(p.name + ": drawn over by " + f);
    // What changes by itself (animations, drifting patterns) is left out.
    const auto first = behind(p);
    co_await frames(37);
    const auto still = behind(p);
    const auto taps = points(p);
    for (const auto& at : taps) {
      co_await tap(at.x, at.y);
      co_await frames(10);
    }
    co_await frames(20);
    const auto after = behind(p);
    for (const auto& [key, value] : first) {
      if (still.at(key) != value) continue;
      auto it = after.find(key);
      if (it == after.end())
        faults.push_back(p.name + ": " + key + " is gone");
      else if (it->second != value)
        faults.push_back(p.name + ": " + key + " changed from '" + value.substr(0, 80) + "' to '" +
                         it->second.substr(0, 80) + "'");
    }
    if (!p.up()) faults.push_back(p.name + ": closed by a tap behind it");
    co_return faults;
  }
  // What changed behind the popup from `before` to `after`, of what stood still by itself
  // (`first` against `still`).
  static void compare(const std::string& name, const std::map<std::string, std::string>& first,
                      const std::map<std::string, std::string>& still, const std::map<std::string, std::string>& before,
                      const std::map<std::string, std::string>& after, std::vector<std::string>& faults) {
    for (const auto& [key, value] : first) {
      if (still.at(key) != value) continue;
      auto b = before.find(key), a = after.find(key);
      if (b == before.end()) continue;
      if (a == after.end())
        faults.push_back(name + ": " + key + " is gone");
      else if (a->second != b->second)
        faults.push_back(name + ": " + key + " changed from '" + b->second.substr(0, 80) + "' to '" +
                         a->second.substr(0, 80) + "'");
    }
  }
  // Taps the points one at a time, bringing the popup up again before each where a tap beside it
  // closes it by design (a tray), and reports what each tap changed behind it.
  eng::Task<std::vector<std::string>> tapEach(const Popup& p, std::function<eng::Task<>()> reopen) {
    std::vector<std::string> faults;
    co_await frames(15);
    if (!p.up()) {
      faults.push_back(p.name + ": not up");
      co_return faults;
    }
    for (const auto& f : drawnOver(p)) faults.push_back(p.name + ": drawn over by " + f);
    const auto first = behind(p);
    co_await frames(37);
    const auto still = behind(p);
    for (const auto& at : points(p)) {
      if (!p.up()) co_await reopen();
      if (!p.up()) {
        faults.push_back(p.name + ": cannot be brought up again");
        co_return faults;
      }
      const auto before = behind(p);
      co_await tap(at.x, at.y);
      co_await frames(10);
      compare(p.name + " (a tap at " + std::to_string(int(at.x)) + "," + std::to_string(int(at.y)) + ")", first, still,
              before, behind(p), faults);
    }
    co_return faults;
  }
  // Pushes a popup scene over the current screen as its callers do.
  template <class S = game::Scene>
  eng::Task<std::shared_ptr<S>> push(const std::string& scene, game::Args args = {}) {
    auto s = std::dynamic_pointer_cast<S>(nav().loadScene(scene, std::move(args)));
    nav().pushPopup(s);
    co_await frames(5);
    co_return s;
  }
  eng::Task<> pop() {
    nav().popScene();
    co_await frames(5);
  }
};

// The popups of the title: the reset warning, the nickname prompt, the keyboard and the
// leaderboard panel (inside the title's scene), and the popup scenes pushed over it.
TEST_F(ModalPopups, NothingBehindAPopupOfTheTitleTakesATap) {
  ASSERT_TRUE(start());
  std::vector<std::string> faults;
  std::vector<std::string> tried;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto title = titleScene;
    auto check = [&](const Popup& p) -> eng::Task<> {
      tried.push_back(p.name);
      const auto found = co_await tapAround(p);
      for (const auto& f : found) faults.push_back(f);
    };
    // The reset warning.
    co_await tap(-350, -250);
    co_await frames(20);
    co_await tap(-350, 0);
    auto settings = title->settingsTray;
    {
      const auto pp = popup("reset warning", nullptr, rootList(settings->dialog), propList(settings->ok, settings->no),
                            [settings] { return settings->dialogActive(); });
      co_await check(pp);
    }
    co_await tap(120, -80);  // NO
    co_await frames(10);
    co_await tap(-350, -250);  // the settings tray closes
    co_await frames(20);

    // The popup scenes over the title.
    {
      const std::string name = "scene-message-ok";
      game::Args args{0, 0, lua::Value(std::string("A message"))};
      auto m = co_await push(name, args);
      {
        const auto pp = popup("message popup", m, rootList(), propList(), [this, m] { return current() == m; });
        co_await check(pp);
      }
      co_await pop();
    }
    const std::vector<std::string> scenes{"scene-menu-poor", "scene-menu-free-coins", "scene-menu-commercial"};
    for (const auto& scene : scenes) {
      game::Args args{0, 0};
      auto s = co_await push(scene, args);
      std::vector<std::shared_ptr<eng::Prop>> own;
      for (auto& e : s->elements())
        if (auto sp = std::dynamic_pointer_cast<game::Sprite>(e); sp && sp->button) own.push_back(sp);
      // Rows and buttons drawn as plain sprites: every picture of the popup but its panel.
      for (auto& e : s->elements())
        if (auto sp = std::dynamic_pointer_cast<game::Sprite>(e); sp && !sp->button && sp->priority() >= 1000)
          own.push_back(sp);
      {
        const auto pp = popup(scene, s, rootList(), own, [this, s] { return current() == s; });
        co_await check(pp);
      }
      co_await pop();
    }

    // The nickname prompt, then the keyboard, then the leaderboard panel.
    auto social = title->socialTray;
    co_await tap(350, -250);
    co_await frames(20);
    co_await tap(350, 0);  // the leaderboards icon
    co_await frames(30);
    {
      const auto pp = popup("nickname prompt", nullptr, rootList(social->prompt),
                            propList(social->promptOk, social->promptNo), [title] { return title->shared->dialogOn; });
      co_await check(pp);
    }
    co_await tap(-120, -80);  // OK: the keyboard
    co_await frames(60);
    auto kb = social->keyboard;
    {
      const auto pp = popup("nickname keyboard", nullptr, rootList(kb->group), propList(kb->enter.sprite),
                            [kb] { return kb->typing; });
      co_await check(pp);
    }
    {
      const auto e = worldBounds(*kb->enter.sprite);
      co_await tap((e.xMin() + e.xMax()) / 2, (e.yMin() + e.yMax()) / 2);
    }
    // The panel opens behind the message that a nickname is needed for achievements.
    co_await until([&] { return social->boards->isActive(); }, 240);
    co_await frames(10);
    if (std::dynamic_pointer_cast<game::MessageOkScene>(current())) co_await tap(0, -75);
    co_await frames(10);
    auto boards = social->boards;
    {
      const auto pp = popup(
          "leaderboard panel", nullptr, rootList(boards->root, boards->leaderboardList, boards->achievementList),
          propList(boards->back, boards->boardsTab, boards->achievementsTab), [boards] { return boards->isActive(); });
      co_await check(pp);
    }
  });
  EXPECT_EQ(tried, (std::vector<std::string>{"reset warning", "message popup", "scene-menu-poor",
                                             "scene-menu-free-coins", "scene-menu-commercial", "nickname prompt",
                                             "nickname keyboard", "leaderboard panel"}));
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// The shops' popups: the purchase question (a popup box inside the wear shop) and the
// not-enough-coins popup pushed over it.
TEST_F(ModalPopups, NothingBehindAShopPopupTakesATap) {
  ASSERT_TRUE(start());
  std::vector<std::string> faults, tried;
  run([&]() -> eng::Task<> {
    if (!co_await titleReady()) co_return;
    auto check = [&](const Popup& p) -> eng::Task<> {
      tried.push_back(p.name);
      const auto found = co_await tapAround(p);
      for (const auto& f : found) faults.push_back(f);
    };
    for (double coins : {100000.0, 0.0}) {
      game->store().gamestate->coins = coins;
      game::Args args{0, 0};
      auto shop = std::dynamic_pointer_cast<game::ListShopScene>(nav().loadScene("scene-menu-store-hats", args));
      nav().pushScene(shop);
      co_await frames(10);
      // The second row: a costume on sale.
      const auto at = shop->rows.at(1).icon->getWorldLoc();
      co_await tap(at.x, at.y);
      co_await frames(20);
      if (coins > 0) {
        // The question's box and buttons: the pictures of the box's group.
        std::shared_ptr<eng::Transform> box;
        std::vector<std::shared_ptr<eng::Prop>> own;
        for (auto& e : shop->elements())
          if (auto sp = std::dynamic_pointer_cast<game::Sprite>(e); sp && sp->priority() == 990 && shown(*sp))
            box = sp->getParent();
        for (auto& e : shop->elements())
          if (auto sp = std::dynamic_pointer_cast<game::Sprite>(e); sp && box && sp->getParent() == box && sp->button)
            own.push_back(sp);
        {
          const auto pp = popup("purchase question", nullptr, rootList(box), own, [box, this] {
            auto g = std::dynamic_pointer_cast<game::Group>(box);
            return g && shown(*g);
          });
          co_await check(pp);
        }
        co_await tap(100, -39);  // No
      } else {
        auto poor = current();
        std::vector<std::shared_ptr<eng::Prop>> own;
        for (auto& e : poor->elements())
          if (auto sp = std::dynamic_pointer_cast<game::Sprite>(e); sp && sp->priority() >= 1000) own.push_back(sp);
        {
          const auto pp = popup("not-enough-coins over the wear shop", poor, rootList(), own,
                                [this, poor] { return current() == poor; });
          co_await check(pp);
        }
        co_await pop();
      }
      co_await frames(10);
      nav().popScene();
      co_await frames(10);
    }
  });
  EXPECT_EQ(tried, (std::vector<std::string>{"purchase question", "not-enough-coins over the wear shop"}));
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// The world map's popups, on the map of the forest with the wolf on node 2.
struct MapPopups : ModalPopups {
  std::shared_ptr<game::OverworldScene> map() { return std::dynamic_pointer_cast<game::OverworldScene>(current()); }
  // Starts the game on the forest map, nodes before `node` won; a cleared forest (every node won
  // on hard, not yet marked completed) enters with its world-cleared popup.
  void boot(int node, bool cleared) {
    mapOnly();
    ASSERT_TRUE(start());
    auto& gs = *game->store().gamestate;
    auto& forest = gs.worlds.at("forest");
    for (std::size_t i = 0; i < forest.nodes.size(); ++i) {
      auto& n = forest.nodes[i];
      n.isNew = false;
      if (cleared) {
        n.state = game::LEVEL_STATE_COMPLETED_HARD;
        n.price = 0;
      } else if (static_cast<int>(i) + 1 < node) {
        n.state = game::LEVEL_STATE_COMPLETED_EASY;
      } else if (static_cast<int>(i) + 1 == node) {
        n.state = game::LEVEL_STATE_UNLOCKED;
      }
    }
    forest.flyIn = false;
    forest.isNew = false;
    forest.completed = false;
    gs.wolfWorldNodeId = node;
    gs.coins = 250;
  }
  eng::Task<bool> mapIdles() {
    int idle = 0;
    co_return co_await until(
        [&] {
          auto m = map();
          return (idle = m && m->machine && m->machine->getState() == m->stIdle ? idle + 1 : 0) > 45;
        },
        2400);
  }
  // Design units of a point of a layer (the taps' units on this 960 by 640 screen).
  static eng::Vec2 design(const eng::Layer& layer, eng::Vec2 world) {
    const auto w = layer.worldToWnd(world.x, world.y);
    return {w.x - 480, 320 - w.y};
  }
  static eng::Vec2 middleOf(const eng::Prop& p) {
    const auto b = worldBounds(p);
    return {(b.xMin() + b.xMax()) / 2, (b.yMin() + b.yMax()) / 2};
  }
  // The map's own controls behind a popup: the store sign, get-coins and menu buttons, the play
  // flag and the node to the right of the wolf's.
  std::vector<eng::Vec2> mapControls(game::OverworldScene& m) {
    std::vector<eng::Vec2> out{middleOf(*m.hud->storeSign), middleOf(*m.hud->getCoinsButton)};
    out.push_back(design(*m.objectLayer, m.playFlag->touch->getWorldLoc()));
    if (auto next = m.nodes.find(m.currentNode->id + 1); next != m.nodes.end())
      out.push_back(design(*m.objectLayer, {next->second->x, next->second->y}));
    return out;
  }
};

// The MENU tray: a tap beside it only closes it; its "?" opens the tutorials viewer. From its
// leaderboards button: the nickname prompt, the keyboard and the leaderboard panel.
TEST_F(MapPopups, NothingBehindTheMapsTrayOrItsBoardsTakesATap) {
  boot(2, false);
  if (HasFatalFailure()) return;
  std::vector<std::string> faults, tried;
  bool tutorialsOpened = false, trayStayedOpen = false;
  run([&]() -> eng::Task<> {
    if (!co_await mapIdles()) co_return;
    auto m = map();
    auto hud = m->hud;
    auto tray = hud->tray;
    const auto menuAt = middleOf(*hud->menuButton);
    auto openTray = [&]() -> eng::Task<> {
      if (tray->isHidden()) co_await tap(menuAt.x, menuAt.y);
      co_await frames(20);
    };
    co_await openTray();
    {
      auto pp = popup("world-map tray", nullptr, rootList(tray->group),
                      propList(tray->home, tray->sound, tray->boards, tray->tutorials, tray->worlds, hud->menuButton),
                      [tray] { return !tray->isHidden(); });
      pp.extra = mapControls(*m);
      pp.restless = rootList(m->wolf->blink, m->wolf->costumeBlink);
      tried.push_back(pp.name);
      for (const auto& f : co_await tapEach(pp, openTray)) faults.push_back(f);
    }
    // "?": the tutorials viewer over the map, the tray still open under it.
    co_await openTray();
    const auto help = middleOf(*tray->tutorials);
    co_await tap(help.x, help.y);
    if (co_await until([&] { return std::dynamic_pointer_cast<game::TutorialsScene>(current()) != nullptr; }, 60)) {
      tutorialsOpened = true;
      co_await frames(30);
      auto t = std::dynamic_pointer_cast<game::TutorialsScene>(current());
      const auto close = middleOf(*t->close);
      co_await tap(close.x, close.y);
      co_await until([&] { return current() == m; }, 120);
      co_await frames(10);
      trayStayedOpen = !tray->isHidden();
    }
    // The leaderboards: without a nickname, the prompt first.
    co_await openTray();
    const auto boardsAt = middleOf(*tray->boards);
    co_await tap(boardsAt.x, boardsAt.y);
    co_await frames(30);
    {
      auto& d = m->nickname;
      auto pp = popup("map nickname prompt", nullptr, rootList(d.box, d.text, d.ok, d.no), propList(d.ok, d.no),
                      [box = d.box] { return box->isVisible().value_or(false); });
      pp.extra = mapControls(*m);
      pp.restless = rootList(m->wolf->blink, m->wolf->costumeBlink);
      tried.push_back(pp.name);
      for (const auto& f : co_await tapAround(pp)) faults.push_back(f);
      const auto ok = middleOf(*d.ok);
      co_await tap(ok.x, ok.y);
    }
    auto kb = m->keyboard;
    co_await until([&] { return kb->typing; }, 120);
    co_await frames(40);
    {
      auto pp = popup("map nickname keyboard", nullptr, rootList(kb->group), propList(kb->enter.sprite),
                      [kb] { return kb->typing; });
      pp.extra = mapControls(*m);
      pp.restless = rootList(m->wolf->blink, m->wolf->costumeBlink);
      tried.push_back(pp.name);
      for (const auto& f : co_await tapAround(pp)) faults.push_back(f);
      const auto enter = middleOf(*kb->enter.sprite);
      co_await tap(enter.x, enter.y);
    }
    auto boards = m->boards;
    co_await until([&] { return boards->isActive(); }, 240);
    co_await frames(10);
    if (std::dynamic_pointer_cast<game::MessageOkScene>(current())) co_await tap(0, -75);
    co_await frames(10);
    {
      auto pp = popup(
          "map leaderboard panel", nullptr, rootList(boards->root, boards->leaderboardList, boards->achievementList),
          propList(boards->back, boards->boardsTab, boards->achievementsTab), [boards] { return boards->isActive(); });
      pp.extra = mapControls(*m);
      pp.restless = rootList(m->wolf->blink, m->wolf->costumeBlink);
      tried.push_back(pp.name);
      for (const auto& f : co_await tapAround(pp)) faults.push_back(f);
    }
  });
  EXPECT_EQ(tried, (std::vector<std::string>{"world-map tray", "map nickname prompt", "map nickname keyboard",
                                             "map leaderboard panel"}));
  EXPECT_TRUE(tutorialsOpened) << "the tray's \"?\" opened no tutorials viewer";
  EXPECT_TRUE(trayStayedOpen) << "the tray closed while the tutorials viewer was up";
  for (const auto& f : faults) ADD_FAILURE() << f;
}

// A cleared forest: taps during the world-cleared popup's entrance change nothing behind it, the
// first tap after it only dismisses it, and the change-worlds question that follows is modal.
TEST_F(MapPopups, NothingBehindTheWorldClearedPopupTakesATap) {
  boot(18, true);
  if (HasFatalFailure()) return;
  std::vector<std::string> faults;
  bool entered = false, asked = false;
  run([&]() -> eng::Task<> {
    auto shown = [&] {
      auto m = map();
      return m && m->congratulations->isAnimating();
    };
    if (!co_await until(shown, 2400)) co_return;
    entered = true;
    auto m = map();
    auto popupOf = [&](const std::string& name, std::function<bool()> up) {
      auto& d = m->dialog;
      auto pp =
          popup(name, nullptr, rootList(m->congratulations, m->congratulations->banner, d.box, d.text, d.ok, d.no),
                propList(), std::move(up));
      pp.extra = mapControls(*m);
      pp.restless = rootList(m->wolf->blink, m->wolf->costumeBlink);
      return pp;
    };
    auto cleared = popupOf("world-cleared popup", [m] { return m->congratulations->isAnimating(); });
    const auto first = behind(cleared);
    co_await frames(10);
    const auto still = behind(cleared);
    for (const auto& at : points(cleared)) {
      co_await tap(at.x, at.y);
      co_await frames(2);
    }
    if (!cleared.up()) faults.push_back("the taps ran out the entrance: the test taps too slowly");
    for (const auto& f : drawnOver(cleared)) faults.push_back(cleared.name + ": drawn over by " + f);
    const auto during = behind(cleared);
    compare(cleared.name + " (during its entrance)", first, still, first, during, faults);
    co_await until([&] { return !m->congratulations->isAnimating(); }, 240);
    co_await frames(5);
    // One tap on the store sign: the popup goes, and nothing else acts on it.
    const auto before = behind(cleared);
    const auto sign = middleOf(*m->hud->storeSign);
    co_await tap(sign.x, sign.y);
    co_await frames(30);
    compare(cleared.name + " (its dismissing tap)", first, still, before, behind(cleared), faults);
    auto question =
        popupOf("change-worlds question", [box = m->dialog.box] { return box->isVisible().value_or(false); });
    question.buttons = propList(m->dialog.ok, m->dialog.no);
    asked = question.up();
    for (const auto& f : co_await tapAround(question)) faults.push_back(f);
  });
  EXPECT_TRUE(entered) << "the world-cleared popup never showed";
  EXPECT_TRUE(asked) << "no change-worlds question after the popup";
  for (const auto& f : faults) ADD_FAILURE() << f;
}

}  // namespace
