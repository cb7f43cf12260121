#pragma once
// cloud: the client of the legacy high-score service, which keeps one list of names and scores
// and exchanges it as table text (table_text.hpp) at one address (OSMER_CLOUD_URL, a setting).
// Only the legacy high-score screen uses it.
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/net/http_client.hpp"

namespace game {

struct LegacyScore {
  std::string name;
  std::string score;  // decimal text
};

// What isHiscore fills in when its reply comes; every field is unset until then.
struct HiscoreCheck {
  std::optional<bool> done, error, hiscore;
};

class Cloud {
 public:
  using ReplyCallback = std::function<void(const eng::HttpResponse&)>;

  Cloud(eng::HttpClient* http, std::string address);
  ~Cloud();
  Cloud(const Cloud&) = delete;
  Cloud& operator=(const Cloud&) = delete;

  void fetchScores(ReplyCallback callback);
  // Posts the one-entry text scoreEntryText(name, score); the service answers with its list.
  void sendScore(double score, const std::string& name, ReplyCallback callback);
  std::shared_ptr<const HiscoreCheck> isHiscore(double score);

  // The list read from the reply's body; nullopt for an empty body or one that is not table text.
  static std::optional<std::vector<LegacyScore>> deserializeScoreList(const eng::HttpResponse& reply);
  // "{{[\"name\"]=<name>,[\"score\"]=<score>,},}" with both values quoted.
  static std::string scoreEntryText(const std::string& name, double score);

 private:
  eng::HttpClient::RequestId track(eng::HttpClient::RequestId id);
  ReplyCallback untrackThen(std::shared_ptr<eng::HttpClient::RequestId> id, ReplyCallback then);

  eng::HttpClient* http_;
  std::string address_;
  std::set<eng::HttpClient::RequestId> pending_;
};

}  // namespace game
