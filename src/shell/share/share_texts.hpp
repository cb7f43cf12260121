#pragma once
// The texts the game proposes when the player shares it: one about the game in general
// (ComposeMainTweet) and one about the level just won (ComposeStatusTweet), each picked at random
// from a small set of ready-made sentences, with the game's name or its social-network handle in
// it. Callers send the text with the game's web-page link.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "shell/game_state.hpp"

namespace game {

class Achievements;

namespace share::texts {

inline constexpr std::string_view kGameName = "Pelloquin";

// The state's `event` values the status texts are chosen by.
inline constexpr std::string_view kEventHighscore = "highscore";
inline constexpr std::string_view kEventMansion = "mansion";
inline constexpr std::string_view kEventRankup = "rankup";

// Templates: the literal text with placeholders, each replaced once by its value:
//   {game}   the game's name or handle       {level}  the level's display name
//   {suffix} " on " and the difficulty, or nothing
//   {rank}   the wolf's rank name             {score}  the level's score
//   {best}   the node's best score            {wolfLevel} the wolf's level
inline const std::array<std::string_view, 3> kMainFirstVisit = {
    "Getting into {game} and bringing home the bacon :-) Race me to the first mansion level!",
    "The places are set and the cannons are primed. It's time to pig out in {game}!",
    "Giving a howl for {game}! You should try it too ;)",
};
inline const std::array<std::string_view, 3> kMainReturning = {
    "Playing {game} again! The levels, the power-ups, the aroma... I can't get enough!",
    "Once more getting into {game} and this time, it's personal. You and me, piggy. You and me.",
    "Going to feed my wolf in {game} again. This guy is hungry!",
};
inline const std::array<std::string_view, 6> kStatusNormal = {
    "Playing {game} and just beat '{level}'{suffix}!",  "In {game} completing '{level}'{suffix}!",
    "My {rank} just ate a bunch of pigs in {game}",     "My {rank} consumed a feast of pork in {game}",
    "Finished '{level}' with {score} points in {game}", "Just got {score} points on '{level}' in {game}",
};
inline const std::array<std::string_view, 3> kStatusHighscore = {
    "Got a new personal high score on '{level}' in {game}",
    "Sweet! Just beat my previous high score for a level in {game}",
    "{best} points on '{level}'! Improving my skills at {game}",
};
inline const std::array<std::string_view, 2> kStatusMansion = {
    "My {rank} huffed and puffed and blew a house down in {game}",
    "Just blew through one of the mansion levels in {game}",
};
inline const std::array<std::string_view, 2> kStatusRankup = {
    "Just ranked my wolf up to level {wolfLevel} in {game}",
    "Shiny new rank: '{rank}' in {game}",
};

// A number as the texts write it: whole.
std::string wholeNumber(double v);

// A template with its placeholders replaced (values are not searched for placeholders again).
struct TemplateValues {
  std::string game, level, suffix, rank, score, best, wolfLevel;
};
std::string fill(std::string_view tmpl, const TemplateValues& values);

}  // namespace share::texts

// What ComposeStatusTweet reads of the won level's result record.
struct StatusTweetLevel {
  std::string overworldName;              // world name
  int nodeId = 0;                         // node index in the world
  std::optional<std::string> difficulty;  // "easy", "medium", "hard" or none
  std::string nameText;                   // the level's display name
  double score = 0;                       // the level's (final) score
};

struct ShareServices {
  // The running game state; nullptr while there is none.
  std::function<GameState*()> state;
  // World completion for the first-visit test.
  Achievements* achievements = nullptr;
  // The game's handle on the social network (a setting: an at-sign and the account name).
  std::string handle;
};

class ShareTexts {
 public:
  explicit ShareTexts(ShareServices services) : services_(std::move(services)) {}

  // A text about the game: a first-visit text while the forest, the cave and the city all stand
  // at 0 percent (rounded up), otherwise a returning text. useName: the game's name instead of
  // its handle.
  std::string ComposeMainTweet(bool useName = false) const;

  // A text about the level just won, chosen by the state's `event` ("highscore", "mansion",
  // "rankup", else a normal text). A mansion node with no event sets the event to "mansion".
  // Needs the node's best score already recorded.
  std::string ComposeStatusTweet(const StatusTweetLevel& result, bool useName = false) const;

 private:
  std::string gameWord(bool useName) const;
  ShareServices services_;
};

}  // namespace game
