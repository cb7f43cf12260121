// The analytics client against the loopback server: signed requests, the SQLite queue and its
// order across restarts and failed replies.
#include "code/services/apsalar.hpp"

#include <sqlite3.h>

#include <optional>
#include <vector>

#include "code/error.hpp"
#include "code/services/services_texts.hpp"
#include "engine/io/digest.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "services_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using servicestest::fieldsOf;
using testsupport::HttpReply;
namespace text = game::services::texts;

// Letters and digits only, which percent-encoding leaves as they are, so a test can compare the
// key with the raw query text.
constexpr const char* kKey = "wxyz";
constexpr const char* kSecret = "S3cr3tZQ";

// Shared setup: a fake device, a clock moved by hand and a server whose two routes answer ok.
// Tests change these before making a client, or between sends to alter what the next request
// meets.
struct Analytics : servicestest::ServicesTest {
  eng::FakeDeviceInfo device;
  // Stands still unless a test adds to it. The values checked are differences between two
  // readings, so the starting number has no meaning.
  std::int64_t clock = 1000000;

  Analytics() {
    device.os = "iOS";
    device.version = "6.1";
    device.app = "2.3";
    // Default replies. Setting a route again replaces its reply, which is how a test makes events
    // fail and then succeed.
    server.route("/api/v1/start", HttpReply::json(R"({"status":"ok"})"));
    server.route("/api/v1/event", HttpReply::json(R"({"status":"ok"})"));
  }

  // The engine is not set here, and without it a row is in the file as soon as event returns. With
  // an engine, rows are committed at the end of the frame.
  game::ApsalarEnvironment env(bool android = false) {
    game::ApsalarEnvironment e;
    e.http = http.get();
    e.device = &device;
    e.baseUrl = server.url("/api/v1/");
    e.appId = "com.example.pelloquin";
    e.androidFields = android;
    // Reads the fixture's clock at each call, so a client that already exists sees later changes
    // to it.
    e.now = [this] { return clock; };
    return e;
  }
  std::unique_ptr<game::ApsalarClient> client(bool android = false) {
    auto c = game::ApsalarClient::load(env(android));
    // EXPECT rather than ASSERT, because the ASSERT macros of gtest work only in functions that
    // return void.
    EXPECT_NE(c, nullptr);
    return c;
  }

  // The names of the rows in the table, in rowid order (read straight from the file).
  std::vector<std::string> tableNames() {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    // A second connection sees only committed rows, never the ones the client still holds in an
    // open transaction. The frame test depends on this.
    sqlite3_open((docs + "/apsalar.sqlite3").c_str(), &db);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM events ORDER BY rowid", -1, &st, nullptr);
    // A failed prepare leaves st null, so a missing table reads as no rows; finalize accepts null
    // as well.
    while (st && sqlite3_step(st) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
  }
  // Lists requests in order of arrival, including those that got a failed reply, so a retried
  // event appears twice. A start request is known by its path, since its n field holds the app's
  // name; event names are decoded because they may contain spaces.
  std::vector<std::string> sentNames() {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) {
      auto f = fieldsOf(r.query());
      out.push_back(r.path() == "/api/v1/start" ? "start" : servicestest::decoded(f["n"]));
    }
    return out;
  }
};

