/*
 * Computes achievement percentages from the live game state, reports them and feeds the banner. A
 * report asks GetAchievementProgress, which runs the function in the id's table row, and passes
 * the result to Game Center and the cloud. The cloud's reply comes back through onCloudReply,
 * which may queue a banner in achievedTable for achievementThread to show. Computing progress is
 * not free of side effects: the all-pack rows log milestones and record them in the state's
 * apsalarFlags.
 */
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
  // Example: a three-difficulty node with 2 steps done and a completed plain node give 3 of 4
  // steps, 75. The order of the final arithmetic matters to worldCompletion, which rounds up: 7 of
  // 25 steps is exactly 28 as 700 / 25, but 7 / 25 * 100 lands just above 28 and would show as 29.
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

// Whether any node of the live worlds has a state that passes.
template <class P>
bool anyLiveNode(GameState& s, P&& pred) {
  bool found = false;
  // Keeping the earlier result in the expression stops a later node that fails from clearing a
  // match; the walk itself still visits the remaining nodes.
  forEachLiveNode(s, [&](NodeProgress& n) { found = found || (n.state && pred(*n.state)); });
  return found;
}

// Share of the counted nodes whose state passes, sending the milestones of that count.
template <class P>
double allPack(Achievements& a, GameState& s, std::string_view kind, bool onlyDifficulties, P&& pred) {
  int counted = 0, passed = 0;
  forEachLiveNode(s, [&](NodeProgress& n) {
    // With onlyDifficulties, plain nodes are left out of both numbers, so they do not lower the
    // share.
    if (!n.state || (onlyDifficulties && !hasDifficulties(n))) return;
    ++counted;
    if (pred(*n.state)) ++passed;
  });
  // Milestones go by the number of nodes, not the percentage: 12 passed of 40 counted reaches the
  // 5 and 10 milestones and returns 30.
  a.SendApsalarEvents(kind, passed);
  return counted > 0 ? passed * 100.0 / counted : 0.0;
}

double tutorialProgress(Achievements&, GameState& s) {
  WorldProgress* forest = s.world("forest");
  const NodeProgress* first = forest ? forest->node(1) : nullptr;
  return first && first->state && *first->state > LEVEL_STATE_UNLOCKED ? 100 : 0;
}

// All or nothing: one mansion node above the locked state, in any of the worlds, gives 100, and it
// need not be completed.
double mansionProgress(Achievements&, GameState& s) {
  for (auto name : WORLD_NAMES)
    if (WorldProgress* w = s.world(std::string(name)))
      for (int m : MANSION_NODES)
        if (const NodeProgress* n = w->node(m); n && n->state && *n->state > LEVEL_STATE_LOCKED) return 100;
  return 0;
}

double usedPowersProgress(Achievements&, GameState& s) {
  double p = 0;
  // 12.5 is 100 / 8, so it has to change along with the size of kCountedPowers. It is exact in
  // binary, so eight additions give exactly 100.
  for (int power : text::kCountedPowers)
    if (s.usedPowerups.count(power)) p += 12.5;
  return p;
}

double usedCheatsProgress(Achievements&, GameState& s) {
  int used = 0;
  for (auto cheat : text::kCountedCheats)
    if (s.usedCheats.count(std::string(cheat))) ++used;
  // The 6 is the size of kCountedCheats and must follow it. Counting first and dividing once makes
  // all six exactly 100; three give 50.
  return used * 100.0 / 6.0;
}

// The wolf's level on the way to level N.
template <int N>
double wolfLevelProgress(Achievements&, GameState& s) {
  // Level 1 is the starting point and counts as 0. For N = 4, level 2 gives 100 * 1 / 3, about
  // 33.3, and level 4 or higher stays at 100.
  return s.wolfLevel < N ? 100.0 * (s.wolfLevel - 1) / (N - 1) : 100.0;
}

}  // namespace

