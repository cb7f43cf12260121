/*
 * Fetches and posts a list of names and scores over HTTP, and tells whether a score beats an entry
 * in it. Requests go through track and untrackThen, which keep the ids of unanswered ones in
 * pending_ so that the destructor can cancel them. isHiscore builds on fetchScores and
 * deserializeScoreList: it returns its result object at once, and the reply fills it in later.
 */
#include "code/services/cloud.hpp"

#include <cstdlib>

#include "code/services/table_text.hpp"
#include "engine/number_text.hpp"

namespace game {
namespace {

// A score text as a number (the whole text, decimal), or nullopt.
std::optional<double> scoreNumber(const std::string& s) {
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The number must use up the whole text: "120" gives 120, while "120x" stops at the x and gives
  // nothing.
  if (end != s.c_str() + s.size()) return std::nullopt;
  return v;
}

std::optional<std::string> textOf(const lua::Value& v) {
  if (v.isString()) return v.asString();
  if (v.isNumber()) return eng::numberText(v.asNumber());
  return std::nullopt;
}

}  // namespace

Cloud::Cloud(eng::HttpClient* http, std::string address) : http_(http), address_(std::move(address)) {}

Cloud::~Cloud() {
  if (http_)
    for (auto id : pending_) http_->cancel(id);
}

eng::HttpClient::RequestId Cloud::track(eng::HttpClient::RequestId id) {
  pending_.insert(id);
  return id;
}

Cloud::ReplyCallback Cloud::untrackThen(std::shared_ptr<eng::HttpClient::RequestId> id, ReplyCallback then) {
  return [this, id, then = std::move(then)](const eng::HttpResponse& r) {
    pending_.erase(*id);
    if (then) then(r);
  };
}

void Cloud::fetchScores(ReplyCallback callback) {
  if (!http_) return;
  // The callback is built before get returns the request's id, so both share this cell, which is
  // filled in afterwards and read when the reply comes.
  auto id = std::make_shared<eng::HttpClient::RequestId>(0);
  *id = track(http_->get(address_, untrackThen(id, std::move(callback))));
}

std::string Cloud::scoreEntryText(const std::string& name, double score) {
  return "{{[" + table_text::quote("name") + "]=" + table_text::quote(name) + ",[" + table_text::quote("score") +
         "]=" + table_text::quote(eng::numberText(score)) + ",},}";
}

void Cloud::sendScore(double score, const std::string& name, ReplyCallback callback) {
  if (!http_) return;
  eng::HttpRequest request;
  request.method = eng::HttpMethod::Post;
  request.url = address_;
  request.body = scoreEntryText(name, score);
  auto id = std::make_shared<eng::HttpClient::RequestId>(0);
  *id = track(http_->send(std::move(request), untrackThen(id, std::move(callback))));
}

std::optional<std::vector<LegacyScore>> Cloud::deserializeScoreList(const eng::HttpResponse& reply) {
  if (reply.body.empty()) return std::nullopt;
  std::optional<lua::Value> root = table_text::parse(reply.body);
  if (!root) return std::nullopt;
  std::vector<LegacyScore> out;
  for (const lua::Value& entry : root->asTable().array) {
    // An entry that is no table, or lacks a usable name or score, is left out without failing the
    // rest of the list.
    if (!entry.isTable()) continue;
    std::optional<std::string> name = textOf(entry.field("name"));
    std::optional<std::string> score = textOf(entry.field("score"));
    if (name && score) out.push_back({*name, *score});
  }
  return out;
}

std::shared_ptr<const HiscoreCheck> Cloud::isHiscore(double score) {
  // The callback holds its own reference, so the caller may drop the result early. Without an HTTP
  // client the fields stay unset, done included.
  auto check = std::make_shared<HiscoreCheck>();
  if (!http_) return check;
  fetchScores([check, score](const eng::HttpResponse& r) {
    std::optional<std::vector<LegacyScore>> list = deserializeScoreList(r);
    if (!list) {
      check->error = true;
    } else {
      bool beats = false;
      for (const LegacyScore& e : *list) {
        const std::optional<double> v = scoreNumber(e.score);
        // One lower entry is enough: 500 against "300" and "700" gives true. Equal and unreadable
        // scores do not count, and an empty list gives false.
        beats = beats || (v && score > *v);
      }
      check->hiscore = beats;
      check->error = false;
    }
    check->done = true;
  });
  return check;
}

}  // namespace game
