/*
 * Composes share sentences by drawing a template from a set and filling its placeholders from a
 * record of strings. World completion selects the set for the main text, the state's event the one
 * for the status text. Composing a status text can itself write that event, so it is not a pure
 * read of the state. Without a state or achievements both still give a text, from fallback values.
 */
#include "shell/share/share_texts.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "code/util/random.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace share::texts {

// llround takes halves away from zero: 1250.5 becomes "1251".
std::string wholeNumber(double v) { return std::to_string(std::llround(v)); }

// One pass from left to right: a known placeholder appends its value and skips its own length, so
// "{score} points" with score "300" moves from index 0 to 7 and gives "300 points". An unknown one
// such as "{x}" is copied character by character.
std::string fill(std::string_view tmpl, const TemplateValues& values) {
  static const std::array<std::pair<std::string_view, std::string TemplateValues::*>, 7> names = {{
      {"{game}", &TemplateValues::game},
      {"{level}", &TemplateValues::level},
      {"{suffix}", &TemplateValues::suffix},
      {"{rank}", &TemplateValues::rank},
      {"{score}", &TemplateValues::score},
      {"{best}", &TemplateValues::best},
      {"{wolfLevel}", &TemplateValues::wolfLevel},
  }};
  std::string out;
  std::size_t i = 0;
  while (i < tmpl.size()) {
    bool replaced = false;
    if (tmpl[i] == '{') {
      for (const auto& [name, field] : names) {
        if (tmpl.substr(i, name.size()) == name) {
          out += values.*field;
          i += name.size();
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) out += tmpl[i++];
  }
  return out;
}

}  // namespace share::texts

namespace {

// One of the set, uniformly, from the game's generator.
std::string_view pick(std::span<const std::string_view> set) {
  // The last index is size - 1, so a set of 3 asks for 0 to 2. The set must not be empty, or the
  // range would be 0 to -1.
  const auto i = Random::instance().randomInt(0, static_cast<std::int64_t>(set.size()) - 1);
  return set[static_cast<std::size_t>(i)];
}

// Levels outside the table take its nearest end: 0 gives the first name, anything past the last
// level the last name.
std::string rankName(int wolfLevel) {
  const auto& names = XPLEVEL_NAME;
  const int i = std::clamp(wolfLevel, 1, static_cast<int>(names.size()));
  return std::string(names[static_cast<std::size_t>(i - 1)]);
}

}  // namespace

std::string ShareTexts::gameWord(bool useName) const {
  return useName ? std::string(share::texts::kGameName) : services_.handle;
}

std::string ShareTexts::ComposeMainTweet(bool useName) const {
  bool anyProgress = false;
  // Without achievements the flag stays false and a first-visit text is chosen. Once one world has
  // progress, the `||` skips the remaining queries.
  if (services_.achievements)
    for (auto world : WORLD_NAMES) anyProgress = anyProgress || services_.achievements->worldCompletion(world) != 0;
  share::texts::TemplateValues v;
  v.game = gameWord(useName);
  return share::texts::fill(anyProgress ? pick(share::texts::kMainReturning) : pick(share::texts::kMainFirstVisit), v);
}

std::string ShareTexts::ComposeStatusTweet(const StatusTweetLevel& result, bool useName) const {
  // Each lookup depends on the one before it; a missing state, world or node leaves `node` null,
  // and the best score then falls back to this result's.
  GameState* s = services_.state ? services_.state() : nullptr;
  WorldProgress* world = s ? s->world(result.overworldName) : nullptr;
  const NodeProgress* node = world ? world->node(result.nodeId) : nullptr;

  const auto& worlds = WORLD_NAMES;
  const auto& mansions = MANSION_NODES;
  const bool isMansion = std::find(worlds.begin(), worlds.end(), result.overworldName) != worlds.end() &&
                         std::find(mansions.begin(), mansions.end(), result.nodeId) != mansions.end();
  // An event already set, such as "highscore", wins over the mansion. This has to run before
  // `event` is read below, or a first mansion text would come from the normal set. The state keeps
  // the value after the call.
  if (s && isMansion && !s->event) s->event = std::string(share::texts::kEventMansion);

  share::texts::TemplateValues v;
  v.game = gameWord(useName);
  v.level = result.nameText;
  v.suffix = result.difficulty ? " on " + *result.difficulty : "";
  const int wolfLevel = s ? s->wolfLevel : 1;
  v.rank = rankName(wolfLevel);
  v.score = share::texts::wholeNumber(result.score);
  // The best is recorded before any share; should it be missing, this win's score is the best.
  v.best = share::texts::wholeNumber(node && node->highScore ? *node->highScore : result.score);
  v.wolfLevel = std::to_string(wolfLevel);

  // A missing state or event becomes an empty string, which matches no event and so ends in the
  // normal set.
  const std::string event = s && s->event ? *s->event : "";
  std::string_view tmpl;
  if (event == share::texts::kEventHighscore)
    tmpl = pick(share::texts::kStatusHighscore);
  else if (event == share::texts::kEventMansion)
    tmpl = pick(share::texts::kStatusMansion);
  else if (event == share::texts::kEventRankup)
    tmpl = pick(share::texts::kStatusRankup);
  else
    tmpl = pick(share::texts::kStatusNormal);
  return share::texts::fill(tmpl, v);
}

}  // namespace game
