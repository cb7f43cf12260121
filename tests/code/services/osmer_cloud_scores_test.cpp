// The cloud services client against the loopback server: form posts, replies, and the coin-gift
// poll with its crediting, message, analytics event and redemption.
#include "code/services/osmer_cloud_scores.hpp"

#include <set>

#include "code/services/apsalar.hpp"
#include "code/services/services_texts.hpp"
#include "engine/log.hpp"
#include "engine/platform/fake/device_info.hpp"
#include "services_fixture.hpp"

namespace {

using servicestest::decoded;
using servicestest::fieldsOf;
using testsupport::HttpReply;
namespace text = game::services::texts;

// Travels as the clientkey field of the posted forms. TheClientKeyNeverReachesTheLog searches each
// captured log line for exactly this text, so it has to stay a string that could not turn up in a
// log line by chance.
constexpr const char* kClientKey = "CLIENTKEYSENTINEL0123456789abcde";

// Game state held in plain fields: the client reads and writes it through the CloudGameState
// overrides, while the tests set the fields and check them directly. Nothing is persisted, so
// "saving" is only a counter and a chosen answer.
struct MemoryState : game::CloudGameState {
  std::optional<std::string> cloudId, playerId, playerName;
  bool reg = false;
  double coinCount = 0;
  std::set<std::string> credited;  // text ids as they are, number ids as "#" and the number
  // Counts attempts, not successes: saveGame raises it before it answers, so a test with saveWorks
  // off can still wait for saves to reach 1.
  int saves = 0;
  // Decides only what saveGame returns. A false answer leaves coinCount and credited as the client
  // set them, so if both are back at their old values afterwards, the client itself undid the
  // credit.
  bool saveWorks = true;

  // Keeps the two kinds of id apart in one set of strings: the number 7 becomes "#7" and the text
  // "7" stays "7". Without the prefix, crediting one would make giftCredited answer true for the
  // other.
  static std::string keyOf(const game::GiftId& id) {
    return id.kind == game::GiftId::Kind::Text ? id.text : "#" + id.text;
  }

  std::optional<std::string> osmerCloudId() const override { return cloudId; }
  std::optional<std::string> currentPlayerUniqueId() const override { return playerId; }
  void setCurrentPlayerUniqueId(const std::string& id) override { playerId = id; }
  std::optional<std::string> currentPlayerName() const override { return playerName; }
  bool registered() const override { return reg; }
  void setRegistered() override { reg = true; }
  double coins() const override { return coinCount; }
  void setCoins(double c) override { coinCount = c; }
  bool giftCredited(const game::GiftId& id) const override { return credited.count(keyOf(id)) > 0; }
  void rememberCreditedGift(const game::GiftId& id) override { credited.insert(keyOf(id)); }
  void forgetCreditedGift(const game::GiftId& id) override { credited.erase(keyOf(id)); }
  bool saveGame() override {
    ++saves;
    return saveWorks;
  }
};

// Base fixture for the cloud client. Tests build their CloudScores as a local from env(), so it is
// destroyed before the state, messages and analytics that its environment points into. Here
// analytics stays null; the Gifts fixture fills it.
struct Cloud : servicestest::ServicesTest {
  MemoryState state;
  std::vector<std::string> messages;
  eng::FakeDeviceInfo device;
  std::unique_ptr<game::Apsalar> analytics;

