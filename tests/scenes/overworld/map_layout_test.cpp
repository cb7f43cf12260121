// The world map's screen at rest, in the whole game headless at 960 by 640: the node's title lines
// stay on the screen and clear of the HUD, each mansion's price tag stands clear of its house, and
// the open MENU tray holds its five buttons apart and inside its picture. Frames go to out/.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "code/kinds/state_machine.hpp"
#include "rigs/menu/menu_overworld_tray.hpp"
#include "rigs/overworld/overworld_hud.hpp"
#include "rigs/overworld/overworld_mansions.hpp"
#include "scenes/overworld/scene_overworld.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "support/game_run.hpp"
#include "support/screen_boxes.hpp"

namespace {

using testsupport::drawnBox;
using testsupport::overlaps;
using testsupport::within;

struct MapLayout : testsupport::GameRun, ::testing::WithParamInterface<int> {
  // The world-map test mode on the forest, the wolf on `node` with the nodes before it won.
  void mapAt(int node) {
    std::ifstream in(source / "default.config.lua");
    std::stringstream text;
    text << in.rdbuf();
    std::ofstream(tmp.fsPath() / "config.lua")
        << std::regex_replace(text.str(), std::regex("TEST_OVERWORLD = false"), "TEST_OVERWORLD = true");
    ASSERT_TRUE(start());
    auto& f = game->store().gamestate->worlds.at("forest");
    for (int i = 0; i < node; ++i) f.nodes[static_cast<std::size_t>(i)].state = game::LEVEL_STATE_COMPLETED_EASY;
    f.nodes[static_cast<std::size_t>(node) - 1].state = game::LEVEL_STATE_UNLOCKED;
    for (auto& n : f.nodes) n.isNew = false;
    f.flyIn = f.isNew = false;
    game->store().gamestate->wolfWorldNodeId = node;
  }
  std::shared_ptr<game::OverworldScene> map() { return std::dynamic_pointer_cast<game::OverworldScene>(current()); }
  bool idle() {
    auto m = map();
    return m && m->machine && m->machine->getState() == m->stIdle;
  }
};

TEST_P(MapLayout, TheNodesTitleLinesReadWholeBesideTheHud) {
  const int node = GetParam();
  mapAt(node);
  bool checked = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return idle(); }, 1500)) co_return;
    co_await frames(60);
    capture("map-node" + std::to_string(node));
    auto m = map();
    const eng::Rect screen{0, 0, 960, 640};
    const auto sign = *drawnBox(*m->hud->storeSign, *m->uiLayer);
    for (const auto& line : {m->title, m->score}) {
      EXPECT_TRUE(line->isVisible().value_or(false));
      const auto box = *drawnBox(*line, *m->objectLayer);
      EXPECT_TRUE(within(box, screen)) << line->text() << " " << box;
      for (const auto& hud : {m->hud->storeSign, m->hud->menuButton, m->hud->getCoinsButton})
        EXPECT_FALSE(overlaps(box, *drawnBox(*hud, *m->uiLayer))) << line->text() << " " << box << " " << sign;
    }
    checked = true;
  });
  EXPECT_TRUE(checked) << "the map never idled at node " << node;
}

INSTANTIATE_TEST_SUITE_P(Nodes, MapLayout, ::testing::Values(1, 12, 18));

// A fresh forest: every mansion still has its price, its tag above the roof; the MENU tray opens
// with its buttons apart, inside the tray's picture.
TEST_F(MapLayout, PriceTagsClearTheirHousesAndTheOpenTrayHoldsItsButtons) {
  mapAt(1);
  bool checked = false;
  run([&]() -> eng::Task<> {
    if (!co_await until([&] { return idle(); }, 1500)) co_return;
    co_await frames(30);
    auto m = map();
    auto& ob = *m->objectLayer;
    EXPECT_EQ(m->mansions.size(), 3u);
    for (const auto& house : m->mansions) {
      const auto& tag = m->priceTags.at(house->getType());
      EXPECT_TRUE(tag.group->isVisible().value_or(false)) << house->getType();
      for (const auto& part : {house->front, house->roof})
        for (const auto& piece :
             {std::static_pointer_cast<eng::Prop>(tag.text), std::static_pointer_cast<eng::Prop>(tag.coin)})
          EXPECT_FALSE(overlaps(*drawnBox(*piece, ob), *drawnBox(*part, ob)))
              << house->getType() << *drawnBox(*piece, ob) << *drawnBox(*part, ob);
    }
    co_await tap(-412, 285);  // MENU
    co_await frames(40);
    capture("map-tray");
    const auto& tray = *m->hud->tray;
    EXPECT_FALSE(tray.isHidden());
    const auto panel = *drawnBox(*tray.tray, *m->uiLayer);
    const std::vector<std::shared_ptr<game::Sprite>> buttons{tray.home,      tray.sound,  tray.boards,
                                                             tray.tutorials, tray.worlds, m->hud->menuButton};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      const auto a = *drawnBox(*buttons[i], *m->uiLayer);
      EXPECT_TRUE(i == 5 || within(a, panel)) << "button " << i << " " << a << " tray " << panel;
      for (std::size_t j = i + 1; j < buttons.size(); ++j)
        EXPECT_FALSE(overlaps(a, *drawnBox(*buttons[j], *m->uiLayer))) << i << " and " << j;
    }
    EXPECT_FALSE(overlaps(panel, *drawnBox(*m->hud->menuButton, *m->uiLayer)));
    checked = true;
  });
  EXPECT_TRUE(checked);
}

}  // namespace