TEST_F(Analytics, StartAndEventRequestsAreSignedOverTheTextSentWithConnectionAndLagUnsigned) {
  auto c = client();
  c->start(kKey, kSecret);
  // The clock reads 7 s after the start when the event is made, and 12 s after it at the send. The
  // event therefore carries t = 7 and lag = 12 - 7 = 5.
  clock += 7;
  c->event("levelBegin", eng::Json{{"level", "forest 1"}});
  clock += 5;  // the event waits 5 s in the queue
  c->getQueue().send();
  ASSERT_TRUE(settle());

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    const std::string q = r.query();
    // The signature splits the query: what stands before "&h=" is signed, and what follows the
    // digest is not.
    const auto h = q.find("&h=");
    ASSERT_NE(h, std::string::npos) << q;
    const std::string signedPart = q.substr(0, h);
    // The digest is SHA-1 over the secret, a question mark and the signed part. It starts 3
    // characters after h, past "&h=", and has 40 hex digits, so the suffixes begin at h + 43.
    EXPECT_EQ(q.substr(h + 3, 40), eng::sha1Hex(std::string(kSecret) + "?" + signedPart));
    // The suffixes follow the signature.
    EXPECT_EQ(q.substr(h + 43, 7), "&c=wifi");
    EXPECT_EQ(r.method, "GET");
  }
  auto start = fieldsOf(reqs[0].query());
  EXPECT_EQ(reqs[0].path(), "/api/v1/start");
  EXPECT_EQ(start["a"], kKey);
  EXPECT_EQ(start["av"], "2.3");
  EXPECT_EQ(start["i"], "com.example.pelloquin");
  EXPECT_EQ(start["n"], "Pelloquin");
  EXPECT_EQ(start["p"], "iOS");
  EXPECT_EQ(start["rt"], "json");
  EXPECT_EQ(start["s"], eng::formatGuid(0, 1));
  EXPECT_EQ(start["u"], "fake-device-id");
  EXPECT_EQ(start["v"], "6.1");
  // The start row waited 12 s in the queue too, yet it carries no lag. The build field is absent
  // because the client was made without androidFields.
  EXPECT_EQ(start.count("lag"), 0u);
  EXPECT_EQ(start.count("ab"), 0u);

  auto ev = fieldsOf(reqs[1].query());
  EXPECT_EQ(reqs[1].path(), "/api/v1/event");
  EXPECT_EQ(ev["n"], "levelBegin");
  EXPECT_EQ(servicestest::decoded(ev["e"]), R"({"level":"forest 1"})");
  EXPECT_EQ(ev["t"], "7");
  // The event belongs to the session that the start request opened, so both carry the same id.
  EXPECT_EQ(ev["s"], start["s"]);
  EXPECT_EQ(ev["lag"], "5");
  EXPECT_EQ(c->getQueue().getRecordCount(), 0);
}

TEST_F(Analytics, AndroidHostsSendTheBuildFieldsAndMobileIsWwan) {
  device.os = "Android";
  device.build = eng::AndroidBuild{"armeabi-v7a", "brand", "dev", "maker", "model", "prod"};
  eng::setConnectionTypeOverride(eng::ConnectionType::Mobile);
  auto c = client(true);
  c->start(kKey, kSecret);
  c->event("x");
  c->getQueue().send();
  ASSERT_TRUE(settle());
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  for (const auto& r : reqs) {
    auto f = fieldsOf(r.query());
    EXPECT_EQ(f["p"], "Android");
    EXPECT_EQ(f["ab"], "armeabi-v7a");
    EXPECT_EQ(f["br"], "brand");
    EXPECT_EQ(f["de"], "dev");
    EXPECT_EQ(f["ma"], "maker");
    EXPECT_EQ(f["mo"], "model");
    EXPECT_EQ(f["pr"], "prod");
    EXPECT_EQ(f["c"], "wwan");
  }
  // An event without data: the JSON of no value.
  EXPECT_EQ(fieldsOf(reqs[1].query())["e"], "null");
}