  // Passes the state by pointer, so a test may change it after the client is built and later calls
  // see the change. The analytics pointer is taken at this moment, so that object must exist
  // before env() is called.
  game::CloudEnvironment env(bool onDevice = false) {
    game::CloudEnvironment e;
    e.engine = &engine;
    e.http = http.get();
    e.state = &state;
    e.baseUrl = server.baseUrl();
    e.clientKey = kClientKey;
    e.onDevice = onDevice;
    e.analytics = analytics.get();
    e.showMessage = [this](const std::string& m) { messages.push_back(m); };
    return e;
  }
  // The form of the only request to a path.
  std::map<std::string, std::string> formTo(const std::string& path) {
    // Expects exactly one hit on the path, so a test that repeats an operation has to call
    // clearRequests() in between. Values come back still form-encoded: "Big Bad & Co" reads as
    // "Big+Bad+%26+Co".
    std::vector<testsupport::HttpRequestRecord> hits;
    for (const auto& r : server.requests())
      if (r.path() == path) hits.push_back(r);
    EXPECT_EQ(hits.size(), 1u) << path;
    // A failed EXPECT does not leave the function, and ASSERT cannot be used where a value is
    // returned, so this guard is what prevents hits[0] from reading an empty vector.
    if (hits.empty()) return {};
    EXPECT_EQ(hits[0].method, "POST");
    EXPECT_EQ(hits[0].header("Content-Type").value_or(""), "application/x-www-form-urlencoded");
    return fieldsOf(hits[0].body);
  }
  std::vector<testsupport::HttpRequestRecord> requestsTo(const std::string& path) {
    std::vector<testsupport::HttpRequestRecord> out;
    for (const auto& r : server.requests())
      if (r.path() == path) out.push_back(r);
    return out;
  }
  // Counts only the steps made through frames(), which framesUntilRequests also uses. A test that
  // works with exact frame numbers must advance the engine through these two alone, or its
  // arithmetic no longer matches the client's count.
  int stepsDone = 0;
  void frames(int n) {
    for (int i = 0; i < n; ++i, ++stepsDone) engine.step();
  }
  // Steps until the server has seen n requests and nothing is in flight, counting the steps.
  bool framesUntilRequests(std::size_t n) {
    // The limit is in real time because the replies arrive over a real connection, so the number
    // of frames spent here differs from run to run; callers read stepsDone instead of assuming it.
    // Waiting for pendingCount to reach zero as well matters, since a request is counted by the
    // server before its reply is back at the client.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.requestCount() < n || http->pendingCount() > 0) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
};

TEST_F(Cloud, EveryOperationPostsItsForm) {
  server.setFallback(HttpReply::json("{}"));
  state.playerId = "p-1";
  game::CloudScores c(env());
  int replies = 0;
  auto count = [&](const eng::HttpResponse&) { ++replies; };
  EXPECT_TRUE(c.addUser("Big Bad & Co"));
  EXPECT_TRUE(c.getScores(10, 9, count));
  EXPECT_TRUE(c.reportAchievementProgress("mansionComplete", 50, count));
  ASSERT_TRUE(settle());
  // Three requests were made but only two took the callback: addUser has none and reports its
  // result through the player id in the state.
  EXPECT_EQ(replies, 2);

  auto add = formTo("/corvane/pelloquinusers");
  EXPECT_EQ(add, (std::map<std::string, std::string>{
                     {"action", "adduser"}, {"name", "Big+Bad+%26+Co"}, {"clientkey", kClientKey}}));
  auto top = formTo("/corvane/pelloquinleaderboard");
  // The two arguments of getScores reach the service as a single count: 10 and 9 are sent as 19.
  EXPECT_EQ(top, (std::map<std::string, std::string>{{"action", "getTopScores"},
                                                     {"userid", "p-1"},
                                                     {"board", "PelloquinOverall"},
                                                     {"count", "19"},
                                                     {"clientkey", kClientKey}}));
  auto ach = formTo("/corvane/pelloquinachievements");
  EXPECT_EQ(ach, (std::map<std::string, std::string>{{"action", "reportprogress"},
                                                     {"userid", "p-1"},
                                                     {"achievementid", "mansionComplete"},
                                                     {"completed", "50"},
                                                     {"clientkey", kClientKey}}));

  // The leaderboard and achievements paths have one hit each by now, and formTo accepts no second
  // one. The player id is set afresh too, because a reply without a userid makes addUser overwrite
  // it. That "p-2" appears in the next forms shows the id is read at each call and not kept from
  // construction.
  server.clearRequests();
  state.playerId = "p-2";
  EXPECT_TRUE(c.reportScore(12345));  // no nickname yet: no username
  EXPECT_TRUE(c.getAchievements(count));
  ASSERT_TRUE(settle());
  EXPECT_EQ(formTo("/corvane/pelloquinleaderboard"), (std::map<std::string, std::string>{{"action", "record"},
                                                                                         {"userid", "p-2"},
                                                                                         {"score", "12345"},
                                                                                         {"unique", "true"},
                                                                                         {"board", "PelloquinOverall"},
                                                                                         {"clientkey", kClientKey}}));
  EXPECT_EQ(formTo("/corvane/pelloquinachievements"),
            (std::map<std::string, std::string>{
                {"action", "getachievements"}, {"userid", "p-2"}, {"clientkey", kClientKey}}));

  server.clearRequests();
  state.playerName = "Wolfie";
  EXPECT_TRUE(c.reportScore(7));
  ASSERT_TRUE(settle());
  EXPECT_EQ(formTo("/corvane/pelloquinleaderboard")["username"], "Wolfie");
}

TEST_F(Cloud, AddUserStoresTheIdOrCloudUnavailable) {
  struct Case {
    HttpReply reply;
    std::string expected;
  };
  // Apart from the first, each case fails at a different point: text that is not JSON, an object
  // without a userid, JSON that is not an object, an error status, and a good reply that comes too
  // late.
  const std::vector<Case> cases = {
      {HttpReply::json(R"({"userid":"u-77"})"), "u-77"},
      {HttpReply::text("<html>busy</html>"), "CLOUD_UNAVAILABLE"},
      {HttpReply::json(R"({"error":"no"})"), "CLOUD_UNAVAILABLE"},
      {HttpReply::json("[]"), "CLOUD_UNAVAILABLE"},
      {HttpReply::withStatus(500), "CLOUD_UNAVAILABLE"},
      {HttpReply::json(R"({"userid":"late"})").after(std::chrono::milliseconds(3000)), "CLOUD_UNAVAILABLE"},
  };
  // Makes the last case fail: its reply is held back for 3000 ms, past this limit. The other
  // replies have no delay and are not affected.
  http->setDefaultTimeout(1);
  game::CloudScores c(env());
  for (const Case& k : cases) {
    // The wait below ends as soon as an id is present, so a value left from the previous case
    // would end it before the new reply had been handled.
    state.playerId.reset();
    server.route("/corvane/pelloquinusers", k.reply);
    ASSERT_TRUE(c.addUser("n"));
    ASSERT_TRUE(stepUntil([&] { return state.playerId.has_value(); })) << k.reply.body;
    EXPECT_EQ(*state.playerId, k.expected) << k.reply.body;
  }
  // With the server gone the request gets no HTTP reply at all, which has to end in the same
  // stored marker as a bad reply.
  server.stop();
  state.playerId.reset();
  ASSERT_TRUE(c.addUser("n"));
  ASSERT_TRUE(stepUntil([&] { return state.playerId.has_value(); }));
  EXPECT_EQ(*state.playerId, "CLOUD_UNAVAILABLE");
}

TEST_F(Cloud, OnADeviceWithoutConnectionNothingIsSentAndDesktopsAlwaysPost) {
  eng::setConnectionTypeOverride(eng::ConnectionType::None);
  {
    game::CloudScores phone(env(true));
    EXPECT_FALSE(phone.addUser("n"));
    EXPECT_FALSE(phone.getScores(0, 0, {}));
    EXPECT_FALSE(phone.reportScore(1));
    EXPECT_FALSE(phone.reportAchievementProgress("a", 1, {}));
    EXPECT_FALSE(phone.getAchievements({}));
    // Gives a request that was wrongly queued the time to arrive; without it the count of zero
    // could pass merely because it was checked too early.
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
  }
  // The override still says there is no connection. Only onDevice differs from the phone above, so
  // the post going out shows that the connection is not consulted off a device.
  game::CloudScores desktop(env(false));
  EXPECT_TRUE(desktop.reportScore(1));
  ASSERT_TRUE(settle());
  EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(Cloud, ThePollAsksFirstAfter240FramesThenEvery7200ByTheDevicesOwnId) {
  server.route("/corvane/tallyfen/gifts", HttpReply::json("[]"));
  server.route("/corvane/tallyfen/user/a%2Fb%3Fc", HttpReply::json(R"({"email":"x@example.invalid"})"));
  // The slash and question mark would change the meaning of a path, so the user request must carry
  // them as %2F and %3F, while the query of the gifts request has them as they are.
  state.cloudId = "a/b?c";
  game::CloudScores c(env());
  frames(240);
  EXPECT_EQ(server.requestCount(), 0u);
  frames(1);  // frame 241: the first poll
  ASSERT_TRUE(framesUntilRequests(2));
  auto gifts = requestsTo("/corvane/tallyfen/gifts");
  ASSERT_EQ(gifts.size(), 1u);
  EXPECT_EQ(gifts[0].method, "GET");
  EXPECT_EQ(fieldsOf(gifts[0].query()), (std::map<std::string, std::string>{{"status", "NEW"}, {"id", "a/b?c"}}));
  EXPECT_EQ(requestsTo("/corvane/tallyfen/user/a%2Fb%3Fc").size(), 1u);  // the id escaped in the path
  // The e-mail in the user reply is what marks the player as registered, and that flag keeps the
  // later polls from asking for the user again.
  EXPECT_TRUE(state.reg);

  // Registered: the next poll, at frame 241 + 7200, asks for gifts only.
  server.clearRequests();
  // The second poll falls on frame 241 + 7200 = 7441, so the test stops at 7440 to see that
  // nothing is sent yet. The wait above used an unknown number of frames: had it ended at 253,
  // 7187 would remain. This check keeps the difference positive.
  ASSERT_LT(stepsDone, 7440);
  frames(7440 - stepsDone);
  // A request sent too early needs a moment to reach the server. The two checks below then cover
  // both one that arrived and one still under way.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(server.requestCount(), 0u);
  EXPECT_EQ(http->pendingCount(), 0u);
  frames(1);
  ASSERT_TRUE(framesUntilRequests(2));
  EXPECT_EQ(requestsTo("/corvane/tallyfen/gifts").size(), 1u);
  EXPECT_EQ(requestsTo("/corvane/tallyfen/gifts/redeem").size(), 1u);  // the empty list is redeemed too
  EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(Cloud, WithoutACloudIdThePollAsksForNothing) {
  game::CloudScores c(env());
  // Enough frames for the first poll at 241 and the second at 7441, so neither of them may send
  // anything while the state has no cloud id.
  frames(241 + 7200);
  settle();
  EXPECT_EQ(server.requestCount(), 0u);
}

// Starts from 10 coins, so a gift of 100 must end at 110, and from a registered player, so polls
// ask for gifts without the user request. Analytics is created in the constructor because env()
// copies its pointer later, in the test body.
struct Gifts : Cloud {
  Gifts() {
    server.route("/api/v1/start", HttpReply::json(R"({"status":"ok"})"));
    server.route("/api/v1/event", HttpReply::json(R"({"status":"ok"})"));
    game::ApsalarEnvironment ae;
    ae.http = http.get();
    ae.device = &device;
    ae.baseUrl = server.url("/api/v1/");
    analytics = std::make_unique<game::Apsalar>(true, ae, game::ApsalarKeys{"abcd", "S3cr3tZQ"});
    analytics->startSession();
    state.cloudId = "dev-1";
    state.reg = true;
    state.coinCount = 10;
    server.route("/corvane/tallyfen/gifts/redeem", HttpReply::json("{}"));
  }
  // Runs one poll and waits for its redemption.
  void poll(game::CloudScores&, const std::string& giftsJson) {
    // Usable only where a redemption is expected, since it waits for one and fails otherwise;
    // tests of unreadable lists or failed saves step the frames themselves. The count is taken
    // before stepping because the redemption may arrive during the frames. Polls are 7200 frames
    // apart and the first comes at 241, so 7201 frames contain at least one.
    server.route("/corvane/tallyfen/gifts", HttpReply::json(giftsJson));
    const std::size_t before = requestsTo("/corvane/tallyfen/gifts/redeem").size();
    frames(7201);
    ASSERT_TRUE(stepUntil([&] { return requestsTo("/corvane/tallyfen/gifts/redeem").size() > before; }));
    settle();
  }
  std::string lastRedeemBody() {
    auto r = requestsTo("/corvane/tallyfen/gifts/redeem");
    if (r.empty()) return "";
    EXPECT_EQ(r.back().method, "POST");
    EXPECT_EQ(r.back().header("Content-Type").value_or(""), "application/json");
    return r.back().body;
  }
  // The analytics events (name, data) made so far, from the database.
  std::vector<std::pair<std::string, std::string>> events() {
    std::vector<std::pair<std::string, std::string>> out;
    // Events wait in the analytics queue until it is sent, so reading the server's requests
    // without this could miss the newest. The result covers all events the server has recorded so
    // far, which is why tests look at its end.
    analytics->client()->getQueue().send();  // nothing in flight: the rows go to the server
    settle();
    for (const auto& r : requestsTo("/api/v1/event")) {
      auto f = fieldsOf(r.query());
      out.emplace_back(decoded(f["n"]), decoded(f["e"]));
    }
    return out;
  }
};

TEST_F(Gifts, OneGiftIsCreditedSavedAnnouncedLoggedAndRedeemed) {
  game::CloudScores c(env());
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"}])");
  EXPECT_EQ(state.coinCount, 110);
  EXPECT_EQ(state.saves, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"You received 100 coins from Corvane Games!"}));
  EXPECT_EQ(lastRedeemBody(), R"([{"id":"g1"}])");
  auto ev = events();
  ASSERT_FALSE(ev.empty());
  EXPECT_EQ(ev.back(), (std::pair<std::string, std::string>{"CORVANEcoinsAwarded", R"({"coins":100})"}));
}

TEST_F(Gifts, SeveralGiftsAreSummedWithOneEventEachInOrder) {
  game::CloudScores c(env());
  // Two sources in one reply give 50 + 25 = 75 coins, one save and one message, but the analytics
  // events stay separate, each with its own source and amount.
  poll(c, R"([{"qty":50,"source":"TAPJOY","_id":"t1"},{"qty":25,"source":"ADCOLONY","_id":"a1"}])");
  EXPECT_EQ(state.coinCount, 85);
  EXPECT_EQ(state.saves, 1);
  EXPECT_EQ(messages, (std::vector<std::string>{"You received 75 coins from completing offers!"}));
  EXPECT_EQ(lastRedeemBody(), R"([{"id":"t1"},{"id":"a1"}])");
  auto ev = events();
  ASSERT_GE(ev.size(), 2u);
  EXPECT_EQ(ev[ev.size() - 2].first, "TAPJOYcoinsAwarded");
  EXPECT_EQ(ev[ev.size() - 1].first, "ADCOLONYcoinsAwarded");
  EXPECT_EQ(ev[ev.size() - 1].second, R"({"coins":25})");
}

TEST_F(Gifts, AnEmptyListPostsAnEmptyRedemptionAndAnUnreadableReplyNothing) {
  game::CloudScores c(env());
  poll(c, "[]");
  EXPECT_EQ(lastRedeemBody(), "[]");
  EXPECT_EQ(state.coinCount, 10);
  EXPECT_EQ(state.saves, 0);
  EXPECT_TRUE(messages.empty());

  // poll() would fail here, as no redemption may follow. The total of 1 checked below is the one
  // from the empty list: "nothing to redeem" is answered, "could not be read" is not.
  server.route("/corvane/tallyfen/gifts", HttpReply::text("oops"));
  frames(7201);
  settle();
  frames(5);
  settle();
  EXPECT_EQ(requestsTo("/corvane/tallyfen/gifts/redeem").size(), 1u);
  EXPECT_EQ(state.coinCount, 10);
}

TEST_F(Gifts, AGiftListedAgainAfterAFailedRedemptionIsNotCreditedTwice) {
  // The credit stands although this fails, since the coins are already saved. From then on the
  // remembered id is what stops a second credit.
  server.route("/corvane/tallyfen/gifts/redeem", HttpReply::withStatus(500));
  game::CloudScores c(env());
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"}])");
  EXPECT_EQ(state.coinCount, 110);
  // The service still lists it, with a new one.
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"},{"qty":5,"source":"TAPJOY","_id":"t9"}])");
  EXPECT_EQ(state.coinCount, 115);
  EXPECT_EQ(messages.back(), "You received 5 coins from completing an offer!");
  EXPECT_EQ(lastRedeemBody(), R"([{"id":"g1"},{"id":"t9"}])");  // asked again to redeem both
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"}])");
  EXPECT_EQ(state.coinCount, 115);
  // The third listing holds only the known g1, so it brings no message and no save: two messages
  // and two saves for three polls. It is still put forward for redemption, or poll() would not
  // return cleanly.
  EXPECT_EQ(messages.size(), 2u);
  EXPECT_EQ(state.saves, 2);
}

