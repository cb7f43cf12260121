// The legacy high-score client and its table-text codec.
#include "code/services/cloud.hpp"
#include "code/services/table_text.hpp"
#include "services_fixture.hpp"

namespace {

using testsupport::HttpReply;
namespace tt = game::table_text;

// A score list in the service's form: the root block, then one block per entry.
std::string listText(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string root = "{\n";
  std::string rest;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    root += "[" + std::to_string(i + 1) + "]={" + std::to_string(i + 2) + "},\n";
    rest +=
        "{\n[\"name\"]=" + tt::quote(entries[i].first) + ",\n[\"score\"]=" + tt::quote(entries[i].second) + ",\n},\n";
  }
  return "{\n" + root + "},\n" + rest + "}";
}

TEST(TableText, NamesWithQuotesBackslashesAndLineBreaksRoundTrip) {
  const std::vector<std::string> names = {
      "plain", "say \"hi\"", "back\\slash", "two\nlines\r", std::string("nul\0byte", 8), "\\\"", "", "{1}", "]=,"};
  for (const std::string& name : names) {
    const std::string body = game::Cloud::scoreEntryText(name, 1234);
    std::optional<lua::Value> root = tt::parse(body);
    ASSERT_TRUE(root) << body;
    EXPECT_EQ(root->field("name").asString(), name);
    EXPECT_EQ(root->field("score").asString(), "1234");
  }
  EXPECT_EQ(game::Cloud::scoreEntryText("a\"b", 500), R"({{["name"]="a\"b",["score"]="500",},})");
}

TEST(TableText, AListReadsAsEntriesInOrder) {
  eng::HttpResponse r;
  r.body = listText({{"wolf", "900"}, {"pig \"3\"", "500"}});
  auto list = game::Cloud::deserializeScoreList(r);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].name, "wolf");
  EXPECT_EQ((*list)[1].name, "pig \"3\"");
  EXPECT_EQ((*list)[1].score, "500");
  // A block referenced twice is fine (no cycle); numbers and spacing are read too.
  auto shared = tt::parse(" { { [1] = {2} , [2]={2}, [\"n\"]=-1.5e2, } , { [ \"x\" ] = 3 , } , } ");
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->at(2).field("x").asNumber(), 3);
  EXPECT_EQ(shared->field("n").asNumber(), -150);
}

TEST(TableText, AnythingButTableTextIsRefused) {
  const std::vector<std::string> bad = {
      "",
      "return {}",
      "os.execute('rm -rf /')",
      "{{[1]={1},},}",             // a block that holds itself
      "{{[1]={2},},{[1]={1},},}",  // a cycle of two
      "{{[1]={3},},{},}",          // a block that is not there
      "{{[1]={0},},}",             // blocks count from 1
      "{{[{1}]=1,},}",             // a reference as a key
      "{{[\"a\"]=\"\\n\",},}",     // an escape of another form
      "{{[\"a\"]=\"open,},}",      // no closing quote
      "{{[\"a\"]=1},}",            // a pair without its comma
      "{{[\"a\"]=1,}}",            // a block without its comma
      "{{[\"a\"]=1,},}trailing",
      "{{[\"a\"]=nil,},}",
      "{{[\"a\"]=inf,},}",
      "{{[\"a\"]=1e999,},}",
      "{{[\"a\"]=f(),},}",
      "{}",  // no block at all
      "\x1bLua",
  };
  for (const std::string& t : bad) EXPECT_FALSE(tt::parse(t)) << t;
  eng::HttpResponse r;
  r.body = "print('hi')";
  EXPECT_FALSE(game::Cloud::deserializeScoreList(r));
  r.body = "";
  EXPECT_FALSE(game::Cloud::deserializeScoreList(r));
}

struct LegacyCloud : servicestest::ServicesTest {
  std::string address() { return server.url("/user_id_1_TOKEN123"); }
};

