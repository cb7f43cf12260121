// The popup box's kinds and the boards panel's reading of the cloud's replies.
#include <gtest/gtest.h>

#include "../../support/menu_fixture.hpp"
#include "code/util/util.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_dialog_popup.hpp"

namespace {

// Drives popup boxes and a boards panel on a live layer, using taps, stepped frames and
// hand-written JSON. box() starts the loading coroutine and steps frames until it delivers, so a
// test gets a box whose opening pop is already over. The boards test needs no server: it hands
// reply text straight to the panel and reads the rows back.
struct Panels : menutest::MenuFixture {
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  Panels() {
    scene->pushLayer(layer);
    nav->gotoScene(scene);
  }
  std::shared_ptr<game::PopupBox> box(game::PopupBoxKind kind, int frames = 0) {
    // The coroutine shares ownership of this slot, so a box that arrives after the wait has given
    // up is still written to live memory.
    auto out = std::make_shared<std::shared_ptr<game::PopupBox>>();
    game::MenuDialogPopupDef d{layer, "Purchase Bunny for 250 coins?", kind, frames, 0, 0};
    // The lambda captures nothing because its closure is gone once this statement ends; parameters
    // taken by value live in the coroutine's own frame across suspensions.
    game::util::runInThread([](game::Environment& e, game::MenuDialogPopupDef def,
                               std::shared_ptr<std::shared_ptr<game::PopupBox>> o) -> eng::Task<> {
      *o = co_await game::loadMenuDialogPopup(e, def);
    }(scene->env(), d, out));
    EXPECT_TRUE(stepUntil([&] { return *out != nullptr; }, 30));
    return *out;
  }
};

TEST_F(Panels, ConfirmDenyAnswersOnlyOverItsButtons) {
  const auto start = frame;
  auto b = box(game::PopupBoxKind::ConfirmDeny);
  EXPECT_GE(frame - start, 12u);  // the 0.2 s pop
  tap(0, 150);
  EXPECT_FALSE(b->result);
  tap(100, -39);  // No
  EXPECT_EQ(b->result, false);
  auto ok = box(game::PopupBoxKind::ConfirmDeny);
  tap(-100, -35);
  EXPECT_EQ(ok->result, true);
  auto closed = box(game::PopupBoxKind::ConfirmDeny);
  closed->closeBox();
  // The same spot answered true on the box before, so the missing result comes from closeBox() and
  // not from a missed tap.
  tap(-100, -35);
  EXPECT_FALSE(closed->result);
}

TEST_F(Panels, TimerBoxesCloseByThemselvesOrAtARelease) {
  auto zero = box(game::PopupBoxKind::Timer, 0);
  step(2);
  EXPECT_EQ(zero->done, true);
  EXPECT_FALSE(zero->result);
  // 600 frames are far more than the five stepped here, so it is the tap that ends this box.
  auto longer = box(game::PopupBoxKind::Timer, 600);
  step(5);
  EXPECT_FALSE(longer->done);
  tap(300, 300);
  EXPECT_EQ(longer->done, true);
}

TEST_F(Panels, BoardsSortByRankHighlightThePlayerAndLockUnfinishedAchievements) {
  auto p = game::loadMenuBoards(scene->env(), {layer});
  store.gamestate->currentPlayerUniqueID = "u2";
  // Ranks arrive as 2, 1 and none, and the rows must come out as 1, 2, none. An empty username
  // shows as "The Wolf", and a missing rank or score as hash signs.
  p->takeLeaderboardReply(R"([{"username":"b","userid":"u2","rank":2,"score":10.2},)"
                          R"({"username":"","userid":"u1","rank":1,"score":50},{"username":"c","userid":"u3"}])");
  EXPECT_EQ(p->boardRows[0].rank->text(), "#1");
  EXPECT_EQ(p->boardRows[0].name->text(), "The Wolf\nOverall: 50");
  // Scores round up, not to the nearest: 10.2 shows as 11.
  EXPECT_EQ(p->boardRows[1].name->text(), "b\nOverall: 11");
  EXPECT_EQ(p->boardRows[2].rank->text(), "#####");
  EXPECT_EQ(p->boardRows[2].name->text(), "c\nOverall: ######");
  EXPECT_EQ(p->boardRows[3].name->text(), "");
  // The index counts sorted rows: u2 came first in the reply but ranks second.
  EXPECT_EQ(p->highlighted, 1);
  EXPECT_EQ(p->boardRows[1].box->priority(), 92);
  // A refill clears the old highlight; a reply that is not a list changes nothing.
  store.gamestate->currentPlayerUniqueID = "nobody";
  p->takeLeaderboardReply(R"([{"username":"b","userid":"u2","rank":1,"score":1}])");
  EXPECT_FALSE(p->highlighted);
  EXPECT_EQ(p->boardRows[0].box->priority(), 90);
  p->takeLeaderboardReply("<html>");
  EXPECT_EQ(p->boardRows[0].name->text(), "b\nOverall: 1");

  // 99 and 100 sit on either side of the unlocking limit. At 99 the title is withheld and the
  // icon's red is 0; at 100 the row shows its own title and red is 1.
  p->takeAchievementReply(R"([{"achievementid":"forestComplete","completed":99,"title":"Forest",)"
                          R"("predescription":"Clear the forest","postdescription":"Cleared!"},)"
                          R"({"achievementid":"caveComplete","completed":100,"title":"Cave","predescription":"x",)"
                          R"("postdescription":"Cave done"}])");
  EXPECT_EQ(p->achievementRows[0].title->text(), "Locked");
  EXPECT_EQ(p->achievementRows[0].description->text(), "Clear the forest");
  EXPECT_EQ(p->achievementRows[0].icon->index(), 13u);
  EXPECT_EQ(p->achievementRows[0].icon->color().r, 0.0f);
  EXPECT_EQ(p->achievementRows[1].title->text(), "Cave");
  EXPECT_EQ(p->achievementRows[1].icon->color().r, 1.0f);
}

}  // namespace