TEST_F(Gifts, GiftsWithoutAWholeQuantityOrAnIdAreNotCredited) {
  game::CloudScores c(env());
  // Refused are negative, zero and fractional amounts, a quantity given as text, an entry without
  // an id and one that is not an object. 1e300 is whole as a double but still refused for its
  // size. That leaves g3 once: 10 + 3 = 13. Refused entries are not redeemed either.
  poll(c, R"([{"qty":-5,"source":"TAPJOY","_id":"n1"},{"qty":2.5,"source":"TAPJOY","_id":"n2"},
              {"qty":"10","source":"TAPJOY","_id":"n3"},{"qty":10,"source":"TAPJOY"},
              {"qty":1e300,"source":"TAPJOY","_id":"n5"},"junk",{"qty":0,"source":"ODD","_id":"z0"},
              {"qty":-0.0,"source":"ODD","_id":"z1"},{"qty":0.5,"source":"ODD","_id":"z2"},
              {"qty":3,"source":"CORVANE","_id":"g3"},{"qty":3,"source":"CORVANE","_id":"g3"}])");
  // Only one of the two copies of g3 counts: a gift is a whole number of coins above 0.
  EXPECT_EQ(state.coinCount, 13);
  EXPECT_EQ(messages, (std::vector<std::string>{"You received 3 coins from Corvane Games!"}));
  EXPECT_EQ(state.credited, (std::set<std::string>{"g3"}));
  EXPECT_EQ(lastRedeemBody(), R"([{"id":"g3"}])");
}

