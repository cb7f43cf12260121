// The social tray's leaderboard flow against a loopback cloud: the nickname prompt, the keyboard,
// the registration under the typed name, the panel and the tray closing after it.
#include <gtest/gtest.h>

#include "../../support/http_server.hpp"
#include "../../support/menu_fixture.hpp"
#include "rigs/menu/menu_boards.hpp"
#include "rigs/menu/menu_name_enter.hpp"
#include "rigs/menu/menu_tray_social.hpp"

namespace {

struct SocialFlow : menutest::MenuFixture {
  testsupport::HttpTestServer server;
  game::StoreCloudState cloudState{store};
  std::shared_ptr<game::Scene> scene = game::Scene::create(nav.get());
  std::shared_ptr<game::Layer> layer = game::makeLayer(scene->env());
  std::shared_ptr<game::TitleShared> shared = std::make_shared<game::TitleShared>();
  std::shared_ptr<game::SocialTray> tray;
  int hides = 0, shows = 0;

  SocialFlow() {
    server.route("/corvane/pelloquinusers", testsupport::HttpReply::json(R"({"userid":"u9"})"));
    server.route("/corvane/pelloquinleaderboard",
                 testsupport::HttpReply::json(R"([{"username":"ab","userid":"u9","rank":1,"score":7}])"));
    server.route("/corvane/pelloquinachievements", testsupport::HttpReply::json("[]"));
    game::CloudEnvironment env;
    env.engine = &engine;
    env.http = &http;
    env.state = &cloudState;
    env.baseUrl = server.baseUrl();
    env.clientKey = "k";
    online.cloudscores = std::make_unique<game::CloudScores>(env);
    scene->pushLayer(layer);
    nav->gotoScene(scene);
    tray = game::loadMenuTraySocial(scene->env(), {layer, 350, -250, shared});
    tray->hideFunction([this] { ++hides; });
    tray->showFunction([this] { ++shows; });
  }
  bool settle(const std::function<bool()>& pred, int frames = 600) {
    for (int i = 0; i < frames && !pred(); ++i)
      if (!stepAndAwaitReplies()) return false;
    return pred();
  }
};

TEST_F(SocialFlow, ANewPlayerTypesANicknameIsRegisteredAndSeesTheBoards) {
  tray->toggleShow();
  ASSERT_TRUE(settle([&] { return !tray->animating; }));
  tap(350, 0);  // leaderboards, 250 above the tray's foot
  ASSERT_TRUE(settle([&] { return shared->dialogOn; }));
  EXPECT_TRUE(tray->boardsActive());
  step(20);
  tap(-120, -80);  // OK: the player wants to type a name
  ASSERT_TRUE(settle([&] { return !tray->keyboard->hasName(); }));
  EXPECT_FALSE(shared->dialogOn);
  // "a" and "b" on the keyboard's third and fourth rows, then enter.
  tap(63 - 450, -385 + 275);
  tap(159 + 80 * 4 - 450, -464 + 275);
  tap(752 - 450, -464 + 275);
  ASSERT_TRUE(settle([&] { return tray->boards->isActive(); }));
  EXPECT_EQ(store.gamestate->currentPlayerName, "ab");
  EXPECT_EQ(store.gamestate->currentPlayerUniqueID, "u9");
  EXPECT_EQ(hides, 1);
  ASSERT_TRUE(settle([&] { return tray->boards->highlighted.has_value(); }));
  EXPECT_EQ(tray->boards->boardRows[0].name->text(), "ab\nOverall: 7");
  tap(-400, 240);  // the panel's back button
  ASSERT_TRUE(settle([&] { return !tray->boardsActive() && !tray->animating; }));
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(tray->isHidden());
}

}  // namespace
