#pragma once
// The autoplay search: plays one level headless through the real game (the level-list test mode
// with a one-level list, the same start chain and frames as `pelloquin --headless --input`) and
// searches cannon shots until the level is won or its shots are spent.
//
// At each moment the wolf waits in a cannon, the running game forks: one child per shot of a grid
// of angles and pulls plays that shot to the next such moment (or the level's end) and reports how
// many enemies are left; the most promising shots are then followed, each in a forked child of its
// own, depth first. Every process runs the same deterministic game from the same state, so the
// touches of the winning branch, written in the input-script format, replay the same win.
//
// Plain shots are searched first, exactly so. When they find no win and the level's queue holds
// power-ups, the search starts again from the first shot with power moves too: at each moment the
// wolf waits in a cannon, every kind of power-up still waiting is tapped into the cannon before a
// shot and, for a power set off by a touch, touched at a few moments of the flight (fractions of
// the plain shot's time to its first contact; at the nearest enemy for teleport and steering, the
// moment the wolf passes above an enemy for the bomb). Its touches are the player's: the queue's
// icon, the shot, the tap or hold in flight.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/host_options.hpp"

namespace autoplay {

struct Options {
  std::string level;          // the definition path, as the level list names it
  std::filesystem::path out;  // where the winning touches go
  std::uint64_t seed = 1;
  std::filesystem::path source = ".";  // the repository root (content, resources)
  int workers = 4;                     // shots played at once
  int branches = 3;                    // shots followed after the first shot (2 after the second, then 1)
  int shotBudget = 1500;               // shots played over the search with plain shots
  int powerBudget = 3000;              // shots played over the search with powers (0: no powers)
  int maxShotFrames = 3600;            // a shot that has not come to rest after this many frames is lost
  // The least room (percent) a shot of the line should have: at each decision the search measures
  // the room of the moves it would take or follow, best first, and takes the first with room
  // enough, a narrow win only when no roomier line is found (0: the best moves, room unmeasured).
  int minRoom = 0;
};

// The shot grid: launch elevations (degrees above the horizontal, towards the enemies) by pulls.
struct GridShot {
  double elevation;
  double power;  // 0 to 1
};
std::vector<GridShot> shotGrid();
constexpr int kGridElevations = 15, kGridPulls = 5;  // shotGrid(): elevation by elevation, pulls within

// The aims around a shot by which its room is measured: kRoomSteps elevations by kRoomSteps pulls,
// evenly from kRoomElevation degrees below to above it and from kRoomPull less pull to more (a pull
// past full is full: a player who pulls too far gets the full pull), the shot itself left out.
constexpr int kRoomSteps = 5;
constexpr double kRoomElevation = 1.0, kRoomPull = 0.05;
std::vector<GridShot> aimsAround(const GridShot& shot);

// One shot of the grid as the first shot of the level, and what it did.
struct FirstShot {
  enum class End { Won, GoesOn, Lost, NotEnded, NotPlayed };
  GridShot shot;
  End end = End::NotPlayed;
  std::vector<int> killed;  // the enemies it killed, by their place in the level's enemies (from 1)
};

struct Result {
  bool won = false;
  int shots = 0;        // shots of the winning branch
  int gridSize = 0;     // first shots tried
  int gridKills = 0;    // of them, those that killed at least one enemy
  int gridWins = 0;     // of them, those that won the level
  int powerShots = 0;   // shots of the winning branch that used a power
  int plainSpent = 0;   // shots played searching plain shots
  int powerSpent = 0;   // shots played searching with powers
  int enemies = 0;      // enemies at the first shot
  int fewestLeft = -1;  // the fewest enemies any searched shot left standing (-1: none)
  // The narrowest step of the win: at the shot `narrowestShot` of the winning branch, only
  // `narrowest` of the `narrowestOf` moves probed there moved the level on as the one it took did
  // (a win; a kill or a climb into a new cannon; going on at all) (-1: no win).
  // A count of 1 is a shot that only one cell of the grid finds.
  int narrowest = -1;
  int narrowestOf = 0;
  int narrowestShot = 0;
  // The room of the win: at each of its shots, from the exact state before it, how many of the
  // `roomAims` aims around the shot (the elevation moved by up to 1 degree, the pull by up to 0.05,
  // either way) made progress of the shot's kind; the smallest, `roomHits`, is at shot `roomShot`
  // (-1: no win).
  int roomHits = -1;
  int roomAims = 0;
  int roomShot = 0;
  std::vector<int> roomByShot;
  std::vector<FirstShot> firstShots;  // the grid's shots at the first decision, in shotGrid() order
  std::string error;                  // a level that did not load or never reached its first shot
};

// Runs the search in a fresh working folder (config with the level-list test on, a one-level
// list, the content linked from `source`); writes `out` on a win. The game's log goes to
// `<out>.log` beside the output.
Result search(const Options& o);

// Plays the given shots instead of searching, one each time the cannon is ready, and writes every
// touch given to `out` (also when the level is lost); `won` and `shots` say how it ended.
Result playShots(const Options& o, const std::vector<GridShot>& shots);

// Plays the shots of a solution autoplay wrote (its "# shot N:" lines) instead of searching and
// measures the room of each (as the search does for its win), and the grid's first shots; writes
// no solution. `won` says whether the line still wins; the narrowest step is not measured.
Result measureSolution(const Options& o, const std::filesystem::path& solution);

// A working folder set up like the replay's: `source`'s content linked in, config.lua with the
// level-list test on, and its level list naming `levels` (one level for a search or a replay).
void prepareWorkFolder(const std::filesystem::path& folder, const std::filesystem::path& source,
                       const std::vector<std::string>& levels);

// The first shots as a table of elevations (rows) by pulls (columns), each cell the enemies it
// killed, marked when the shot won, lost the level or did not end; empty when none were played.
std::string firstShotTable(const std::vector<FirstShot>& shots);

// The touches of one shot: down on the plunger, a drag to the aim point, release (window pixels).
std::vector<eng::ScriptedInput> shotTouches(std::uint64_t firstFrame, double plungerX, double plungerY, double aimX,
                                            double aimY);
// The text of an input script, one line an event, with comment lines first.
std::string scriptText(const std::vector<eng::ScriptedInput>& inputs, const std::vector<std::string>& comments);

}  // namespace autoplay