TEST_F(Gifts, TheIdsSevenAndTextSevenAreTwoGifts) {
  game::CloudScores c(env());
  poll(c, R"([{"qty":2,"source":"CORVANE","_id":7},{"qty":3,"source":"CORVANE","_id":"7"}])");
  EXPECT_EQ(state.coinCount, 15);
  EXPECT_EQ(state.credited, (std::set<std::string>{"#7", "7"}));
  // Each id goes back in the JSON type it came in, 7 as a number and "7" as text, so that the
  // service can match both.
  EXPECT_EQ(lastRedeemBody(), R"([{"id":7},{"id":"7"}])");
  // Listed again, neither is credited twice.
  poll(c, R"([{"qty":2,"source":"CORVANE","_id":"7"},{"qty":3,"source":"CORVANE","_id":7}])");
  EXPECT_EQ(state.coinCount, 15);
}

// A gift is redeemed only once the save that credits it is written; a failed save takes the
// credit back, and the next listing credits it once.
TEST_F(Gifts, AGiftWhoseSaveFailsIsNeitherKeptNorRedeemedAndComesBackOnce) {
  game::CloudScores c(env());
  state.saveWorks = false;
  eng::LogCapture log;
  server.route("/corvane/tallyfen/gifts", HttpReply::json(R"([{"qty":100,"source":"CORVANE","_id":"g1"}])"));
  frames(241);
  // Waits for the save attempt because no redemption will come to wait for. The settle() after it
  // leaves time for a wrongly sent redemption to show up in the checks.
  ASSERT_TRUE(stepUntil([&] { return state.saves == 1; }));
  settle();
  EXPECT_EQ(state.coinCount, 10);
  EXPECT_TRUE(state.credited.empty());
  EXPECT_TRUE(messages.empty());
  EXPECT_TRUE(requestsTo("/corvane/tallyfen/gifts/redeem").empty());
  EXPECT_TRUE(log.contains(std::string(text::kGiftsNotSaved)));

  state.saveWorks = true;
  // Works only because the failed save also made the client forget g1; had the id stayed in the
  // credited set, the coins would be lost for good.
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"}])");
  EXPECT_EQ(state.coinCount, 110);
  EXPECT_EQ(lastRedeemBody(), R"([{"id":"g1"}])");
  poll(c, R"([{"qty":100,"source":"CORVANE","_id":"g1"}])");
  EXPECT_EQ(state.coinCount, 110);
}

