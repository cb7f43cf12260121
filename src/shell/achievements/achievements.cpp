#include "shell/achievements/achievements.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "code/services/services_texts.hpp"
#include "code/util/util.hpp"
#include "engine/io/json.hpp"
#include "engine/platform/game_center.hpp"
#include "shell/achievements/achievements_texts.hpp"
#include "shell/state_constants.hpp"

namespace game {
namespace {

namespace text = achievements::texts;

bool hasDifficulties(const NodeProgress& n) { return n.level && std::holds_alternative<LevelPaths>(*n.level); }

// Calls fn on every node of the three live worlds.
template <class F>
void forEachLiveNode(GameState& s, F&& fn) {
  for (auto name : WORLD_NAMES)
    if (WorldProgress* w = s.world(std::string(name)))
      for (NodeProgress& n : w->nodes) fn(n);
}

// Difficulty steps completed over steps possible, over the nodes that have a state: a node with
// three difficulties counts 3 steps and reaches state - 1 of them, any other node counts 1.
double worldProgress(const WorldProgress* w) {
  if (!w) return 0;
  double steps = 0, done = 0;
  for (const NodeProgress& n : w->nodes) {
    if (!n.state) continue;
    const bool completed = *n.state >= LEVEL_STATE_COMPLETED_EASY;
    if (hasDifficulties(n)) {
      steps += 3;
      if (completed) done += *n.state - 1;
    } else {
      steps += 1;
      if (completed) done += 1;
    }
  }
  // Multiplying first keeps whole percentages whole, so rounding up gives what was meant.
  return steps > 0 ? done * 100 / steps : 0;
}

// The N of "level2" ... "level14"; none for any other id.
std::optional<int> wolfLevelTarget(std::string_view id) {
  static constexpr std::array<std::string_view, 7> ids = {"level2",  "level4",  "level6", "level8",
                                                          "level10", "level12", "level14"};
  for (std::size_t i = 0; i < ids.size(); ++i)
    if (id == ids[i]) return static_cast<int>(2 * (i + 1));
  return std::nullopt;
}

std::optional<unsigned> iconOf(std::string_view id) {
  for (const auto& a : text::kAchievements)
    if (a.id == id) return a.icon;
  return std::nullopt;
}

}  // namespace

Achievements::Achievements(AchievementServices services) : services_(std::move(services)) {}

double Achievements::GetAchievementProgress(std::string_view id) {
  GameState* s = services_.state ? services_.state() : nullptr;
  if (!s) return 0;

  auto anyLiveNode = [&](auto&& pred) {
    bool found = false;
    forEachLiveNode(*s, [&](NodeProgress& n) { found = found || (n.state && pred(*n.state)); });
    return found;
  };
  // Share of the counted nodes whose state passes, with the milestones of that count.
  auto allPack = [&](std::string_view kind, bool onlyDifficulties, auto&& pred) {
    int counted = 0, passed = 0;
    forEachLiveNode(*s, [&](NodeProgress& n) {
      if (!n.state || (onlyDifficulties && !hasDifficulties(n))) return;
      ++counted;
      if (pred(*n.state)) ++passed;
    });
    SendApsalarEvents(kind, passed);
    return counted > 0 ? passed * 100.0 / counted : 0.0;
  };

  if (id == "tutorialComplete") {
    WorldProgress* forest = s->world("forest");
    const NodeProgress* first = forest ? forest->node(1) : nullptr;
    return first && first->state && *first->state > LEVEL_STATE_UNLOCKED ? 100 : 0;
  }
  if (id == "mansionComplete") {
    for (auto name : WORLD_NAMES)
      if (WorldProgress* w = s->world(std::string(name)))
        for (int m : MANSION_NODES)
          if (const NodeProgress* n = w->node(m); n && n->state && *n->state > LEVEL_STATE_LOCKED) return 100;
    return 0;
  }
  if (id == "forestComplete") return worldProgress(s->world("forest"));
  if (id == "caveComplete") return worldProgress(s->world("cave"));
  if (id == "cityComplete") return worldProgress(s->world("city"));
  if (id == "threePigsOneShot") return s->threePigs ? 100 : 0;
  if (id == "mediumCompleted") return anyLiveNode([](int st) { return st >= LEVEL_STATE_COMPLETED_MEDIUM; }) ? 100 : 0;
  if (id == "hardCompleted") return anyLiveNode([](int st) { return st == LEVEL_STATE_COMPLETED_HARD; }) ? 100 : 0;
  if (id == "allPackOneEasyComplete")
    return allPack(text::kEasy, false, [](int st) { return st >= LEVEL_STATE_COMPLETED_EASY; });
  if (id == "allPackOneMedComplete")
    return allPack(text::kMedium, true, [](int st) { return st >= LEVEL_STATE_COMPLETED_MEDIUM; });
  if (id == "allPackOneHardComplete")
    return allPack(text::kHard, true, [](int st) { return st == LEVEL_STATE_COMPLETED_HARD; });
  if (auto n = wolfLevelTarget(id)) {
    const int level = s->wolfLevel;
    return level < *n ? 100.0 * (level - 1) / (*n - 1) : 100.0;
  }
  if (id == "usedAllPowerups") {
    double p = 0;
    for (int power : text::kCountedPowers)
      if (s->usedPowerups.count(power)) p += 12.5;
    return p;
  }
  if (id == "usedAllCheats") {
    int used = 0;
    for (auto cheat : text::kCountedCheats)
      if (s->usedCheats.count(std::string(cheat))) ++used;
    return used * 100.0 / 6.0;
  }
  return 0;
}

bool Achievements::gameCenterInUse() const {
  return services_.useGameCenter && services_.gameCenter && services_.gameCenter->available();
}

void Achievements::reportToCloud(const std::string& id, double percent) {
  if (!services_.reportToCloud) return;
  services_.reportToCloud(id, percent, [this, alive = std::weak_ptr<int>(alive_)](const std::string& body) {
    if (alive.lock()) onCloudReply(body);
  });
}

void Achievements::ReportAchievementStatus(const std::optional<std::string>& id) {
  if (id) {
    const double p = GetAchievementProgress(*id);
    if (gameCenterInUse()) services_.gameCenter->reportAchievementProgress(*id, p);
    GameState* s = services_.state ? services_.state() : nullptr;
    if (s && s->currentPlayerUniqueID && *s->currentPlayerUniqueID != services::texts::kCloudUnavailable)
      reportToCloud(*id, p);
    return;
  }
  for (const auto& a : text::kAchievements) {
    const std::string name(a.id);
    if (gameCenterInUse()) services_.gameCenter->reportAchievementProgress(name, GetAchievementProgress(name));
    reportToCloud(name, GetAchievementProgress(name));
  }
}

void Achievements::pushAchievement(AchievementBanner banner) { achievedTable.push_back(std::move(banner)); }

void Achievements::SendApsalarEvents(std::string_view kind, int count) {
  GameState* s = services_.state ? services_.state() : nullptr;
  if (!s) return;
  for (int threshold : text::kMilestones) {
    if (count < threshold) continue;
    const std::string flag = text::milestoneFlag(kind, threshold);
    if (s->apsalarFlags.count(flag)) continue;
    if (services_.logEvent) services_.logEvent(text::milestoneEvent(threshold, kind));
    s->apsalarFlags.insert(flag);
  }
}

void Achievements::onCloudReply(const std::string& body) {
  auto json = eng::parseJson(body);
  if (!json || !json->is_object()) return;
  auto congrats = json->find("congrats");
  if (congrats == json->end() || !congrats->is_boolean() || !congrats->get<bool>()) return;
  auto title = json->find("title");
  if (title == json->end() || !title->is_string()) return;
  std::optional<unsigned> icon;
  if (auto idIt = json->find("achievementid"); idIt != json->end() && idIt->is_string())
    icon = iconOf(idIt->get<std::string>());
  pushAchievement({icon, title->get<std::string>()});
}

int Achievements::worldCompletion(std::string_view world) {
  const std::string id = std::string(world) + "Complete";
  return static_cast<int>(std::ceil(GetAchievementProgress(id)));
}

eng::Task<> Achievements::achievementThread(std::shared_ptr<AchievementBannerView> view) {
  for (;;) {
    co_await eng::nextFrame();
    if (achievedTable.empty()) continue;
    AchievementBanner banner = std::move(achievedTable.back());
    view->show(achievements::texts::bannerText(banner.name), banner.index);
    achievedTable.pop_back();
    co_await eng::waitFor(view->slideTo(bannerShownY(), 0.5, eng::Ease::SoftEaseIn));
    co_await eng::waitSeconds(2);
    co_await eng::waitFor(view->slideTo(kBannerHiddenY, 0.5, eng::Ease::Linear));
    view->hide();
  }
}

std::shared_ptr<eng::Thread> Achievements::startAchievementThread(std::shared_ptr<AchievementBannerView> view) {
  return util::runInThread(achievementThread(std::move(view)));
}

}  // namespace game
