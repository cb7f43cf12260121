// The HTTP client against the loopback test server: one completion per request, whatever happens.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "engine/net/connection_type.hpp"
#include "engine/net/http_client.hpp"
#include "support/http_server.hpp"
#include "support/step_until.hpp"

namespace {

using namespace std::chrono_literals;
using eng::HttpResponse;
using testsupport::HttpReply;

// Sends requests from an HTTP client to a loopback server and checks both ends: the status, body
// and error that the callback gets, and the method, target, headers and body that the server
// recorded. A test starts a request, then steps the engine until its condition holds, since
// completions arrive through stepping and not inside the call. Tests of single requests go through
// fetch, which also checks that nothing arrives twice or stays pending. Tests that overlap, nest
// or cancel requests, or destroy the client, call it directly. The last test uses no server and
// covers the connection type override.
struct Net : ::testing::Test {
  eng::Engine engine;
  std::unique_ptr<eng::HttpClient> client = std::make_unique<eng::HttpClient>(engine);
  testsupport::HttpTestServer server;

  bool stepUntil(const std::function<bool()>& pred) { return testsupport::stepUntil(engine, pred); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) {
      // The pause lets real time pass between steps, so 20 steps watch for a late completion for
      // at least 20 ms.
      engine.step();
      std::this_thread::sleep_for(1ms);
    }
  }
  // A request whose completions are collected.
  std::vector<HttpResponse> fetch(eng::HttpRequest request) {
    // The callback writes into this local by reference, so the completion has to be waited for
    // before returning.
    std::vector<HttpResponse> got;
    client->send(std::move(request), [&](const HttpResponse& r) { got.push_back(r); });
    EXPECT_TRUE(got.empty());  // never inside the call
    EXPECT_TRUE(stepUntil([&] { return !got.empty(); }));
    steps(20);  // and never a second time
    EXPECT_EQ(client->pendingCount(), 0u);
    return got;
  }
  eng::HttpRequest getOf(const std::string& target, double timeout = 5) {
    eng::HttpRequest r;
    r.url = server.url(target);
    r.timeoutSeconds = timeout;
    return r;
  }
};

TEST_F(Net, EveryOutcomeEndsInExactlyOneCompletion) {
  server.route("/ok", HttpReply::json(R"({"status":"ok"})"));
  server.route("/broken", HttpReply::withStatus(500, "oops"));
  server.route("/html", HttpReply::text("<html>not json</html>"));
  server.route("/nothing", HttpReply::empty(204));
  server.route("/hangup", HttpReply::hangUpWithoutAnswer());
  // The reply is held for 5 s while its case below allows 0.3 s, so the client gives up first.
  server.route("/slow", HttpReply::json("{}").after(5s));
  struct Case {
    std::string target;
    double timeout;
    long status;
    std::string body;
    bool ok;
    bool timedOut;
  };
  // Status 0 means that no HTTP answer came: both the hangup and the timeout give it, and only
  // timedOut tells them apart. A 200 with HTML is still ok, because the body's format is not
  // judged, and so is a 204 with no body. "/missing" has no route on purpose and gets the server's
  // own 404.
  const std::vector<Case> cases = {
      {"/ok", 5, 200, R"({"status":"ok"})", true, false},
      {"/broken", 5, 500, "", false, false},
      {"/html", 5, 200, "<html>not json</html>", true, false},
      {"/nothing", 5, 204, "", true, false},
      {"/missing", 5, 404, "", false, false},
      {"/hangup", 5, 0, "", false, false},
      {"/slow", 0.3, 0, "", false, true},
  };
  for (const auto& c : cases) {
    auto got = fetch(getOf(c.target, c.timeout));
    ASSERT_EQ(got.size(), 1u) << c.target;
    EXPECT_EQ(got[0].status, c.status) << c.target;
    EXPECT_EQ(got[0].body, c.body) << c.target;
    EXPECT_EQ(got[0].ok(), c.ok) << c.target << ": " << got[0].error;
    EXPECT_EQ(got[0].timedOut, c.timedOut) << c.target;
    if (c.status >= 400) {
      // Not an answer: what the server said is kept apart.
      EXPECT_EQ(got[0].error, "HTTP " + std::to_string(c.status));
      EXPECT_EQ(got[0].errorBody, c.target == "/broken" ? "oops" : "not found");
    }
  }
}