TEST_F(Gifts, AGiftFromAnUnknownSourceStillReadsAsAMessage) {
  game::CloudScores c(env());
  poll(c, R"([{"qty":4,"_id":"q1"}])");
  EXPECT_EQ(messages, (std::vector<std::string>{"You received 4 coins from a gift!"}));
}

// Only a 2xx reply is an answer: a body that would be taken from a 200 is nothing in a 500, a
// 302 or a 404, for every service of the client.
TEST_F(Cloud, OnlyA2xxReplyIsReadAsAnAnswer) {
  server.route("/corvane/tallyfen/gifts/redeem", HttpReply::json("{}"));
  for (int status : {500, 302, 404}) {
    SCOPED_TRACE(status);
    server.clearRequests();
    // Assigned in place, so the address that env() hands out stays the same. The fresh state is
    // unregistered, which makes the poll ask for the user too, giving the four requests awaited
    // below: add user, scores, gifts and user.
    state = MemoryState{};
    state.cloudId = "dev-1";
    state.coinCount = 10;
    server.route("/corvane/tallyfen/gifts", HttpReply::json(R"([{"qty":100,"source":"CORVANE","_id":"g1"}])", status));
    server.route("/corvane/tallyfen/user/dev-1", HttpReply::json(R"({"email":"a@example.invalid"})", status));
    server.route("/corvane/pelloquinusers", HttpReply::json(R"({"userid":"u-1"})", status));
    server.route("/corvane/pelloquinleaderboard", HttpReply::json(R"([{"username":"a","rank":1,"score":5}])", status));
    // A new client for each status starts its frame count again, so 241 frames reach the first
    // poll every time.
    game::CloudScores c(env());
    std::optional<eng::HttpResponse> scores;
    c.addUser("n");
    c.getScores(0, 0, [&](const eng::HttpResponse& r) { scores = r; });
    frames(241);
    ASSERT_TRUE(framesUntilRequests(4));
    settle();
    EXPECT_EQ(state.coinCount, 10);  // the gift list is not credited
    EXPECT_TRUE(state.credited.empty());
    EXPECT_TRUE(requestsTo("/corvane/tallyfen/gifts/redeem").empty());  // nor redeemed
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state.reg);                         // the e-mail is not read
    EXPECT_EQ(state.playerId, "CLOUD_UNAVAILABLE");  // nor the player id
    ASSERT_TRUE(scores);
    EXPECT_FALSE(scores->ok());
    EXPECT_TRUE(scores->body.empty());  // the leaderboard's callers get no rows to show
  }
}