TEST_F(Analytics, SendWithACountSendsThatManyAndLeavesTheRest) {
  auto c = client();
  c->start(kKey, kSecret);
  for (int i = 1; i < 20; ++i) c->event("e" + std::to_string(i));  // 20 rows with "start"
  ASSERT_EQ(c->getQueue().getRecordCount(), 20);
  int finished = 0, progressed = 0;
  c->getQueue().setFinishCallback([&] { ++finished; });
  c->getQueue().setProgressCallback([&](const game::AnalyticsRow&) { ++progressed; });
  c->getQueue().send(10);
  ASSERT_TRUE(stepUntil([&] { return finished == 1; }));
  // Gives a surplus eleventh request the time to show up before the requests are counted.
  settle();
  EXPECT_EQ(server.requestCount(), 10u);
  EXPECT_EQ(progressed, 10);
  EXPECT_EQ(c->getQueue().getRecordCount(), 10);
  EXPECT_EQ(c->getQueue().getSendsRemaining(), 0);
  EXPECT_EQ(sentNames(), (std::vector<std::string>{"start", "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8", "e9"}));

  // Three left and a count of ten: three go, then the pass finishes.
  c->getQueue().send(7);
  // 10 of the 20 rows were left, so this pass leaves 3 for the next one, and the total ends at 10
  // + 7 + 3 = 20.
  ASSERT_TRUE(stepUntil([&] { return finished == 2; }));
  c->getQueue().send(10);
  ASSERT_TRUE(stepUntil([&] { return finished == 3; }));
  EXPECT_EQ(server.requestCount(), 20u);
  EXPECT_EQ(c->getQueue().getRecordCount(), 0);

  // An empty table finishes at once without a request.
  c->getQueue().send();
  // The finish callback runs inside send itself when the table is empty, so no stepping is needed
  // before this check.
  EXPECT_EQ(finished, 4);
  settle();
  EXPECT_EQ(server.requestCount(), 20u);
}

TEST_F(Analytics, EventsAreStoredWhenMadeAndSurviveARestartInOrder) {
  {
    auto c = client();
    c->start(kKey, kSecret);
    c->event("a");
    c->event("b");
    // No send: the client goes away as in a crash.
  }
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"start", "a", "b"}));
  auto c = client();
  c->start(kKey, kSecret);
  c->event("c");
  bool finished = false;
  c->getQueue().setFinishCallback([&] { finished = true; });
  c->getQueue().send();
  ASSERT_TRUE(stepUntil([&] { return finished; }));
  // Rows go out in rowid order across sessions: what the first client left comes before the second
  // client's own start, so the events of each session follow their start.
  EXPECT_EQ(sentNames(), (std::vector<std::string>{"start", "a", "b", "start", "c"}));
  EXPECT_TRUE(tableNames().empty());
}

TEST_F(Analytics, AFailedReplyKeepsTheRowAndASendWithoutCountRetriesItFirst) {
  const std::vector<HttpReply> failures = {HttpReply::json(R"({"status":"error"})"), HttpReply::text("not json"),
                                           HttpReply::withStatus(500), HttpReply::empty(),
                                           // An answer is a 2xx reply, whatever another status's body says.
                                           HttpReply::json(R"({"status":"ok"})", 500),
                                           HttpReply::json(R"({"status":"ok"})", 302)};
  for (const HttpReply& failure : failures) {
    SCOPED_TRACE(failure.body + " " + std::to_string(failure.status));
    // Each round counts its requests from zero. The table needs no clearing, because a round ends
    // only after its rows were sent and removed.
    server.clearRequests();
    auto c = client();
    c->start(kKey, kSecret);
    c->event("a");
    c->event("b");
    int failed = 0;
    // Optional, to tell a callback that never ran from one that passed a null JSON value.
    std::optional<eng::Json> detail;
    c->getQueue().setFailureCallback([&](const game::AnalyticsRow&, const eng::Json& d) {
      ++failed;
      detail = d;
    });
    // Only events fail. The start request is still answered ok, so the pass removes that row,
    // moves on to "a" and stops there without trying "b".
    server.route("/api/v1/event", failure);
    c->getQueue().send();
    ASSERT_TRUE(stepUntil([&] { return failed == 1; }));
    settle();
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"start", "a"}));  // the pass waits for the next send
    // A failure pauses the pass instead of finishing it, and the next send goes on from the row
    // that failed.
    EXPECT_TRUE(c->getQueue().active());
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"a", "b"}));
    // The callback gets the parsed body only when a 2xx reply holds JSON. Text that is not JSON,
    // an empty reply and the 500 and 302 replies all give null, even where the body says ok.
    if (failure.body == R"({"status":"error"})" && failure.status == 200) {
      EXPECT_EQ((*detail)["status"], "error");
    } else {
      EXPECT_TRUE(detail->is_null());
    }

    server.route("/api/v1/event", HttpReply::json(R"({"status":"ok"})"));
    bool finished = false;
    c->getQueue().setFinishCallback([&] { finished = true; });
    c->getQueue().send();
    ASSERT_TRUE(stepUntil([&] { return finished; }));
    EXPECT_EQ(sentNames(), (std::vector<std::string>{"start", "a", "a", "b"}));
    EXPECT_TRUE(tableNames().empty());
    // The callbacks refer to locals declared after the client, which would be destroyed before it
    // at the end of the round. Resetting it here ends the client while they still exist.
    c.reset();
  }
}