TEST_F(LegacyCloud, SendScorePostsTheEntryAndTheServiceReadsTheNameBack) {
  std::string echoed;
  server.route("/user_id_1_TOKEN123", [&](const testsupport::HttpRequestRecord& req) {
    // The service reads the entry and answers with a list holding it.
    auto entry = tt::parse(req.body);
    std::string name = entry ? entry->field("name").asString() : "?";
    return HttpReply::text(listText({{name, "42"}}));
  });
  game::Cloud cloud(http.get(), address());
  std::optional<std::vector<game::LegacyScore>> list;
  cloud.sendScore(42, "Wolf \"the\" \\Bad\\",
                  [&](const eng::HttpResponse& r) { list = game::Cloud::deserializeScoreList(r); });
  ASSERT_TRUE(stepUntil([&] { return list.has_value(); }));
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].name, "Wolf \"the\" \\Bad\\");
  auto reqs = server.requests();
  ASSERT_EQ(reqs.size(), 1u);
  EXPECT_EQ(reqs[0].method, "POST");
  EXPECT_EQ(reqs[0].target, "/user_id_1_TOKEN123");
  EXPECT_EQ(reqs[0].body, R"({{["name"]="Wolf \"the\" \\Bad\\",["score"]="42",},})");
}

TEST_F(LegacyCloud, IsHiscoreComparesAsNumbersAndReportsUnreadableReplies) {
  struct Case {
    std::string body;
    double score;
    bool error, hiscore;
  };
  const std::vector<Case> cases = {
      {listText({{"a", "900"}, {"b", "500"}}), 501, false, true},
      {listText({{"a", "900"}, {"b", "500"}}), 500, false, false},
      {listText({{"a", "1000"}, {"b", "lots"}}), 999, false, false},  // "lots" is passed over
      {listText({}), 10, false, false},
      {"{{},}", 10, false, false},
      {"not a table", 10, true, false},
      {"", 10, true, false},
  };
  game::Cloud cloud(http.get(), address());
  for (const Case& k : cases) {
    server.route("/user_id_1_TOKEN123", HttpReply::text(k.body));
    auto check = cloud.isHiscore(k.score);
    EXPECT_FALSE(check->done);
    ASSERT_TRUE(stepUntil([&] { return check->done.has_value(); })) << k.body;
    EXPECT_EQ(*check->error, k.error) << k.body;
    if (k.error) {
      EXPECT_FALSE(check->hiscore) << k.body;
    } else {
      EXPECT_EQ(*check->hiscore, k.hiscore) << k.body;
    }
  }
  server.stop();
  auto check = cloud.isHiscore(1);
  ASSERT_TRUE(stepUntil([&] { return check->done.has_value(); }));
  EXPECT_TRUE(*check->error);
}

TEST_F(LegacyCloud, AScoreListInAReplyThatIsNot2xxIsNoAnswer) {
  game::Cloud cloud(http.get(), address());
  for (int status : {500, 302, 404}) {
    server.route("/user_id_1_TOKEN123", HttpReply::text(listText({{"x", "1"}}), status));
    auto check = cloud.isHiscore(5);
    ASSERT_TRUE(stepUntil([&] { return check->done.has_value(); })) << status;
    EXPECT_TRUE(*check->error) << status;
  }
}

TEST_F(LegacyCloud, FetchScoresGetsTheAddress) {
  server.route("/user_id_1_TOKEN123", HttpReply::text(listText({{"x", "1"}})));
  game::Cloud cloud(http.get(), address());
  std::optional<std::string> body;
  cloud.fetchScores([&](const eng::HttpResponse& r) { body = r.body; });
  ASSERT_TRUE(stepUntil([&] { return body.has_value(); }));
  EXPECT_EQ(server.requests()[0].method, "GET");
  EXPECT_EQ(game::Cloud::deserializeScoreList(eng::HttpResponse{200, *body, "", false, "", ""})->at(0).name, "x");
}

}  // namespace

namespace {

// A chain of blocks each referencing the next: deeper than any score list, and deep enough to
// overflow the stack when the result is freed, so it is refused; a shallow one still reads.
TEST(TableText, DeeplyNestedTablesAreRefused) {
  auto chain = [](std::size_t n) {
    std::string t = "{";
    for (std::size_t i = 1; i < n; ++i) t += "{[1]={" + std::to_string(i + 1) + "},},\n";
    return t + "{},}";
  };
  EXPECT_TRUE(tt::parse(chain(32)));
  EXPECT_FALSE(tt::parse(chain(33)));
  const std::string huge = chain(100000);
  EXPECT_GT(huge.size(), 1'500'000u);
  EXPECT_FALSE(tt::parse(huge));
}

}  // namespace