TEST_F(Cloud, TheClientKeyNeverReachesTheLog) {
  eng::LogCapture log;
  // No reply is JSON, so the client's handling of unreadable answers runs while the log is being
  // captured.
  server.setFallback(HttpReply::text("nope"));
  state.cloudId = "dev";
  {
    // Lives in an inner scope so that lines written during its destruction are captured before the
    // search.
    game::CloudScores c(env());
    c.addUser("n");
    c.reportScore(3);
    frames(241);
    settle();
  }
  for (const auto& line : log.lines()) EXPECT_EQ(line.find(kClientKey), std::string::npos) << line;
}

}  // namespace

namespace {

// A reply listing 100,000 gifts (2.4 MB) credits and redeems the first hundred; the rest stay on
// the service for the next poll.
TEST_F(Gifts, OneReplyCreditsAtMostAHundredGifts) {
  std::string list = "[";
  for (int i = 0; i < 100000; ++i)
    list += (i ? "," : "") + std::string(R"({"qty":1,"_id":"g-)") + std::to_string(i) + "\"}";
  list += "]";
  ASSERT_GT(list.size(), 2'000'000u);
  game::CloudScores c(env());
  eng::LogCapture log;
  poll(c, list);
  // The starting 10 plus one coin from each of g-0 to g-99. The redemption must hold the same
  // hundred: naming a gift that was not credited would remove it from the service unpaid.
  EXPECT_EQ(state.coinCount, 110);
  EXPECT_EQ(state.credited.size(), 100u);
  EXPECT_TRUE(state.credited.count("g-99"));
  EXPECT_FALSE(state.credited.count("g-100"));
  EXPECT_EQ(eng::Json::parse(lastRedeemBody()).size(), 100u);
  EXPECT_TRUE(log.contains(std::string(text::kGiftsLeftForLater)));
}

}  // namespace