TEST_F(Analytics, ARefusedConnectionAndNoNetworkKeepEveryRow) {
  auto c = client();
  c->start(kKey, kSecret);
  std::vector<eng::Json> details;
  c->getQueue().setFailureCallback([&](const game::AnalyticsRow&, const eng::Json& d) { details.push_back(d); });

  eng::setConnectionTypeOverride(eng::ConnectionType::None);
  c->getQueue().send();
  // With no network the failure is reported inside send, before any step, and its detail is a text
  // instead of null.
  ASSERT_EQ(details.size(), 1u);
  EXPECT_EQ(details[0], std::string(text::kApsalarNoConnection));
  settle();
  EXPECT_EQ(server.requestCount(), 0u);

  eng::setConnectionTypeOverride(eng::ConnectionType::Wifi);
  // The device still reports Wi-Fi, so this time the request is really tried. It fails later,
  // during stepping, and with no reply to parse the detail is null.
  server.stop();
  c->getQueue().send();
  ASSERT_TRUE(stepUntil([&] { return details.size() == 2; }));
  EXPECT_TRUE(details[1].is_null());
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"start"}));
}

TEST_F(Analytics, AnEventMadeWhileARequestIsInFlightIsStoredAtOnceAndSentInTheSamePass) {
  // The delay keeps the start request in flight while the event is made and the second send is
  // called.
  server.route("/api/v1/start", HttpReply::json(R"({"status":"ok"})").after(200ms));
  auto c = client();
  c->start(kKey, kSecret);
  bool finished = false;
  c->getQueue().setFinishCallback([&] { finished = true; });
  c->getQueue().send();
  ASSERT_TRUE(c->getQueue().waitingForCallback());
  c->event("late");
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"start", "late"}));
  // The first send had no count, so its pass would take "late" in any case. This call must not
  // start a second pass, which would send the start row twice.
  c->getQueue().send(1);  // only adds to the count
  ASSERT_TRUE(stepUntil([&] { return finished; }));
  EXPECT_EQ(sentNames(), (std::vector<std::string>{"start", "late"}));
}

TEST_F(Analytics, MisuseRaisesWithTheCallsName) {
  auto c = client();
  try {
    c->event("x");
    FAIL();
  } catch (const game::ScriptError& e) {
    EXPECT_EQ(e.what(), std::string(text::kApsalarEventBeforeStart));
  }
  EXPECT_THROW(c->start(std::nullopt, kSecret), game::ScriptError);
  EXPECT_THROW(c->start(kKey, std::nullopt), game::ScriptError);
  // A start refused for a missing key or secret leaves no half-open session behind.
  EXPECT_FALSE(c->sessionStarted());
}

