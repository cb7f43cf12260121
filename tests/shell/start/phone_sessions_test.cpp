// The phone hosts' app sessions in the whole game: the launch starts an analytics session, so the
// title's events reach the analytics queue; a trip to the background ends the session and the
// return starts it again; quitting ends it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "code/services/services_texts.hpp"
#include "engine/log.hpp"
#include "scenes/menu/scene_menu_main.hpp"
#include "support/analytics_rows.hpp"
#include "support/game_run.hpp"
#include "support/http_server.hpp"

namespace {

namespace text = game::services::texts;

struct PhoneSessions : testsupport::GameRun, ::testing::WithParamInterface<const char*> {
  testsupport::HttpTestServer server;
  PhoneSessions() {
    server.setFallback(testsupport::HttpReply::json(R"({"status":"ok"})"));
    std::ofstream settings(tmp.fsPath() / "settings.lua");
    for (const char* key : {"cloud_base_url", "ticker_base_url", "tapjoy_base_url"})
      settings << key << " = \"" << server.url("") << "\"\n";
    settings << "analytics_base_url = \"" << server.url("/api/v1/") << "\"\n"
             << "analytics_api_key = \"abcd\"\nanalytics_api_secret = \"00000000\"\n";
  }
  std::vector<std::string> names() { return testsupport::analyticsNames(tmp.path()); }
};

std::ptrdiff_t count(const std::vector<std::string>& v, std::string_view s) {
  return std::count(v.begin(), v.end(), s);
}

TEST_P(PhoneSessions, APlayTapIsQueuedAndASuspendEndsAndRestartsTheSession) {
  eng::LogCapture log;
  ASSERT_TRUE(start(GetParam()));
  bool titled = false;
  std::vector<std::string> beforeSuspend;
  run([&]() -> eng::Task<> {
    titled = co_await until(
        [&] {
          auto t = std::dynamic_pointer_cast<game::MenuMainScene>(current());
          return t && !t->locked;
        },
        1800);
    if (!titled) co_return;
    co_await tap(0, -250);  // Play
    co_await frames(5);
    beforeSuspend = names();
    auto& session = *game->platform().session;
    session.appSuspended();
    session.appResumed();
    co_await frames(5);
  });
  ASSERT_TRUE(titled);
  EXPECT_EQ(count(beforeSuspend, "MMplay"), 1) << GetParam();
  EXPECT_GE(count(beforeSuspend, text::kEventSessionStart), 1);
  // The run has quit: the session ended with the suspend and again at the quit, and the return
  // started a second one.
  EXPECT_TRUE(log.contains("SESSION_END"));
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "SESSION_START"), 2);
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "SESSION_END"), 2);
  EXPECT_TRUE(log.contains("show commercial"));
  for (const auto& l : log.lines()) EXPECT_EQ(l.find("called before"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Hosts, PhoneSessions, ::testing::Values("iphone", "ipad", "android", "amazon"));

}  // namespace