namespace achievements {

// worldCompletion builds the ids of the three world rows from the world's name plus "Complete"; if
// one is renamed here, its completion reads as 0.
const std::array<Achievement, 20> kAchievements = {{
    {"tutorialComplete", 11, tutorialProgress},
    {"mansionComplete", 12, mansionProgress},
    {"forestComplete", 13, [](Achievements&, GameState& s) { return worldProgress(s.world("forest")); }},
    {"caveComplete", 14, [](Achievements&, GameState& s) { return worldProgress(s.world("cave")); }},
    {"cityComplete", 15, [](Achievements&, GameState& s) { return worldProgress(s.world("city")); }},
    {"threePigsOneShot", 16, [](Achievements&, GameState& s) { return s.threePigs ? 100.0 : 0.0; }},
    {"mediumCompleted", 17,
     [](Achievements&, GameState& s) {
       // A node completed on a harder difficulty has a higher state, so it counts for medium as
       // well.
       return anyLiveNode(s, [](int st) { return st >= LEVEL_STATE_COMPLETED_MEDIUM; }) ? 100.0 : 0.0;
     }},
    {"hardCompleted", 18,
     [](Achievements&, GameState& s) {
       return anyLiveNode(s, [](int st) { return st == LEVEL_STATE_COMPLETED_HARD; }) ? 100.0 : 0.0;
     }},
    {"allPackOneEasyComplete", 19,
     [](Achievements& a, GameState& s) {
       return allPack(a, s, text::kEasy, false, [](int st) { return st >= LEVEL_STATE_COMPLETED_EASY; });
     }},
    {"allPackOneMedComplete", 20,
     [](Achievements& a, GameState& s) {
       return allPack(a, s, text::kMedium, true, [](int st) { return st >= LEVEL_STATE_COMPLETED_MEDIUM; });
     }},
    {"allPackOneHardComplete", 21,
     [](Achievements& a, GameState& s) {
       return allPack(a, s, text::kHard, true, [](int st) { return st == LEVEL_STATE_COMPLETED_HARD; });
     }},
    {"usedAllPowerups", 29, usedPowersProgress},
    {"usedAllCheats", 30, usedCheatsProgress},
    {"level2", 22, wolfLevelProgress<2>},
    {"level4", 23, wolfLevelProgress<4>},
    {"level6", 24, wolfLevelProgress<6>},
    {"level8", 25, wolfLevelProgress<8>},
    {"level10", 26, wolfLevelProgress<10>},
    {"level12", 27, wolfLevelProgress<12>},
    {"level14", 28, wolfLevelProgress<14>},
}};

const Achievement* find(std::string_view id) {
  for (const auto& a : kAchievements)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace achievements

namespace {

std::optional<unsigned> iconOf(std::string_view id) {
  if (const auto* a = achievements::find(id)) return a->icon;
  return std::nullopt;
}

}  // namespace

Achievements::Achievements(AchievementServices services) : services_(std::move(services)) {}

double Achievements::GetAchievementProgress(std::string_view id) {
  GameState* s = services_.state ? services_.state() : nullptr;
  if (!s) return 0;

  const auto* a = achievements::find(id);
  // The row's function gets this object because the all-pack rows call back into
  // SendApsalarEvents.
  return a ? a->progress(*this, *s) : 0;
}

bool Achievements::gameCenterInUse() const {
  // The order of the tests matters: the pointer is checked before available() is called on it.
  return services_.useGameCenter && services_.gameCenter && services_.gameCenter->available();
}

void Achievements::reportToCloud(const std::string& id, double percent) {
  if (!services_.reportToCloud) return;
  // The handler holds only a weak reference to alive_, so a reply that arrives after this object
  // is gone is dropped before `this` is used. Checking and then calling is enough because both
  // happen on the frame loop's thread.
  services_.reportToCloud(id, percent, [this, alive = std::weak_ptr<int>(alive_)](const std::string& body) {
    if (alive.lock()) onCloudReply(body);
  });
}

void Achievements::ReportAchievementStatus(const std::optional<std::string>& id) {
  if (id) {
    // Computed even if neither service will take it, so an all-pack id still sends its milestones.
    const double p = GetAchievementProgress(*id);
    if (gameCenterInUse()) services_.gameCenter->reportAchievementProgress(*id, p);
    GameState* s = services_.state ? services_.state() : nullptr;
    if (s && s->currentPlayerUniqueID && *s->currentPlayerUniqueID != services::texts::kCloudUnavailable)
      reportToCloud(*id, p);
    return;
  }
  for (const auto& a : achievements::kAchievements) {
    const std::string name(a.id);
    // With Game Center in use each row's progress is computed twice; the flags set the first time
    // keep the milestones from being logged again.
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
    // The flag is set even when no logger is present, so a milestone reached then is not logged
    // later.
    s->apsalarFlags.insert(flag);
  }
}

void Achievements::onCloudReply(const std::string& body) {
  auto json = eng::parseJson(body);
  if (!json || !json->is_object()) return;
  auto congrats = json->find("congrats");
  // Presence and type are tested before the value is read, so a reply of another shape ends here
  // quietly.
  if (congrats == json->end() || !congrats->is_boolean() || !congrats->get<bool>()) return;
  auto title = json->find("title");
  if (title == json->end() || !title->is_string()) return;
  // A missing or unknown id leaves the icon empty, but the banner is still queued with its title.
  std::optional<unsigned> icon;
  if (auto idIt = json->find("achievementid"); idIt != json->end() && idIt->is_string())
    icon = iconOf(idIt->get<std::string>());
  pushAchievement({icon, title->get<std::string>()});
}

int Achievements::worldCompletion(std::string_view world) {
  const std::string id = std::string(world) + "Complete";
  // Rounding up means any progress shows as at least 1: one step of three, 33.3, becomes 34.
  return static_cast<int>(std::ceil(GetAchievementProgress(id)));
}

eng::Task<> Achievements::achievementThread(std::shared_ptr<AchievementBannerView> view) {
  for (;;) {
    // Yielding before the empty check keeps the `continue` below from looping without ever giving
    // the frame back.
    co_await eng::nextFrame();
    if (achievedTable.empty()) continue;
    AchievementBanner banner = std::move(achievedTable.back());
    view->show(achievements::texts::bannerText(banner.name), banner.index);
    // There is no wait between reading back() and this pop, so a reply cannot queue a banner in
    // between and have it removed unseen. Banners queued during the slides wait for the next
    // round: if B and then C arrive while A is up, C comes next, then B.
    achievedTable.pop_back();
    co_await eng::waitFor(view->slideTo(bannerShownY(), 0.5, eng::Ease::SoftEaseIn));
    co_await eng::waitSeconds(2);
    co_await eng::waitFor(view->slideTo(kBannerHiddenY, 0.5, eng::Ease::Linear));
    view->hide();
  }
}

std::shared_ptr<eng::Thread> Achievements::startAchievementThread(std::shared_ptr<AchievementBannerView> view) {
  // The view is moved into the coroutine's own parameter, which keeps it alive as long as the
  // thread's body exists.
  return util::runInThread(achievementThread(std::move(view)));
}

}  // namespace game