TEST_F(Analytics, TheModuleSessionsAndTheLevelsCompletedEvent) {
  game::Apsalar a(true, env(), {kKey, kSecret});
  ASSERT_TRUE(a.enabled());
  a.startSession();
  a.levelsCompleted = 3;
  a.logEvent(std::string(text::kEventLevelsCompleted), eng::Json{{"levelCompleted", a.levelsCompleted}});
  a.endSession();
  // No sendEvents call is made here: the session and log calls bring about these three requests by
  // themselves.
  ASSERT_TRUE(stepUntil([&] { return server.requestCount() == 3; }));
  settle();
  EXPECT_EQ(sentNames(),
            (std::vector<std::string>{"start", "Pelloquin session start", "Levels completed this session"}));
  EXPECT_EQ(fieldsOf(server.requests()[2].query())["e"], R"({"levelCompleted":3})");
  // The session-end event waits for the next send.
  EXPECT_EQ(tableNames(), (std::vector<std::string>{"Pelloquin session end"}));

  eng::setConnectionTypeOverride(eng::ConnectionType::None);
  a.sendEvents();
  settle();
  EXPECT_EQ(server.requestCount(), 3u);
}

TEST_F(Analytics, OffOrWithoutADocumentsFolderEveryOperationDoesNothing) {
  {
    game::Apsalar off(false, env(), {kKey, kSecret});
    off.startSession();
    off.logEvent("x");
    off.sendEvents();
    off.endSession();
    // When switched off, the module does not even create the database file.
    EXPECT_FALSE(eng::fileExists(docs + "/apsalar.sqlite3"));
  }
  eng::setDocumentsFolder(std::nullopt);
  eng::LogCapture log;
  // Starts as true, so that finding it false afterwards proves the constructor cleared it.
  bool hostSwitch = true;
  game::Apsalar a(true, env(), {kKey, kSecret}, &hostSwitch);
  EXPECT_TRUE(log.contains(text::kApsalarUnsupported));
  EXPECT_FALSE(a.enabled());
  EXPECT_FALSE(hostSwitch);
  a.startSession();
  a.logEvent("x");
  a.sendEvents();
  a.endSession();
  settle();
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Analytics, TheSecretReachesNeitherTheLogNorTheDatabase) {
  eng::LogCapture log;
  {
    game::Apsalar a(true, env(), {kKey, kSecret});
    a.startSession();
    a.logEvent("x", eng::Json{{"k", 1}});
    a.sendEvents();
    settle();
    // Logged after the send has settled, so the row stays in the table. The module goes away at
    // the end of this block, and closing the last connection moves the write-ahead log into the
    // main file, which is the one read below.
    a.logEvent("unsent-sentinel-event");
  }
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
    EXPECT_EQ(line.find("&h="), std::string::npos) << line;  // no signed address
  }
  auto bytes = eng::readFile(docs + "/apsalar.sqlite3");
  ASSERT_TRUE(bytes);
  EXPECT_NE(bytes->find("unsent-sentinel-event"), std::string::npos);  // the file holds the event...
  EXPECT_EQ(bytes->find(kSecret), std::string::npos);                  // ...but never the secret
}

}  // namespace

namespace {

// The queue keeps a write-ahead log, and the events of one frame go in one transaction: another
// reader of the file sees them once the frame has ended, every one of them.
TEST_F(Analytics, TheEventsOfAFrameAreCommittedTogetherAtItsEnd) {
  auto e = env();
  // With an engine the client keeps its transaction open until the frame ends.
  e.engine = &engine;
  auto c = game::ApsalarClient::load(e);
  ASSERT_NE(c, nullptr);
  c->start(kKey, kSecret);
  for (int i = 0; i < 100; ++i) c->event("e" + std::to_string(i));
  EXPECT_TRUE(tableNames().empty());  // written, not yet committed
  engine.step();
  const auto names = tableNames();
  // The start row and 100 events, from e0 to e99.
  ASSERT_EQ(names.size(), 101u);
  EXPECT_EQ(names.front(), "start");
  EXPECT_EQ(names.back(), "e99");

  sqlite3* db = nullptr;
  sqlite3_open((docs + "/apsalar.sqlite3").c_str(), &db);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // WAL mode is stored in the database file, so this separate connection reports the mode the
  // client chose.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);

  // Going away mid-frame still commits what was written.
  c->event("last");
  // No step follows the event, so only the client's destruction can have committed the row.
  c.reset();
  EXPECT_EQ(tableNames().back(), "last");
}

}  // namespace