TEST_F(Net, ARefusedConnectionCompletesOnceWithAnError) {
  const std::string url = server.url("/ok");
  server.stop();
  eng::HttpRequest r;
  r.url = url;
  auto got = fetch(r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].status, 0);
  EXPECT_TRUE(got[0].body.empty());
  EXPECT_FALSE(got[0].ok());
  EXPECT_FALSE(got[0].timedOut);
}

TEST_F(Net, PostBodiesAndHeadersArriveExactlyAsSent) {
  server.route("/form", HttpReply::json("{}"));
  server.route("/json", HttpReply::json("{}"));
  int done = 0;
  // Already encoded: %26 is an ampersand inside the name. Encoding it again would send %2526, and
  // decoding it would split the field in two.
  const std::string form = "action=adduser&name=Big+Bad%26Co&clientkey=k3y";
  // In a raw string the backslashes are literal, so the server must receive the escapes themselves
  // and not the characters they stand for.
  const std::string json = R"([{"id":"a\"b"},{"id":"\u00e9 \u2603"}])";
  client->postForm(server.url("/form"), form, [&](const HttpResponse&) { ++done; });
  eng::HttpRequest custom;
  custom.method = eng::HttpMethod::Post;
  custom.url = server.url("/json");
  custom.body = json;
  custom.headers = {{"Content-Type", "application/json"}, {"X-Signature", "a=b; c"}};
  client->send(custom, [&](const HttpResponse&) { ++done; });
  ASSERT_TRUE(stepUntil([&] { return done == 2; }));

  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  // Both requests are in flight together, so their arrival order is not fixed; the form is put
  // first for the checks below.
  if (reqs[0].path() != "/form") std::swap(reqs[0], reqs[1]);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].body, form);
  EXPECT_EQ(reqs[0].header("content-type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(reqs[1].body, json);
  EXPECT_EQ(reqs[1].header("Content-Type"), "application/json");
  EXPECT_EQ(reqs[1].header("X-Signature"), "a=b; c");
  // An HTTP library may add "Expect: 100-continue" to a POST and hold the body back until the
  // server agrees; none may be sent here.
  EXPECT_FALSE(reqs[1].header("Expect"));
}

TEST_F(Net, TheUrlIsSentExactlyAsGiven) {
  server.setFallback(HttpReply::empty());
  const std::string target =
      "/api/v1/event?e=%7B%22a%22%3A%22b%20c%22%7D&n=Big+Bad%26Co&s=%2F%3D%25&h=9f2c&c=wifi&lag=3";
  // URL libraries often collapse dot segments, which would turn this path into /a/c; the mixed
  // case of %2e%2E would show any re-encoding.
  const std::string dotted = "/a/./b/../c?x=%2e%2E";
  // Each fetch finishes before the next begins, so the recorded requests are in this order.
  for (const auto& t : {target, dotted}) fetch(getOf(t));
  const auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "GET");
  EXPECT_EQ(reqs[0].target, target);
  EXPECT_EQ(reqs[1].target, dotted);
}

