// The start of a phone host against replies and saves it cannot trust: a registration reply
// without a usable id, and the social token restored through the social-network module.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/host.hpp"
#include "engine/log.hpp"
#include "shell/game_state_store.hpp"
#include "shell/start/game.hpp"
#include "support/http_server.hpp"
#include "support/step_until.hpp"
#include "support/temp_dir.hpp"

namespace fs = std::filesystem;

namespace {

// Starts the game as a headless iphone host in a temporary directory against a local HTTP server,
// then checks what reaches the game state. The fixture builds the directory, makes it current and
// points the cloud base URL at the server. A test sets its route first, then builds a Host and a
// Game, starts the game and, where a reply matters, steps the engine until it has been handled.
// The token test runs two hosts in turn over the save in the same directory.
struct PhoneStart : ::testing::Test {
  fs::path old = fs::current_path();
  testsupport::TempDir tmp{"phone"};
  fs::path dir = tmp.fsPath();
  testsupport::HttpTestServer server;
  PhoneStart() {
    // The link target is absolute because old comes from current_path; a relative target would be
    // looked up from inside the temporary directory.
    fs::create_directory_symlink(old / "resources", dir / "resources");
    fs::copy(old / "game-worlds", dir / "game-worlds", fs::copy_options::recursive);
    fs::copy_file(old / "default.config.lua", dir / "config.lua");
    fs::current_path(dir);
    ::setenv("PELLOQUIN_CLOUD_BASE_URL", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
  }
  ~PhoneStart() override {
    ::unsetenv("PELLOQUIN_CLOUD_BASE_URL");
    // Runs before the members are destroyed, so the process has left the temporary directory by
    // the time tmp goes.
    fs::current_path(old);
  }
  static eng::HostOptions opts() {
    eng::HostOptions o;
    o.headless = true;
    o.host = "iphone";
    o.frames = 2;
    return o;
  }
};

TEST_F(PhoneStart, ARegistrationReplyWithoutATextIdStoresNothing) {
  for (const char* reply : {R"({"id":null})", R"({"id":""})", R"({"id":42})", R"({"id":{"x":1}})", R"({})"}) {
    SCOPED_TRACE(reply);
    server.route("/corvane/tallyfen/users", testsupport::HttpReply::json(reply));
    eng::Host host(opts());
    game::Game g(host);
    eng::LogCapture log;
    ASSERT_TRUE(g.start());
    EXPECT_TRUE(
        testsupport::stepUntil(host.engine(), [&] { return log.contains(std::string(game::kRegistrationWithoutId)); }));
    EXPECT_FALSE(g.store().gamestate->OSMERCloudID);
  }
}

TEST_F(PhoneStart, ARegistrationIdInAReplyThatIsNot2xxIsNotStored) {
  for (int status : {500, 302}) {
    SCOPED_TRACE(status);
    // Drops the requests of the pass before; otherwise the request of the 500 pass would satisfy
    // the wait of the 302 pass.
    server.clearRequests();
    server.route("/corvane/tallyfen/users", testsupport::HttpReply::json(R"({"id":"coin-1"})", status));
    eng::Host host(opts());
    game::Game g(host);
    ASSERT_TRUE(g.start());
    EXPECT_TRUE(testsupport::stepUntil(host.engine(), [&] {
      // No pending request is also the state before the registration is sent, so the wait first
      // asks for proof that the server saw it.
      for (const auto& r : server.requests())
        if (r.path() == "/corvane/tallyfen/users") return host.http().pendingCount() == 0;
      return false;
    }));
    for (int i = 0; i < 5; ++i) host.engine().step();
    EXPECT_FALSE(g.store().gamestate->OSMERCloudID);
  }
}

TEST_F(PhoneStart, TheSavedSocialTokenIsAnsweredByTheSocialModule) {
  server.route("/corvane/tallyfen/users", testsupport::HttpReply::json(R"({"id":"coin-1"})"));
  {
    // The inner scope ends the first host and game before the second pair starts from the save.
    eng::Host host(opts());
    game::Game g(host);
    ASSERT_TRUE(g.start());
    ASSERT_TRUE(g.online().facebook);
    g.online().facebook->setAccessToken("token-SENTINEL");
    game::saveGame(g.store());
  }
  eng::Host host(opts());
  game::Game g(host);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.online().facebook);
  EXPECT_EQ(g.online().facebook->getAccessToken(), "token-SENTINEL");
}

}  // namespace
