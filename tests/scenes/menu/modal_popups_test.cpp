// Every popup of the game is modal: with it up, taps at nine points around it change nothing of
// the screen behind it (what is shown, where, the save and the stack of screens), and it is drawn
// above everything of that screen it covers. The game runs headless at 960 by 640 from a fresh
// save, driven by scripted taps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "../../support/game_run.hpp"
#include "../../support/menu_fixture.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/mixins/visible_object.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_dialog_popup.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_tray_settings.hpp"
#include "rigs/menu/menu_tray_social.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "scenes/menu/scene_message_ok.hpp"
#include "scenes/shop/list_shop.hpp"
#include "shell/game_state_store.hpp"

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
    o << " at " << p->getLoc().x << "," << p->getLoc().y << " scl " << p->getScl().x << "," << p->getScl().y
      << " rot " << p->getRot();
    // A flipbook's frame moves on by itself.
    auto* sprite = dynamic_cast<const game::Sprite*>(&e);
    if (!sprite || !sprite->flash) o << " pic " << p->index();
  }
  if (auto* t = dynamic_cast<const eng::TextBox*>(&e)) o << " text " << t->text();
  return o.str();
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
    const auto& stack = nav().stack();
    std::ostringstream names;
    for (auto& s : stack) names << s.get() << " ";
    out["stack"] = names.str();
    for (auto& s : stack) {
      if (s == p.ownScene) continue;
      std::size_t i = 0;
      for (auto& e : s->elements()) {
        ++i;
        if (auto* t = dynamic_cast<const eng::Transform*>(e.get()); t && under(t, roots)) continue;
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
    for (auto& e : current()->elements()) {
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
    for (auto& e : current()->elements()) {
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
      const auto pp = popup("nickname prompt", nullptr, rootList(social->prompt), propList(social->promptOk, social->promptNo),
                    [title] { return title->shared->dialogOn; });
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
      const auto pp = popup("leaderboard panel", nullptr, rootList(boards->root, boards->leaderboardList, boards->achievementList),
                    propList(boards->back, boards->boardsTab, boards->achievementsTab),
                    [boards] { return boards->isActive(); });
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

}  // namespace
