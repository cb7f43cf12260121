#include "code/services/osmer_cloud_scores.hpp"

#include <cmath>
#include <set>
#include <utility>

#include "code/services/apsalar.hpp"
#include "code/services/service_url.hpp"
#include "code/services/services_texts.hpp"
#include "code/services/settings.hpp"
#include "code/util/url.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"

namespace game {
namespace {

namespace text = services::texts;
using Fields = std::vector<std::pair<std::string, std::string>>;

constexpr int kFirstPollFrames = 240;
constexpr int kPollIntervalFrames = 7200;
constexpr std::size_t kMaxGiftsPerReply = 100;
constexpr double kLargestExactCoins = 9007199254740991.0;  // 2^53 - 1

// A gift the reply holds, checked: an id (a non-empty text or a whole number) and a whole qty
// above 0.
struct Gift {
  GiftId key;    // the id with its kind, for the credited set
  eng::Json id;  // the id as the service gave it, for the redemption
  double qty = 0;
  std::string source;
};

std::optional<Gift> readGift(const eng::Json& g) {
  if (!g.is_object()) return std::nullopt;
  Gift out;
  auto id = g.find("_id");
  if (id == g.end()) return std::nullopt;
  if (id->is_string() && !id->get<std::string>().empty()) {
    out.key = GiftId::ofText(id->get<std::string>());
  } else if (id->is_number_integer()) {
    const double n = id->get<double>();
    if (std::fabs(n) > kLargestExactGiftNumber) return std::nullopt;
    out.key = GiftId::ofNumber(id->is_number_unsigned() ? static_cast<long long>(id->get<std::uint64_t>())
                                                        : id->get<std::int64_t>());
  } else {
    return std::nullopt;
  }
  out.id = *id;
  auto qty = g.find("qty");
  if (qty == g.end() || !qty->is_number()) return std::nullopt;
  const double q = qty->get<double>();
  // -0, 0, fractions, negatives and what is not finite are no gift.
  if (!std::isfinite(q) || !(q >= 1) || q != std::floor(q) || q > kLargestExactCoins) return std::nullopt;
  out.qty = q;
  auto source = g.find("source");
  if (source != g.end() && source->is_string()) out.source = source->get<std::string>();
  return out;
}

}  // namespace

std::string giftSourceWording(const std::string& source) {
  if (source == "CORVANE") return "Corvane Games";
  if (source == "TAPJOY") return "completing an offer";
  if (source == "ADCOLONY") return "watching a video";
  // A source the game does not know yet: a neutral wording.
  return "a gift";
}

CloudScores::CloudScores(CloudEnvironment env) : env_(std::move(env)) {
  if (env_.engine) poll_ = env_.engine->scheduler().start(giftPollThread());
}

CloudScores::~CloudScores() {
  if (poll_) poll_->stop();
  if (env_.http)
    for (auto id : pending_) env_.http->cancel(id);
}

CloudEnvironment CloudScores::environmentFrom(const Settings& s) {
  CloudEnvironment env;
  env.baseUrl = s.value(setting::kCloudBaseUrl);
  env.clientKey = s.value(setting::kCloudClientKey);
  return env;
}

std::string CloudScores::userServiceUrl() const { return joinUrl(env_.baseUrl, text::kUserServicePath); }
std::string CloudScores::boardServiceUrl() const { return joinUrl(env_.baseUrl, text::kBoardServicePath); }
std::string CloudScores::achievementServiceUrl() const { return joinUrl(env_.baseUrl, text::kAchievementServicePath); }
std::string CloudScores::giftsServiceUrl() const { return joinUrl(env_.baseUrl, text::kGiftsServicePath); }
std::string CloudScores::giftsRedeemUrl() const { return giftsServiceUrl() + std::string(text::kGiftsRedeemSuffix); }
std::string CloudScores::coinUserRecordUrl(const std::string& id) const {
  return joinUrl(env_.baseUrl, text::kCoinUserRecordPath) + escapePathSegment(id);
}
std::string CloudScores::coinUsersUrl() const { return joinUrl(env_.baseUrl, text::kCoinUsersPath); }

bool CloudScores::canPost() const {
  if (!env_.onDevice) return true;
  const eng::ConnectionType t = env_.connection ? env_.connection() : eng::connectionType();
  return t != eng::ConnectionType::None;
}

eng::HttpClient::RequestId CloudScores::track(eng::HttpClient::RequestId id) {
  pending_.insert(id);
  return id;
}

void CloudScores::post(const std::string& address, Fields fields, ReplyCallback done) {
  if (!env_.http) return;
  fields.emplace_back("clientkey", env_.clientKey);
  auto id = std::make_shared<eng::HttpClient::RequestId>(0);
  *id = track(
      env_.http->postForm(address, url::encode(fields), [this, id, done = std::move(done)](const eng::HttpResponse& r) {
        pending_.erase(*id);
        if (done) done(r);
      }));
}

namespace {
void addUserId(Fields& f, const CloudGameState* state) {
  if (!state) return;
  if (auto id = state->currentPlayerUniqueId()) f.emplace_back("userid", *id);
}
}  // namespace

bool CloudScores::addUser(const std::string& name) {
  if (!canPost()) return false;
  post(userServiceUrl(), {{"action", "adduser"}, {"name", name}}, [this](const eng::HttpResponse& r) {
    if (!env_.state) return;
    std::string id(text::kCloudUnavailable);
    if (auto j = eng::parseJson(r.body); j && j->is_object()) {
      auto u = j->find("userid");
      if (u != j->end() && u->is_string() && !u->get<std::string>().empty())
        id = u->get<std::string>();
      else if (u != j->end() && u->is_number())
        id = eng::numberText(u->get<double>());
    }
    env_.state->setCurrentPlayerUniqueId(id);
  });
  return true;
}

bool CloudScores::getScores(double, double, ReplyCallback callback) {
  if (!canPost()) return false;
  Fields f{{"action", "getTopScores"}};
  addUserId(f, env_.state);
  f.emplace_back("board", std::string(text::kLeaderboardId));
  f.emplace_back("count", "19");
  post(boardServiceUrl(), std::move(f), std::move(callback));
  return true;
}

bool CloudScores::reportScore(double score) {
  if (!canPost()) return false;
  Fields f{{"action", "record"}};
  addUserId(f, env_.state);
  f.emplace_back("score", eng::numberText(score));
  f.emplace_back("unique", "true");
  if (env_.state)
    if (auto n = env_.state->currentPlayerName()) f.emplace_back("username", *n);
  f.emplace_back("board", std::string(text::kLeaderboardId));
  post(boardServiceUrl(), std::move(f), {});
  return true;
}

bool CloudScores::reportAchievementProgress(const std::string& achievementId, double percent, ReplyCallback callback) {
  if (!canPost()) return false;
  Fields f{{"action", "reportprogress"}};
  addUserId(f, env_.state);
  f.emplace_back("achievementid", achievementId);
  f.emplace_back("completed", eng::numberText(percent));
  post(achievementServiceUrl(), std::move(f), std::move(callback));
  return true;
}

bool CloudScores::getAchievements(ReplyCallback callback) {
  if (!canPost()) return false;
  Fields f{{"action", "getachievements"}};
  addUserId(f, env_.state);
  post(achievementServiceUrl(), std::move(f), std::move(callback));
  return true;
}

// --- coin gifts ---------------------------------------------------------------------------------

eng::Task<> CloudScores::giftPollThread() {
  int counter = kFirstPollFrames;
  for (;;) {
    if (counter <= 0) {
      pollGifts();
      counter = kPollIntervalFrames;
    }
    --counter;
    co_await eng::nextFrame();
  }
}

void CloudScores::pollGifts() {
  if (!env_.http || !env_.state) return;
  // Gifts are asked for only by the device's own coin-service id: without one the service would
  // have to answer with gifts of nobody in particular.
  const std::optional<std::string> cloudId = env_.state->osmerCloudId();
  if (!cloudId) return;
  const std::string query = url::encode({{"status", "NEW"}, {"id", *cloudId}});
  auto giftId = std::make_shared<eng::HttpClient::RequestId>(0);
  *giftId = track(env_.http->get(giftsServiceUrl() + "?" + query, [this, giftId](const eng::HttpResponse& r) {
    pending_.erase(*giftId);
    handleGiftReply(r);
  }));
  if (!env_.state->registered()) {
    auto userId = std::make_shared<eng::HttpClient::RequestId>(0);
    *userId = track(env_.http->get(coinUserRecordUrl(*cloudId), [this, userId](const eng::HttpResponse& r) {
      pending_.erase(*userId);
      auto j = eng::parseJson(r.body);
      if (j && j->is_object() && j->contains("email") && env_.state) env_.state->setRegistered();
    }));
  }
}

void CloudScores::handleGiftReply(const eng::HttpResponse& reply) {
  const std::optional<eng::Json> decoded = eng::parseJson(reply.body);
  if (!decoded) return;  // a failed poll: the gifts stay on the service for a later one

  std::vector<Gift> fresh;
  std::set<GiftId> seen;
  eng::Json redeem = eng::Json::array();
  if (decoded->is_array()) {
    std::size_t skipped = 0;
    for (const eng::Json& g : *decoded) {
      // One reply credits and redeems at most kMaxGiftsPerReply gifts; the rest stay on the
      // service for the next poll.
      if (seen.size() >= kMaxGiftsPerReply) {
        eng::logLine(std::string(text::kGiftsLeftForLater));
        break;
      }
      std::optional<Gift> gift = readGift(g);
      if (!gift) {
        ++skipped;
        continue;
      }
      if (!seen.insert(gift->key).second) continue;  // listed twice in this reply
      redeem.push_back(eng::Json{{"id", gift->id}});
      // Credited before (its redemption did not reach the service): redeem it again, no coins.
      if (env_.state && env_.state->giftCredited(gift->key)) continue;
      fresh.push_back(std::move(*gift));
    }
    if (skipped) eng::logLine("cloudscores: " + std::to_string(skipped) + std::string(text::kGiftsSkippedTail));
  }

  std::optional<std::string> message;
  if (!fresh.empty() && env_.state) {
    // Credited in memory, then saved; only a written save lets the gifts be redeemed. When the
    // save fails the credit is taken back and nothing is redeemed, so the service lists the gifts
    // again and the next poll credits them once.
    const double before = env_.state->coins();
    double sum = 0;
    for (const Gift& g : fresh) {
      sum += g.qty;
      env_.state->rememberCreditedGift(g.key);
    }
    env_.state->setCoins(before + sum);
    if (!env_.state->saveGame()) {
      env_.state->setCoins(before);
      for (const Gift& g : fresh) env_.state->forgetCreditedGift(g.key);
      eng::logLine(std::string(text::kGiftsNotSaved));
      return;
    }
    for (const Gift& g : fresh)
      // An event needs an analytics session; the coins do not wait for one.
      if (env_.analytics && env_.analytics->sessionStarted())
        env_.analytics->logEvent(g.source + std::string(text::kGiftEventSuffix),
                                 eng::Json{{"coins", static_cast<std::int64_t>(g.qty)}});
    if (fresh.size() == 1)
      message =
          "You received " + eng::numberText(fresh[0].qty) + " coins from " + giftSourceWording(fresh[0].source) + "!";
    else
      message = "You received " + eng::numberText(sum) + std::string(text::kGiftManyTail);
  }

  if (env_.http) {
    auto id = std::make_shared<eng::HttpClient::RequestId>(0);
    *id = track(env_.http->postJson(giftsRedeemUrl(), eng::toJson(redeem),
                                    [this, id](const eng::HttpResponse&) { pending_.erase(*id); }));
  }
  if (message && env_.showMessage) env_.showMessage(*message);
}

}  // namespace game
