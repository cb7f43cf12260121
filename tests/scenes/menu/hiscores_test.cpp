// The legacy high-score screen against a loopback service: upload with the winner row, fetch,
// unreadable replies, the extra row and the close button.
#include <gtest/gtest.h>

#include "../../support/http_server.hpp"
#include "../../support/menu_fixture.hpp"
#include "code/kinds/textbox.hpp"
#include "scenes/menu/scene_menu_hiscores.hpp"

namespace {

// Runs the high-score scene against a local HTTP server whose address is put in the settings
// before a scene loads. Each test sets the route's reply first, then opens the scene with
// arguments (score and name for an upload, none for a fetch) and steps the game until the status
// text shows the outcome.
struct Hiscores : menutest::MenuFixture {
  testsupport::HttpTestServer server;
  Hiscores() { online.settings.set(game::setting::kLegacyScoresUrl, server.url("/scores")); }
  std::shared_ptr<game::MenuHiscoresScene> open(const game::Args& args) {
    // The cast is unchecked, so the scene name must stay one that builds a MenuHiscoresScene.
    auto s = std::static_pointer_cast<game::MenuHiscoresScene>(nav->loadScene("scene-menu-hiscores", args));
    nav->gotoScene(s);
    return s;
  }
  // Gives up after 3000 steps, or at once when a step reports failure, so a lost reply fails the
  // test instead of hanging it.
  bool settle(const std::function<bool()>& pred) {
    for (int i = 0; i < 3000 && !pred(); ++i)
      if (!stepAndAwaitReplies()) return false;
    return pred();
  }
};

// The service's table text: a root table of references, then one table per entry.
const char* kList =
    "{\n{\n[1]={2},\n[2]={3},\n[3]={4},\n},\n"
    "{\n[\"name\"]=\"amy\",\n[\"score\"]=\"900\",\n},\n"
    "{\n[\"name\"]=\"bob\",\n[\"score\"]=\"500\",\n},\n"
    "{\n[\"name\"]=\"bob\",\n[\"score\"]=\"500\",\n},\n}";

TEST_F(Hiscores, AnUploadMarksTheFirstMatchingRowAsTheWinner) {
  server.route("/scores", testsupport::HttpReply::text(kList));
  // 500 and "bob" match rows 1 and 2 of the list, and only row 1 may win; 1200 appears solely in
  // the extra row at index 10.
  auto s = open({500, "bob", 1200});
  EXPECT_EQ(s->status->text(), "Uploading Your Score To Osmer Cloud...");
  ASSERT_TRUE(settle([&] { return s->status->text().empty(); }));
  EXPECT_EQ(s->rows[0].name->text(), "amy");
  EXPECT_EQ(s->rows[1].name->text(), "bob ... Winner!");
  EXPECT_EQ(s->rows[2].name->text(), "bob");
  EXPECT_EQ(s->rows[1].name->color().b, 1.0f);
  EXPECT_LT(s->rows[2].name->color().b, 0.5f);
  ASSERT_EQ(s->rows.size(), 11u);
  EXPECT_EQ(s->rows[10].name->text(), "Your Score");
  EXPECT_EQ(s->rows[10].score->text(), "1200");
  EXPECT_EQ(s->rows[0].name->getLoc().y, 80);
}

TEST_F(Hiscores, AFetchMarksNoWinnerAndFailuresSayWhy) {
  server.route("/scores", testsupport::HttpReply::text(kList));
  auto s = open({});
  ASSERT_TRUE(settle([&] { return s->status->text().empty(); }));
  EXPECT_EQ(s->rows[1].name->text(), "bob");
  // Without an upload the first row sits at 64, 16 lower in value than the 80 above.
  EXPECT_EQ(s->rows[0].name->getLoc().y, 64);
  server.route("/scores", testsupport::HttpReply::text("not a table"));
  auto f = open({});
  ASSERT_TRUE(settle([&] { return f->status->text() == "Failed to Connect to Osmer Cloud. Try again."; }));
  // The same unreadable reply gives an upload a different message from a fetch.
  auto u = open({500, "bob"});
  ASSERT_TRUE(
      settle([&] { return u->status->text() == "Failed to Connect to Osmer Cloud. Bad Internet Connection."; }));
}

TEST_F(Hiscores, TheCloseButtonActsOnThePress) {
  server.route("/scores", testsupport::HttpReply::text(kList));
  auto s = open({});
  step();
  down(-410, 250);
  step(2);
  // Checked while the press is still held, so the close cannot depend on the release below.
  EXPECT_EQ(s->pendingEvent(), game::MenuHiscoresScene::EVENT_CLOSE);
  up(-410, 250);
  step(2);
}

}  // namespace