TEST_F(Net, ABadHeaderFailsTheRequestWithoutSendingIt) {
  auto r = getOf("/ok");
  // Written out as is, the line break would end this header and start a second one, X-Injected.
  r.headers = {{"X-Evil", "a\r\nX-Injected: 1"}};
  auto got = fetch(r);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_FALSE(got[0].ok());
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Net, CompletionsMayStartRequestsAndDestroyTheClient) {
  server.route("/ok", HttpReply::json("{}"));
  std::vector<std::string> trace;
  client->get(server.url("/ok?first"), [&](const HttpResponse&) {
    trace.push_back("first");
    client->get(server.url("/ok?second"),
                [&](const HttpResponse& r) { trace.push_back("second " + std::to_string(r.status)); });
  });
  ASSERT_TRUE(stepUntil([&] { return trace.size() == 2; }));
  EXPECT_EQ(trace, (std::vector<std::string>{"first", "second 200"}));

  // Two requests due in the same step; the first completion destroys the client.
  server.stop();
  trace.clear();
  for (const char* name : {"a", "b"})
    client->get(server.url("/ok"), [&, name](const HttpResponse&) {
      trace.push_back(name);
      // This destroys the client while it is delivering a completion, so the delivery must not
      // touch the client or its remaining requests afterwards.
      client.reset();
    });
  ASSERT_TRUE(stepUntil([&] { return !client; }));
  steps(5);
  EXPECT_EQ(trace.size(), 1u);  // the other callback never ran: its owner is gone
  EXPECT_EQ(engine.service<eng::HttpClient>(), nullptr);
}

TEST_F(Net, CancelAndDestructionRunNoCallbacks) {
  server.route("/slow", HttpReply::json("{}").after(300ms));
  int calls = 0;
  const auto id = client->get(server.url("/slow"), [&](const HttpResponse&) { ++calls; });
  client->get(server.url("/slow"), [&](const HttpResponse&) { ++calls; });
  EXPECT_EQ(client->pendingCount(), 2u);
  client->cancel(id);
  EXPECT_EQ(client->pendingCount(), 1u);
  ASSERT_TRUE(stepUntil([&] { return calls == 1; }));
  EXPECT_EQ(client->pendingCount(), 0u);

  // Counted from here because the cancelled request may or may not have reached the server.
  const auto before = server.requestCount();
  client->get(server.url("/slow"), [&](const HttpResponse&) { ++calls; });
  ASSERT_TRUE(stepUntil([&] { return server.requestCount() > before; }));  // in flight at the server
  client.reset();
  steps(5);
  // Longer than the 300 ms delay, so the reply falls due after the client is gone, and the steps
  // that follow would show a stray callback.
  std::this_thread::sleep_for(400ms);
  steps(5);
  EXPECT_EQ(calls, 1);
}

// A reply is outside input: a body over the bound fails the request instead of growing without
// end, and one within it arrives whole.
TEST_F(Net, ARepliesSizeIsBounded) {
  EXPECT_EQ(client->maxReplyBytes(), eng::HttpClient::kDefaultMaxReplyBytes);
  client->setMaxReplyBytes(1u << 20);
  // One byte over the bound of 1048576, while "/fits" is exactly at it: the limit itself is still
  // allowed.
  server.route("/big", HttpReply::text(std::string((1u << 20) + 1, 'x')));
  server.route("/fits", HttpReply::text(std::string(1u << 20, 'y')));
  auto big = fetch(getOf("/big"));
  ASSERT_EQ(big.size(), 1u);
  EXPECT_FALSE(big[0].ok());
  EXPECT_EQ(big[0].error, "reply larger than 1048576 bytes");
  EXPECT_TRUE(big[0].body.empty());
  auto fits = fetch(getOf("/fits"));
  ASSERT_EQ(fits.size(), 1u);
  EXPECT_TRUE(fits[0].ok()) << fits[0].error;
  EXPECT_EQ(fits[0].body.size(), 1u << 20);
}

TEST(ConnectionType, DesktopAnswerAndOverride) {
  const auto system = eng::connectionType();
  EXPECT_NE(system, eng::ConnectionType::Mobile);  // a desktop is never mobile
  eng::setConnectionTypeOverride(eng::ConnectionType::Mobile);
  EXPECT_EQ(eng::connectionType(), eng::ConnectionType::Mobile);
  eng::setConnectionTypeOverride(eng::ConnectionType::None);
  EXPECT_EQ(eng::connectionType(), eng::ConnectionType::None);
  // Clearing the override brings back the system's answer; left set, it would carry over into
  // later tests in the same process.
  eng::setConnectionTypeOverride(std::nullopt);
  EXPECT_EQ(eng::connectionType(), system);
  EXPECT_EQ(eng::connectionTypeName(eng::ConnectionType::Wifi), "wifi");
}

}  // namespace
