// Plays a level headless and searches cannon shots until it is won:
//   autoplay game-levels/NAME.lua --out FILE [--seed N] [--workers N] [--budget N]
//            [--power-budget N] [--no-powers] [--min-room P]
//   autoplay game-levels/NAME.lua --measure SOLUTION [--seed N] [--workers N]
// Plain shots first (at most --budget shots, 1500 by default); when they find no win and the
// level's queue holds power-ups, shots with powers too (at most --power-budget, 3000 by default;
// --budget sets both, --no-powers none). With --min-room P the search prefers, at each shot, a move
// whose room is at least P %, moving a narrower one to the middle of the aims around it that did as
// well (a narrow win only when it finds no roomier line). Prints "won in K shots" and exits 0, writing the winning
// touches to FILE in the input-script format (replayed by `pelloquin --headless --seed N --input
// FILE` with the level-list test on and a one-level list), or prints "no win found" and exits 1.
// On stderr: the grid of first shots with the enemies each killed (which ones: in FILE.log), and
// for a win its narrowest step, "narrowest shot: K of N at shot J": at the winning branch's shot J
// only K of the N moves probed moved the level on as the one it took did (a win; a kill or a climb
// into a new cannon; going on at all), 1: a shot one cell of the grid finds; and its room at every
// shot, "smallest room: K of 24 at shot J (P %)": from the exact state before shot J, K of the 24
// aims around it (elevation within 1 degree, pull within 0.05) moved the level on as it did.
// With --measure, the shots of a committed solution are played instead of searched and only their
// room and the grid of first shots are measured ("won in K shots" when the line still wins).
// Run from the repository root.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "lib/autoplay_search.hpp"

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: autoplay game-levels/NAME.lua --out FILE [--seed N] [--workers N] [--budget N]\n"
               "                [--power-budget N] [--no-powers] [--min-room P]\n"
               "       autoplay game-levels/NAME.lua --measure SOLUTION [--seed N] [--workers N]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  autoplay::Options o;
  o.workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  bool noPowers = false;
  int powerBudget = -1;
  std::string measure;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--out" && i + 1 < argc) {
      o.out = argv[++i];
    } else if (a == "--seed" && i + 1 < argc) {
      o.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--workers" && i + 1 < argc) {
      o.workers = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--budget" && i + 1 < argc) {
      o.shotBudget = o.powerBudget = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--power-budget" && i + 1 < argc) {
      powerBudget = std::max(0, std::atoi(argv[++i]));
    } else if (a == "--measure" && i + 1 < argc) {
      measure = argv[++i];
    } else if (a == "--min-room" && i + 1 < argc) {
      o.minRoom = std::clamp(std::atoi(argv[++i]), 0, 100);
    } else if (a == "--no-powers") {
      noPowers = true;
    } else if (!a.empty() && a[0] != '-' && o.level.empty()) {
      o.level = a;
    } else {
      return usage();
    }
  }
  if (o.level.empty() || (o.out.empty() == measure.empty())) return usage();
  if (powerBudget >= 0) o.powerBudget = powerBudget;
  if (noPowers) o.powerBudget = 0;
  // A measure writes no solution; the game's log goes beside a scratch file.
  if (!measure.empty())
    o.out = std::filesystem::temp_directory_path() / ("autoplay-measure-" + std::to_string(::getpid()));
  const auto r = measure.empty() ? autoplay::search(o) : autoplay::measureSolution(o, measure);
  if (!measure.empty()) std::filesystem::remove(o.out.string() + ".log");
  if (!r.error.empty()) {
    std::fprintf(stderr, "autoplay: %s: %s\n", o.level.c_str(), r.error.c_str());
    std::printf("no win found\n");
    return 1;
  }
  std::fputs(autoplay::firstShotTable(r.firstShots).c_str(), stderr);
  std::fprintf(stderr, "first shots that kill: %d of %d\n", r.gridKills, r.gridSize);
  std::fprintf(stderr, "first shots that win: %d of %d\n", r.gridWins, r.gridSize);
  std::fprintf(stderr, "shots played: %d plain, %d with powers\n", r.plainSpent, r.powerSpent);
  if (!r.won) {
    if (r.fewestLeft >= 0) std::fprintf(stderr, "fewest enemies left: %d of %d\n", r.fewestLeft, r.enemies);
    std::printf("no win found\n");
    return 1;
  }
  std::printf("won in %d shots\n", r.shots);
  if (r.narrowest >= 0)
    std::fprintf(stderr, "narrowest shot: %d of %d at shot %d\n", r.narrowest, r.narrowestOf, r.narrowestShot);
  std::string rooms;
  for (int h : r.roomByShot) rooms += " " + std::to_string(h);
  std::fprintf(stderr, "room by shot (of %d):%s\n", r.roomAims, rooms.c_str());
  std::fprintf(stderr, "smallest room: %d of %d at shot %d (%d %%)\n", r.roomHits, r.roomAims, r.roomShot,
               r.roomAims > 0 ? r.roomHits * 100 / r.roomAims : 0);
  if (r.powerShots > 0) std::fprintf(stderr, "shots with powers: %d of %d\n", r.powerShots, r.shots);
  return 0;
}
