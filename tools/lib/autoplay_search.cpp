#include "lib/autoplay_search.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/sprite.hpp"
#include "code/util/util.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/task.hpp"
#include "lua/data_chunk_writer.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/level/cannon_aim.hpp"
#include "rigs/level/gameplay_camera.hpp"
#include "rigs/level/gameplay_cannon.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/start/game.hpp"

namespace autoplay {
namespace fs = std::filesystem;
using Play = game::PlayMachine::Play;

namespace {

constexpr const char* kListFile = "level-list.lua";
constexpr double kDeg = std::numbers::pi / 180;
constexpr int kLoadFrames = 3600;      // the level must reach its first shot within a minute
constexpr int kPowerLoadFrames = 900;  // a tapped power-up is in the cannon (its card tapped away) by then
constexpr int kTouchGap = 3;           // frames between a shot's down, drag and release
constexpr int kTutorialTapAfter = 45;  // the card fades in for half a second first

// Shots left to play over the whole search, shared by every process of it.
std::atomic<int>* budget = nullptr;

// A forked process of the search: it ends with the one that forked it, and owns none of its
// buffered output. Returns fork()'s result.
pid_t forkSearch() {
  std::fflush(nullptr);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(0);
    // The log is the first process's: the copies play the same start and differ only in shots.
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::close(null);
    }
  }
  return pid;
}

// Set by the log sink when the level-list loop reports a level that did not load.
std::string loadFailure;

// How a stretch of play ended.
enum class Stop : int { Ready, Won, Lost, Stuck };

// How a searched shot uses a power: the queue's power-up loaded before the shot, and the touch that
// sets it off in flight, given the way a player gives it.
enum class Aim : int {
  None,       // the power acts on its own (fire, powerball): no touch
  Wolf,       // a touch anywhere sets it off: on the wolf
  Enemy,      // at the nearest living enemy (teleport goes there, steering turns towards it)
  OverEnemy,  // on the wolf, the moment it passes above a living enemy (the big bomb drops straight)
  Volley,     // on the wolf, the moment a living enemy lies ahead and below, where the small bombs fly
};
// The small bombs leave 15 to 45 degrees below the wolf's heading: a volley is thrown when an enemy
// lies ahead between these depressions.
constexpr double kVolleyLow = 20, kVolleyHigh = 40;
constexpr int kUntilContact = -1;   // a hold that lasts until the wolf's first contact
constexpr int kFingerStep = 3;      // frames between the moves of a finger that follows an enemy
constexpr int kDefaultFlight = 90;  // flight frames assumed when the plain shot gave none

struct Trigger {
  double fraction = 0;  // of the plain shot's flight frames to its first contact
  int hold = 0;         // frames the touch is held (1: a tap), or kUntilContact
  Aim aim = Aim::None;
};

struct PowerPlan {
  const char* name;
  std::vector<Trigger> triggers;  // none: the power needs no touch
};

// A few moments of the flight for each power of the queue, early to late.
const std::vector<PowerPlan>& powerPlans() {
  static const std::vector<PowerPlan> plans = {
      {"fire", {}},
      {"powerball", {}},
      {"bomb", {{0, 1, Aim::OverEnemy}, {0.45, 1, Aim::Wolf}, {0.75, 1, Aim::Wolf}}},
      {"multibomb", {{0, 1, Aim::Volley}, {0.4, 1, Aim::Wolf}, {0.7, 1, Aim::Wolf}}},
      {"teleport", {{0.2, 1, Aim::Enemy}, {0.5, 1, Aim::Enemy}, {0.8, 1, Aim::Enemy}}},
      {"rocket", {{0.15, 2, Aim::Wolf}, {0.4, 2, Aim::Wolf}, {0.7, 2, Aim::Wolf}}},
      {"steering",
       {{0.1, kUntilContact, Aim::Enemy}, {0.4, kUntilContact, Aim::Enemy}, {0.7, kUntilContact, Aim::Enemy}}},
      {"balloon", {{0.2, 150, Aim::Wolf}, {0.3, 30, Aim::Wolf}, {0.5, 60, Aim::Wolf}}},
  };
  return plans;
}

const PowerPlan* findPlan(const std::string& name) {
  for (const auto& p : powerPlans())
    if (name == p.name) return &p;
  return nullptr;
}

// One move of the search from a moment the wolf waits in a cannon to the next: a shot, with the
// power-up loaded before it and the flight frame its touch goes down at.
struct Move {
  GridShot shot;
  std::string power;  // empty: a plain shot
  Trigger trigger;
  int at = 0;
};

std::string describe(const Move& m) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "elevation %g, pull %g", m.shot.elevation, m.shot.power);
  std::string d = buf;
  if (m.power.empty()) return d;
  d = m.power + " loaded, " + d;
  switch (m.trigger.aim) {
    case Aim::None: return d;
    case Aim::OverEnemy: d += ", touched above an enemy"; break;
    case Aim::Volley: d += ", touched with an enemy ahead and below"; break;
    case Aim::Wolf: d += ", touched at flight frame " + std::to_string(m.at); break;
    case Aim::Enemy: d += ", touched at an enemy at flight frame " + std::to_string(m.at); break;
  }
  if (m.trigger.hold == kUntilContact) return d + ", held to the first contact";
  if (m.trigger.hold > 1) return d + ", held " + std::to_string(m.trigger.hold) + " frames";
  return d;
}

// What a probe child reports about its move, followed by `touchCount` touches.
struct ProbeReport {
  int stop = static_cast<int>(Stop::Stuck);
  int living = 0;
  int score = 0;
  std::uint64_t frame = 0;  // the frame it stopped at
  int cannon = -1;          // the cannon the wolf waits in then (its place in the scene's list)
  int flightFrames = 0;     // frames of flight to the wolf's first contact
  int touchCount = 0;
  int killedCount = 0;  // followed, after the touches, by the places of the enemies the move killed
};

struct WireTouch {
  std::uint64_t frame;
  int kind;
  double x, y;
};

constexpr int kRoomShots = 64;  // shots of a winning line whose room is kept one by one
constexpr int kRoomTries = 8;   // with a least room asked for: the moves measured at one decision

struct BranchReport {
  int won = 0;
  int shots = 0;
  int powerShots = 0;
  int fewestLeft = -1;  // the fewest enemies any move of the branch left standing (-1: none played)
  // On a win: the fewest moves that moved the level on as the branch's own did at one of its decisions, how
  // many moves were probed there and that decision's shot number (-1, 0, 0: none yet).
  int narrowest = -1;
  int narrowestOf = 0;
  int narrowestShot = 0;
  // On a win: the fewest aims around one of its shots that did as well (of `roomAims`, the same at
  // every shot), that shot's number, and the count at each shot (-1: not measured).
  int roomHits = -1;
  int roomAims = 0;
  int roomShot = 0;
  std::array<int, kRoomShots> roomByShot = filled(-1);
  int writer = 0;  // on a win: the process that wrote its solution (see Searcher::solutionFile)

  static std::array<int, kRoomShots> filled(int v) {
    std::array<int, kRoomShots> a;
    a.fill(v);
    return a;
  }
};

template <class T>
void writeAll(int fd, const T& v) {
  const char* p = reinterpret_cast<const char*>(&v);
  std::size_t left = sizeof v;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

template <class T>
bool readAll(int fd, T& v) {
  char* p = reinterpret_cast<char*>(&v);
  std::size_t left = sizeof v;
  while (left > 0) {
    const ssize_t n = ::read(fd, p, left);
    if (n <= 0) return false;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

struct Candidate {
  Move move;
  std::vector<eng::ScriptedInput> touches;  // every touch of the move, as its probe gave them
  ProbeReport report;
  bool probed = false;      // its probe reported (the budget may end a decision's probes early)
  std::vector<int> killed;  // the enemies the move killed, by their place in the scene's list
};

// The living enemies' places.
std::vector<eng::Vec2> livingEnemies(const game::GameplayScene& s) {
  std::vector<eng::Vec2> at;
  for (std::size_t i = 0; i < s.enemies.size(); ++i) {
    if (i < s.deathMarks.size() && s.deathMarks[i] && *s.deathMarks[i]) continue;
    if (auto* sp = dynamic_cast<game::Sprite*>(&s.enemies[i]->element())) at.push_back(sp->getLoc());
  }
  return at;
}

std::optional<eng::Vec2> nearest(const std::vector<eng::Vec2>& points, eng::Vec2 from) {
  std::optional<eng::Vec2> best;
  double bestD = 0;
  for (const auto& p : points) {
    const double d = std::hypot(p.x - from.x, p.y - from.y);
    if (!best || d < bestD) best = p, bestD = d;
  }
  return best;
}

// A shot's flight as the search watches it: the frames to the first contact and the power's touch.
struct Watch {
  bool on = false;
  Move move;
  int flightFrames = 0;  // flight frames so far, until the first contact
  bool contact = false;  // the wolf has left its flight
  bool fired = false, holding = false;
  int held = 0;
  eng::Vec2 finger;
  std::optional<double> lastX;
};

// The search's state in one process. Forked children inherit it and go on from there.
struct Searcher {
  Options o;
  eng::Host* host = nullptr;
  game::Game* game = nullptr;
  enum class Role { Root, Branch, Probe } role = Role::Root;
  int reportFd = -1;
  std::vector<eng::ScriptedInput> touches;  // every touch given so far, in frame order
  std::vector<std::string> notes;           // what each move given so far was
  int shots = 0;                            // shots given so far
  int powerShots = 0;                       // of them, those with a power
  Result result;
  bool firstDecision = true;
  bool powers = false;                              // the second phase: moves with powers too
  std::optional<std::vector<Candidate>> rootPlain;  // the first decision's plain probes, kept
  std::size_t mark = 0;                             // a probe's first touch
  Move probeMove;
  Watch watch;
  std::optional<std::vector<GridShot>> scripted;  // playShots: these shots, no search
  std::optional<std::vector<Move>> measured;      // measureSolution: these moves, their room measured
  std::vector<int> visited;                       // cannons the wolf has waited in on this branch

  std::shared_ptr<game::GameplayScene> scene() const {
    auto cur = game->context().nav ? game->context().nav->currentScene() : nullptr;
    auto s = std::dynamic_pointer_cast<game::GameplayScene>(cur);
    return s && s->playMachine ? s : nullptr;
  }
  std::uint64_t frame() const { return host->frameNumber(); }

  void give(const std::vector<eng::ScriptedInput>& t) {
    touches.insert(touches.end(), t.begin(), t.end());
    // The sensor counts steps from 0, scripts frames from 1.
    auto steps = t;
    for (auto& e : steps) e.frame -= 1;
    host->touch().queueScript(steps);
  }
  void give(eng::ScriptedInput::Kind kind, eng::Vec2 at) {
    eng::ScriptedInput e;
    e.frame = frame() + 1;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    give(std::vector<eng::ScriptedInput>{e});
  }

  // The move's first touch waits for the cannon to take it: a replay where a random draw (a pig's
  // hop, the anvil's turn) makes the level come to rest later still gives it at the right moment.
  void waitReady() {
    eng::ScriptedInput e;
    e.frame = frame() + 1;
    e.kind = eng::ScriptedInput::Kind::WaitReady;
    give(std::vector<eng::ScriptedInput>{e});
  }

  // One frame of a watched shot: counts its flight and gives the power's touch when it is due.
  void watchFrame(const game::GameplayScene& s) {
    if (!watch.on || !s.wolf) return;
    const auto& w = *s.wolf;
    const bool flying = w.phase() == game::Wolf::Phase::Flight && !watch.contact;
    if (flying)
      ++watch.flightFrames;
    else if (watch.flightFrames > 0)
      watch.contact = true;
    const Move& m = watch.move;
    if (m.power.empty() || m.trigger.aim == Aim::None) return;
    const eng::Vec2 at = w.getLoc();
    if (watch.holding) {
      ++watch.held;
      const bool done = !flying || watch.held >= game::Wolf::kSteeringLimit ||
                        (m.trigger.hold != kUntilContact && watch.held >= m.trigger.hold);
      if (done) {
        give(eng::ScriptedInput::Kind::Up, watch.finger);
        watch.holding = false;
      } else if (m.trigger.aim == Aim::Enemy && watch.held % kFingerStep == 0) {
        // The finger stays on the enemy while the view follows the wolf.
        if (auto e = nearest(livingEnemies(s), at)) {
          watch.finger = w.windowPointOf(*e);
          give(eng::ScriptedInput::Kind::Move, watch.finger);
        }
      }
      return;
    }
    const std::optional<double> lastX = watch.lastX;
    watch.lastX = at.x;
    if (watch.fired || !flying || !w.powerReady()) return;
    bool due = watch.flightFrames >= m.at;
    if (m.trigger.aim == Aim::OverEnemy) {
      due = false;
      for (const auto& e : livingEnemies(s))
        if (e.y < at.y && lastX && (*lastX - e.x) * (at.x - e.x) <= 0) due = true;
    } else if (m.trigger.aim == Aim::Volley) {
      due = false;
      // The volley goes the way the wolf flies (to the left when it moves straight up or down).
      const bool right = lastX && at.x > *lastX;
      for (const auto& e : livingEnemies(s)) {
        const double ahead = right ? e.x - at.x : at.x - e.x;
        const double depression = std::atan2(at.y - e.y, ahead) / kDeg;
        if (ahead > 0 && depression >= kVolleyLow && depression <= kVolleyHigh) due = true;
      }
    }
    if (!due) return;
    watch.finger = w.powerTouchPoint();
    if (m.trigger.aim == Aim::Enemy) {
      const auto e = nearest(livingEnemies(s), at);
      if (!e) return;
      watch.finger = w.windowPointOf(*e);
    }
    give(eng::ScriptedInput::Kind::Down, watch.finger);
    watch.fired = watch.holding = true;
    watch.held = 0;
  }

  // A probe or branch child is done: it reports and leaves at once (no clean-up of a copied game).
  template <class T>
  [[noreturn]] void leave(const T& report) {
    if (reportFd >= 0) writeAll(reportFd, report);
    std::fflush(nullptr);
    ::_exit(0);
  }

  [[noreturn]] void leaveProbe(ProbeReport r, const std::vector<int>& killed) {
    const std::size_t n = touches.size() - std::min(mark, touches.size());
    r.touchCount = static_cast<int>(n);
    r.killedCount = static_cast<int>(killed.size());
    if (reportFd >= 0) {
      writeAll(reportFd, r);
      for (std::size_t i = mark; i < touches.size(); ++i) {
        const auto& e = touches[i];
        writeAll(reportFd, WireTouch{e.frame, static_cast<int>(e.kind), e.x, e.y});
      }
      for (int k : killed) writeAll(reportFd, k);
    }
    std::fflush(nullptr);
    ::_exit(0);
  }

  // Each win found is written by the process that found it to a file of its own; the first
  // process renames the one the search keeps to `out`.
  fs::path solutionFile(int writer) const { return o.out.string() + ".win-" + std::to_string(writer); }
  void dropSolution(int writer) {
    std::error_code ec;
    if (writer > 0) fs::remove(solutionFile(writer), ec);
  }

  // Returns the writer's number (this process's id).
  int writeSolution(const std::vector<eng::ScriptedInput>& all, const std::vector<std::string>& moves, int shotCount,
                    std::uint64_t wonAt) {
    std::vector<std::string> comments = {
        "autoplay: " + o.level + " seed " + std::to_string(o.seed) + ": won in " + std::to_string(shotCount) + " shots",
        "won at frame " + std::to_string(wonAt)};
    for (std::size_t i = 0; i < moves.size(); ++i)
      comments.push_back("shot " + std::to_string(i + 1) + ": " + moves[i]);
    const int writer = static_cast<int>(::getpid());
    std::ofstream f(solutionFile(writer), std::ios::binary | std::ios::trunc);
    f << scriptText(all, comments);
    return writer;
  }
};

// The current cannon's place in the scene's list of cannons (-1: none).
int cannonIndex(const game::GameplayScene& s) {
  const auto it = std::find(s.cannons.begin(), s.cannons.end(), s.currentCannon);
  return it == s.cannons.end() ? -1 : static_cast<int>(it - s.cannons.begin());
}

// The view has come to the cannon and the queue's pulse is over: the play machine takes touches.
bool framed(const game::GameplayScene& s) {
  if (s.queue && s.queue->isPulsing()) return false;
  return !s.playCamera || s.playCamera->fitter->getFitDistance() < 15;
}

// Plays on until the wolf waits in a cannon ready for a touch (after having left it, when
// `mustLeave`; holding the power `power` with the queue at rest, when it is not negative), or the
// level ends, or `limit` frames pass. Map and power tutorials are tapped away (the taps are part of
// the touches).
eng::Task<Stop> advance(Searcher& S, bool mustLeave, int limit, int power = -1) {
  bool left = !mustLeave;
  int readyFrames = 0, tutorialFrames = 0;
  for (int i = 0; i < limit; ++i) {
    co_await eng::nextFrame();
    auto s = S.scene();
    if (!s) continue;
    S.watchFrame(*s);
    const Play p = s->playMachine->state();
    if (p == Play::End) co_return s->livingEnemies == 0 ? Stop::Won : Stop::Lost;
    if (p != Play::InCannon) left = true;
    if (p == Play::Tutorial) {
      if (++tutorialFrames % kTutorialTapAfter == 0) {
        const auto c = s->hudLayer ? s->hudLayer->worldToWnd(0, 0) : eng::Vec2{};
        const std::uint64_t f = S.frame() + 1;
        std::vector<eng::ScriptedInput> tap = {{f, eng::ScriptedInput::Kind::Down, c.x, c.y, {}},
                                               {f + 2, eng::ScriptedInput::Kind::Up, c.x, c.y, {}}};
        S.give(tap);
      }
      continue;
    }
    tutorialFrames = 0;
    bool ready = left && p == Play::InCannon && framed(*s) && s->livingEnemies > 0 &&
                 std::dynamic_pointer_cast<game::GameplayCannon>(s->currentCannon) != nullptr;
    if (power >= 0) ready = ready && s->wolf && s->wolf->power == power && s->queue && !s->queue->isLoading();
    readyFrames = ready ? readyFrames + 1 : 0;
    if (readyFrames >= 3) co_return Stop::Ready;
  }
  co_return Stop::Stuck;
}

// The touches of a grid shot from the current cannon, aimed towards the enemies.
std::vector<eng::ScriptedInput> touchesFor(const game::GameplayScene& s, const GridShot& g, std::uint64_t first) {
  auto cannon = std::dynamic_pointer_cast<game::GameplayCannon>(s.currentCannon);
  const auto pivot = cannon->barrel->getWorldLoc();
  const auto plunger = cannon->plunger->getWorldLoc();
  double sum = 0;
  int n = 0;
  for (std::size_t i = 0; i < s.enemies.size(); ++i) {
    // Only the living: a dead pig's picture stays wherever it was parked.
    if (i < s.deathMarks.size() && s.deathMarks[i] && *s.deathMarks[i]) continue;
    if (auto* sp = dynamic_cast<game::Sprite*>(&s.enemies[i]->element())) {
      sum += sp->getLoc().x;
      ++n;
    }
  }
  const bool right = n == 0 || sum / n >= pivot.x;
  const double launch = (right ? g.elevation : 180 - g.elevation) * kDeg;
  const double dist = game::cannon::kRestDistance + g.power * game::cannon::kMaxPull;
  const double ax = pivot.x - dist * std::cos(launch), ay = pivot.y - dist * std::sin(launch);
  const auto& layer = s.worldLayer;
  const auto pw = layer->worldToWnd(plunger.x, plunger.y);
  const auto aw = layer->worldToWnd(ax, ay);
  return shotTouches(first, pw.x, pw.y, aw.x, aw.y);
}

// Plays one move from a moment the wolf waits in a cannon: loads its power-up from the queue (and
// waits until the wolf holds it and the queue is at rest), fires the shot and gives the power's
// touch in flight, up to the next such moment or the level's end.
eng::Task<Stop> playMove(Searcher& S, Move move) {
  if (!move.power.empty()) {
    auto s = S.scene();
    const game::QueuePowerUp* p = game::findQueuePowerUp(move.power);
    std::optional<int> item;
    if (s && s->queue && p) item = s->queue->findWaiting(move.power);
    if (!item) co_return Stop::Stuck;
    const auto load = s->queue->loadTouches(*item, S.frame() + 1);
    s.reset();
    S.waitReady();
    S.give(load);
    const int kind = p->power;
    const Stop loaded = co_await advance(S, false, kPowerLoadFrames, kind);
    if (loaded != Stop::Ready) co_return loaded;
  }
  std::vector<eng::ScriptedInput> shot;
  if (auto s = S.scene()) shot = touchesFor(*s, move.shot, S.frame() + 1);
  if (shot.empty()) co_return Stop::Stuck;
  S.waitReady();
  S.give(shot);
  S.watch = Watch{};
  S.watch.on = true;
  S.watch.move = move;
  const Stop st = co_await advance(S, true, S.o.maxShotFrames);
  S.watch.on = false;
  co_return st;
}

// Better first: a win (sooner), then fewer enemies left, then more points. A cannon's last shot
// is best spent on a move into a cannon the wolf has not waited in on this branch (in a mansion
// the pigs of the next storey are in reach only from its cannon): then that comes before points.
bool better(const Candidate& a, const Candidate& b, const std::vector<int>& visited = {}, bool lastShot = false) {
  const auto& x = a.report;
  const auto& y = b.report;
  const bool xw = x.stop == static_cast<int>(Stop::Won), yw = y.stop == static_cast<int>(Stop::Won);
  if (xw != yw) return xw;
  if (xw) return x.frame < y.frame;
  if (x.living != y.living) return x.living < y.living;
  const auto fresh = [&](int c) { return std::find(visited.begin(), visited.end(), c) == visited.end(); };
  if (fresh(x.cannon) != fresh(y.cannon) && (lastShot || x.score == y.score)) return fresh(x.cannon);
  return x.score > y.score;
}

bool won(const Candidate& c) { return c.report.stop == static_cast<int>(Stop::Won); }

// How many of the moves probed at one decision did as well as `taken`, the move the winning branch
// took there, counted by the kind of progress a move makes rather than its exact result (a lucky
// double kill is not a shot the level needs when single kills are common): a win; a move that goes
// on having killed at least one of the `livingBefore` enemies or having reached a cannon the branch
// has not waited in (`visited`: those it has); a move that merely goes on. A move counts when it
// makes progress of the taken move's kind or better. 1 at some decision: only one cell of the grid
// moves the level on there.
int progressOf(const Candidate& c, const std::vector<int>& visited, int livingBefore) {
  if (!c.probed) return -1;
  if (won(c)) return 2;
  if (c.report.stop != static_cast<int>(Stop::Ready)) return -1;
  const bool fresh = std::find(visited.begin(), visited.end(), c.report.cannon) == visited.end();
  return c.report.living < livingBefore || fresh ? 1 : 0;
}

int asGood(const std::vector<Candidate>& cands, const Candidate& taken, const std::vector<int>& visited,
           int livingBefore) {
  const auto progress = [&](const Candidate& c) { return progressOf(c, visited, livingBefore); };
  const int need = progress(taken);
  return static_cast<int>(std::count_if(cands.begin(), cands.end(),
                                        [&](const Candidate& c) { return progress(c) >= need && progress(c) >= 0; }));
}

// The moves around a move: its aims (aimsAround), keeping its power and its touch in flight.
std::vector<Move> roomMoves(const Move& m) {
  std::vector<Move> moves;
  for (const auto& g : aimsAround(m.shot)) {
    Move n = m;
    n.shot = g;
    moves.push_back(n);
  }
  return moves;
}

// How many of the aims around the move `taken` made at this decision make progress of its kind
// (see asGood); the aims are played from the same state, each in a child of its own, outside the
// search's budget.
int roomOf(const std::vector<Candidate>& aims, const Candidate& taken, const std::vector<int>& visited,
           int livingBefore) {
  const int need = progressOf(taken, visited, livingBefore);
  return static_cast<int>(std::count_if(aims.begin(), aims.end(), [&](const Candidate& c) {
    const int p = progressOf(c, visited, livingBefore);
    return p >= 0 && p >= need;
  }));
}

// Keeps the smaller share of a branch's smallest room and this decision's (the earlier on a tie),
// and this decision's room by its shot.
void noteRoom(BranchReport& r, int hits, int of, int shot) {
  if (shot >= 1 && shot <= kRoomShots) r.roomByShot[shot - 1] = hits;
  r.roomAims = of;
  if (r.roomHits >= 0 && r.roomHits < hits) return;
  r.roomHits = hits;
  r.roomShot = shot;
}

int probedCount(const std::vector<Candidate>& cands) {
  return static_cast<int>(std::count_if(cands.begin(), cands.end(), [](const Candidate& c) { return c.probed; }));
}

// Keeps the narrower of a branch's narrowest step and this decision's (the earlier one on a tie).
void noteStep(BranchReport& r, int asGoodHere, int probedHere, int shot) {
  if (r.narrowest >= 0 && r.narrowest < asGoodHere) return;
  r.narrowest = asGoodHere;
  r.narrowestOf = probedHere;
  r.narrowestShot = shot;
}

FirstShot::End endOf(const Candidate& c) {
  if (!c.probed) return FirstShot::End::NotPlayed;
  switch (static_cast<Stop>(c.report.stop)) {
    case Stop::Won: return FirstShot::End::Won;
    case Stop::Ready: return FirstShot::End::GoesOn;
    case Stop::Lost: return FirstShot::End::Lost;
    case Stop::Stuck: break;
  }
  return FirstShot::End::NotEnded;
}

// The first decision's grid shots into the result; into the log, where the enemies stand and which
// of them each shot that killed any killed.
void recordFirstShots(Result& result, const game::GameplayScene& s, const std::vector<Candidate>& cands) {
  for (std::size_t i = 0; i < s.enemies.size(); ++i)
    if (auto* sp = dynamic_cast<game::Sprite*>(&s.enemies[i]->element())) {
      const auto at = sp->getLoc();
      char buf[96];
      std::snprintf(buf, sizeof buf, "autoplay: enemy %zu at %.0f, %.0f", i + 1, at.x, at.y);
      eng::logLine(buf);
    }
  static const char* const ends[] = {"won", "goes on", "lost", "did not end", "not played"};
  for (const auto& c : cands) {
    if (!c.move.power.empty()) continue;
    FirstShot f{c.move.shot, endOf(c), {}};
    for (int k : c.killed) f.killed.push_back(k + 1);
    if (!f.killed.empty()) {
      std::string line =
          "autoplay: first shot " + describe(c.move) + ": " + ends[static_cast<int>(f.end)] + ", killed enemies";
      for (std::size_t k = 0; k < f.killed.size(); ++k) line += (k ? ", " : " ") + std::to_string(f.killed[k]);
      eng::logLine(line);
    }
    result.firstShots.push_back(std::move(f));
  }
}

std::vector<Move> plainMoves() {
  std::vector<Move> m;
  for (const auto& g : shotGrid()) m.push_back(Move{g, {}, {}, 0});
  return m;
}

// The grid's shots in an order that spreads any first part of it over the whole grid: elevations
// in bit-reversed order, each pass over them with other pulls.
std::vector<std::size_t> spreadOrder() {
  constexpr int kElevations = kGridElevations, kPulls = kGridPulls;
  static const int elevations[] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7};
  static const int pulls[] = {4, 1, 3, 0, 2};
  std::vector<std::size_t> order;
  for (int pass = 0; pass < kPulls; ++pass)
    for (int k = 0; k < kElevations; ++k)
      order.push_back(static_cast<std::size_t>(elevations[k] * kPulls + pulls[(pass + k) % kPulls]));
  return order;
}

constexpr std::size_t kPowerMoves = 150;  // power moves at one moment, shared by the kinds waiting
constexpr std::size_t kLeastShare = 24;

// The power moves from a moment the wolf waits in a cannon, for each power-up kind waiting in the
// queue, a share of kPowerMoves each: shots that the plain probes found best and a spread of the
// grid, the whole grid when the share allows; a power set off by a touch at each of its moments
// (fractions of that plain shot's time to its first contact).
std::vector<Move> powerMoves(const game::GameplayScene& s, const std::vector<Candidate>& plain) {
  std::vector<Move> moves;
  if (!s.queue) return moves;
  std::vector<std::string> names;
  for (const auto& item : s.queue->items())
    if (!item.used && item.slot >= 0 && findPlan(item.name) &&
        std::find(names.begin(), names.end(), item.name) == names.end())
      names.push_back(item.name);
  if (names.empty()) return moves;
  const auto grid = shotGrid();
  std::vector<std::size_t> best(std::min(plain.size(), grid.size()));
  for (std::size_t i = 0; i < best.size(); ++i) best[i] = i;
  std::stable_sort(best.begin(), best.end(), [&](std::size_t a, std::size_t b) { return better(plain[a], plain[b]); });
  const auto spread = spreadOrder();
  // n shots: the best half first, then the spread.
  auto shots = [&](std::size_t n) {
    std::vector<std::size_t> picked;
    auto pick = [&](std::size_t i) {
      if (picked.size() < n && std::find(picked.begin(), picked.end(), i) == picked.end()) picked.push_back(i);
    };
    for (std::size_t k = 0; k < best.size() && picked.size() < n / 2; ++k) pick(best[k]);
    for (std::size_t i : spread) pick(i);
    return picked;
  };
  const std::size_t share = std::max(kLeastShare, kPowerMoves / names.size());
  for (const auto& name : names) {
    const PowerPlan& plan = *findPlan(name);
    if (plan.triggers.empty()) {
      for (std::size_t i : shots(share)) moves.push_back(Move{grid[i], name, {}, 0});
      continue;
    }
    for (std::size_t i : shots(std::max<std::size_t>(1, share / plan.triggers.size()))) {
      const int flight =
          i < plain.size() && plain[i].report.flightFrames > 0 ? plain[i].report.flightFrames : kDefaultFlight;
      for (const auto& t : plan.triggers)
        moves.push_back(Move{grid[i], name, t, std::max(1, static_cast<int>(std::lround(t.fraction * flight)))});
    }
  }
  return moves;
}

// Plays every move in a child of its own, at most `workers` at once. Returns in the probe children
// too (with the probe's role and move set): the caller plays the move there and reports.
std::vector<Candidate> probe(Searcher& S, const std::vector<Move>& moves, bool& isProbe, bool spend = true) {
  std::vector<Candidate> cands;
  for (const auto& m : moves) cands.push_back({m, {}, {}, false, {}});
  std::map<pid_t, std::pair<std::size_t, int>> running;  // pid -> candidate, read end
  auto reap = [&] {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    auto it = running.find(pid);
    if (it == running.end()) return;
    ProbeReport r;
    const int fd = it->second.second;
    auto& c = cands[it->second.first];
    if (readAll(fd, r)) {
      c.report = r;
      c.probed = true;
      bool whole = true;
      for (int k = 0; k < r.touchCount; ++k) {
        WireTouch w{};
        if (!(whole = readAll(fd, w))) break;
        eng::ScriptedInput e;
        e.frame = w.frame;
        e.kind = static_cast<eng::ScriptedInput::Kind>(w.kind);
        e.x = w.x;
        e.y = w.y;
        c.touches.push_back(e);
      }
      for (int k = 0, at = 0; whole && k < r.killedCount && readAll(fd, at); ++k) c.killed.push_back(at);
    }
    ::close(fd);
    running.erase(it);
  };
  for (std::size_t i = 0; i < cands.size(); ++i) {
    while (static_cast<int>(running.size()) >= std::max(1, S.o.workers)) reap();
    if (spend && budget && budget->fetch_sub(1) <= 0) break;  // the search has spent its shots
    int fds[2];
    if (::pipe(fds) != 0) continue;
    const pid_t pid = forkSearch();
    if (pid == 0) {
      ::close(fds[0]);
      for (auto& [p, r] : running) ::close(r.second);
      S.role = Searcher::Role::Probe;
      S.reportFd = fds[1];
      S.mark = S.touches.size();
      S.probeMove = cands[i].move;
      isProbe = true;
      return {};
    }
    ::close(fds[1]);
    if (pid < 0) {
      ::close(fds[0]);
      continue;
    }
    running[pid] = {i, fds[0]};
  }
  while (!running.empty()) reap();
  return cands;
}

// Whether a power-up the search knows waits in the queue.
bool powerWaiting(const game::GameplayScene& s) {
  if (!s.queue) return false;
  for (const auto& item : s.queue->items())
    if (!item.used && item.slot >= 0 && findPlan(item.name)) return true;
  return false;
}

int spent(int start) { return budget ? std::clamp(start - budget->load(), 0, start) : 0; }

// A probe child plays its one move and reports where it got; it never returns.
eng::Task<> playProbe(Searcher& S, int livingBefore) {
  std::vector<bool> deadBefore;
  if (auto s = S.scene())
    for (const auto& m : s->deathMarks) deadBefore.push_back(m && *m);
  const Move move = S.probeMove;
  const Stop st = co_await playMove(S, move);
  ProbeReport r;
  r.stop = static_cast<int>(st);
  auto now = S.scene();
  r.living = now ? now->livingEnemies : livingBefore;
  r.score = now ? now->score : 0;
  r.frame = S.frame();
  r.cannon = now ? cannonIndex(*now) : -1;
  r.flightFrames = S.watch.flightFrames;
  std::vector<int> killed;
  for (std::size_t i = 0; now && i < now->deathMarks.size() && i < deadBefore.size(); ++i)
    if (!deadBefore[i] && now->deathMarks[i] && *now->deathMarks[i]) killed.push_back(static_cast<int>(i));
  S.leaveProbe(r, killed);
}

// A move of a decision with the room measured around it, from that decision's state.
struct Roomed {
  Candidate cand;
  int hits = 0;  // of the aims around its move, those that did as well (roomOf)
};

// The room of a move; when it is less than `need` of the aims, the move shifted to the middle of
// the aims that did as well and measured again, while that gains room and still does as well (a
// grid cell at the edge of a wide opening is narrow, the opening's middle is not). The middle is
// rounded so that the solution's shot line reads back as the same aim.
eng::Task<Roomed> roomiest(Searcher& S, Candidate c, int livingBefore, int need) {
  constexpr int kCentrings = 2;
  bool isAim = false;
  auto aims = probe(S, roomMoves(c.move), isAim, false);
  if (isAim) co_await playProbe(S, livingBefore);
  Roomed best{c, roomOf(aims, c, S.visited, livingBefore)};
  for (int round = 0; round < kCentrings && best.hits < need; ++round) {
    const int kind = progressOf(best.cand, S.visited, livingBefore);
    double elevation = best.cand.move.shot.elevation, pull = best.cand.move.shot.power;
    int n = 1;
    for (const auto& a : aims)
      if (const int p = progressOf(a, S.visited, livingBefore); p >= 0 && p >= kind)
        elevation += a.move.shot.elevation, pull += a.move.shot.power, ++n;
    Move m = best.cand.move;
    m.shot = {std::round(elevation / n * 100) / 100, std::round(pull / n * 1000) / 1000};
    if (n == 1 || (m.shot.elevation == best.cand.move.shot.elevation && m.shot.power == best.cand.move.shot.power))
      break;
    std::vector<Move> batch = {m};
    const auto around = roomMoves(m);
    batch.insert(batch.end(), around.begin(), around.end());
    auto probed = probe(S, batch, isAim, false);
    if (isAim) co_await playProbe(S, livingBefore);
    Candidate centre = probed.front();
    probed.erase(probed.begin());
    if (progressOf(centre, S.visited, livingBefore) < kind) break;
    const int hits = roomOf(probed, centre, S.visited, livingBefore);
    if (hits <= best.hits) break;
    best = {centre, hits};
    aims = std::move(probed);
  }
  co_return best;
}

// The grid's first shots into the result: their count, those that kill and those that win.
void noteGrid(Searcher& S, const game::GameplayScene& s, const std::vector<Candidate>& cands, int livingBefore) {
  S.result.enemies = livingBefore;
  S.result.gridSize = static_cast<int>(cands.size());
  for (const auto& c : cands) {
    if (won(c) || (c.report.stop != static_cast<int>(Stop::Stuck) && c.report.living < livingBefore))
      ++S.result.gridKills;
    if (won(c)) ++S.result.gridWins;
  }
  recordFirstShots(S.result, s, cands);
}

// Plays a solution's moves one at a time, and before each, from that exact state, the move itself
// and the aims around it, each in a child of its own: the room of every shot of the line. The
// grid's first shots are played too, for their counts.
eng::Task<> measure(Searcher& S) {
  const auto moves = *S.measured;
  for (std::size_t k = 0; k < moves.size(); ++k) {
    auto s = S.scene();
    if (!s) break;
    const int livingBefore = s->livingEnemies;
    bool isProbe = false;
    if (k == 0) {
      const auto grid = probe(S, plainMoves(), isProbe, false);
      if (isProbe) {
        s.reset();
        co_await playProbe(S, livingBefore);
      }
      noteGrid(S, *s, grid, livingBefore);
    }
    if (std::find(S.visited.begin(), S.visited.end(), cannonIndex(*s)) == S.visited.end())
      S.visited.push_back(cannonIndex(*s));
    std::vector<Move> batch = {moves[k]};
    const auto around = roomMoves(moves[k]);
    batch.insert(batch.end(), around.begin(), around.end());
    auto cands = probe(S, batch, isProbe, false);
    if (isProbe) {
      s.reset();
      co_await playProbe(S, livingBefore);
    }
    s.reset();
    const Candidate taken = cands.front();
    cands.erase(cands.begin());
    S.result.roomByShot.push_back(roomOf(cands, taken, S.visited, livingBefore));
    S.result.roomAims = static_cast<int>(cands.size());
    const Stop st = co_await playMove(S, moves[k]);
    ++S.shots;
    if (st != Stop::Ready) {
      S.result.won = st == Stop::Won;
      break;
    }
  }
  S.result.shots = S.shots;
  if (S.result.won)
    for (std::size_t k = 0; k < S.result.roomByShot.size(); ++k)
      if (S.result.roomHits < 0 || S.result.roomByShot[k] < S.result.roomHits) {
        S.result.roomHits = S.result.roomByShot[k];
        S.result.roomShot = static_cast<int>(k) + 1;
      }
  S.host->quit(S.result.won ? 0 : 1);
}

// A move as describe() wrote it in a solution's "# shot N: " line.
std::optional<Move> parseMove(const std::string& d) {
  Move m;
  std::string rest = d;
  const std::string loaded = " loaded, ";
  if (const auto at = rest.find(loaded); at != std::string::npos && rest.rfind("elevation", 0) != 0) {
    m.power = rest.substr(0, at);
    rest = rest.substr(at + loaded.size());
    if (!findPlan(m.power)) return std::nullopt;
  }
  int used = 0;
  if (std::sscanf(rest.c_str(), "elevation %lf, pull %lf%n", &m.shot.elevation, &m.shot.power, &used) != 2)
    return std::nullopt;
  rest = rest.substr(static_cast<std::size_t>(used));
  if (m.power.empty()) return rest.empty() ? std::optional<Move>(m) : std::nullopt;
  m.trigger.hold = 1;
  m.at = 1;
  const auto take = [&](const std::string& head) {
    if (rest.rfind(head, 0) != 0) return false;
    rest = rest.substr(head.size());
    return true;
  };
  const auto number = [&](int& v) {
    int n = 0;
    if (std::sscanf(rest.c_str(), "%d%n", &v, &n) != 1) return false;
    rest = rest.substr(static_cast<std::size_t>(n));
    return true;
  };
  if (take(", touched above an enemy"))
    m.trigger.aim = Aim::OverEnemy;
  else if (take(", touched with an enemy ahead and below"))
    m.trigger.aim = Aim::Volley;
  else if (take(", touched at an enemy at flight frame ")) {
    m.trigger.aim = Aim::Enemy;
    if (!number(m.at)) return std::nullopt;
  } else if (take(", touched at flight frame ")) {
    m.trigger.aim = Aim::Wolf;
    if (!number(m.at)) return std::nullopt;
  } else {
    m.trigger = {};
    m.at = 0;
  }
  if (take(", held to the first contact"))
    m.trigger.hold = kUntilContact;
  else if (take(", held ")) {
    if (!number(m.trigger.hold) || !take(" frames")) return std::nullopt;
  }
  return rest.empty() ? std::optional<Move>(m) : std::nullopt;
}

eng::Task<> drive(Searcher& S) {
  // The level-list test loads the level and makes it current.
  for (int i = 0; i < kLoadFrames && !S.scene() && loadFailure.empty(); ++i) co_await eng::nextFrame();
  Stop stop = Stop::Stuck;
  if (S.scene()) stop = co_await advance(S, false, kLoadFrames);
  if (stop != Stop::Ready) {
    S.result.error = stop == Stop::Won ? "the level is won before any shot" : "the level never reached its first shot";
    if (!loadFailure.empty()) S.result.error = loadFailure;
    S.host->quit(1);
    co_return;
  }
  if (S.measured) {
    co_await measure(S);
    co_return;
  }
  if (S.scripted) {
    // Given shots, one at each moment the cannon is ready, until the level ends.
    for (std::size_t k = 0; stop == Stop::Ready && k < S.scripted->size(); ++k) {
      const auto t = touchesFor(*S.scene(), (*S.scripted)[k], S.frame() + 1);
      S.waitReady();
      S.give(t);
      ++S.shots;
      stop = co_await advance(S, true, S.o.maxShotFrames);
    }
    S.result.won = stop == Stop::Won;
    S.result.shots = S.shots;
    const std::string end = stop == Stop::Won ? "won" : stop == Stop::Lost ? "lost" : "not ended";
    std::ofstream f(S.o.out, std::ios::binary | std::ios::trunc);
    f << scriptText(S.touches, {"autoplay: " + S.o.level + " seed " + std::to_string(S.o.seed) + ": " + end +
                                    " after " + std::to_string(S.shots) + " shots",
                                "ended at frame " + std::to_string(S.frame())});
    S.host->quit(0);
    co_return;
  }
  for (;;) {
    auto s = S.scene();
    const int livingBefore = s->livingEnemies;
    bool isProbe = false;
    std::vector<Candidate> cands;
    if (S.role == Searcher::Role::Root && S.powers && S.rootPlain) {
      cands = std::move(*S.rootPlain);
      S.rootPlain.reset();
    } else {
      cands = probe(S, plainMoves(), isProbe);
    }
    const std::size_t plainCount = cands.size();
    if (!isProbe && S.powers && std::none_of(cands.begin(), cands.end(), won)) {
      auto more = probe(S, powerMoves(*s, cands), isProbe);
      cands.insert(cands.end(), more.begin(), more.end());
    }
    if (isProbe) {
      s.reset();
      co_await playProbe(S, livingBefore);
    }
    if (std::find(S.visited.begin(), S.visited.end(), cannonIndex(*s)) == S.visited.end())
      S.visited.push_back(cannonIndex(*s));
    const bool lastShot = s->currentCannon->asCannon()->getRemaining() <= 1;
    if (S.firstDecision && S.role == Searcher::Role::Root && !S.powers && s->cannons.size() > 1) {
      // A level of many cannons (a mansion) plays far more shots than a level of one: the budget
      // then covers the grid at each of its shots twice over.
      int shotsGiven = 0;
      for (const auto& c : s->cannons) shotsGiven += c->asCannon()->getRemaining();
      const int need = 2 * static_cast<int>(plainCount) * shotsGiven;
      if (budget && need > S.o.shotBudget) {
        budget->fetch_add(need - S.o.shotBudget);
        S.o.shotBudget = need;
      }
    }
    if (S.firstDecision && S.role == Searcher::Role::Root) {
      S.rootPlain = cands;
      noteGrid(S, *s, cands, livingBefore);
    }
    const bool canPower = S.role == Searcher::Role::Root && !S.powers && S.o.powerBudget > 0 && powerWaiting(*s);
    s.reset();
    S.firstDecision = false;
    {
      int count[4] = {0, 0, 0, 0};
      for (const auto& c : cands) ++count[std::clamp(c.report.stop, 0, 3)];
      std::string line = "autoplay: shot " + std::to_string(S.shots + 1) + " with " + std::to_string(livingBefore) +
                         " enemies: " + std::to_string(count[1]) + " won, " + std::to_string(count[0]) + " go on, " +
                         std::to_string(count[2]) + " lost, " + std::to_string(count[3]) + " did not end";
      if (cands.size() > plainCount) line += " (" + std::to_string(cands.size() - plainCount) + " with powers)";
      eng::logLine(line);
    }
    std::stable_sort(cands.begin(), cands.end(),
                     [&](const Candidate& a, const Candidate& b) { return better(a, b, S.visited, lastShot); });
    BranchReport outcome;
    for (const auto& c : cands)
      if (c.report.stop != static_cast<int>(Stop::Stuck) &&
          (outcome.fewestLeft < 0 || c.report.living < outcome.fewestLeft))
        outcome.fewestLeft = c.report.living;
    const Candidate* taken = nullptr;  // the winning line's move from here, once a win is found
    // With a least room asked for: the room of the moves measured here, and the narrow win kept
    // while a roomier line is looked for.
    std::map<const Candidate*, int> roomAt;
    std::deque<Candidate> centred;  // the moves measured here, centred in their aims where that gained room
    const int aimCount = static_cast<int>(aimsAround({0, 0}).size());
    const int need = (S.o.minRoom * aimCount + 99) / 100;
    const auto roomy = [&](int hits) { return S.o.minRoom <= 0 || hits * 100 >= S.o.minRoom * aimCount; };
    BranchReport fallback;
    const Candidate* fallbackMove = nullptr;
    int fallbackRoom = -1;
    // Keeps a narrow win if it is roomier than the one kept; the other's solution is dropped.
    const auto keepNarrow = [&](const BranchReport& r, const Candidate* c, int lineRoom) {
      if (fallbackMove && lineRoom <= fallbackRoom) {
        S.dropSolution(r.writer);
        return;
      }
      if (fallbackMove) S.dropSolution(fallback.writer);
      fallback = r, fallbackMove = c, fallbackRoom = lineRoom;
    };
    if (!cands.empty() && won(cands.front())) {
      const Candidate* w = &cands.front();
      if (S.o.minRoom > 0) {
        // The first winning move with room enough, else the roomiest of those measured.
        int best = -1, tries = 0;
        for (const auto& c : cands) {
          if (!won(c) || tries++ >= kRoomTries) break;
          Roomed r = co_await roomiest(S, c, livingBefore, need);
          centred.push_back(std::move(r.cand));
          const Candidate* m = &centred.back();
          roomAt[m] = r.hits;
          if (r.hits > best) best = r.hits, w = m;
          if (roomy(r.hits)) break;
        }
      }
      auto all = S.touches;
      all.insert(all.end(), w->touches.begin(), w->touches.end());
      auto notes = S.notes;
      notes.push_back(describe(w->move));
      BranchReport here{1, S.shots + 1, S.powerShots + (w->move.power.empty() ? 0 : 1)};
      noteStep(here, asGood(cands, *w, S.visited, livingBefore), probedCount(cands), S.shots + 1);
      here.writer = S.writeSolution(all, notes, here.shots, w->report.frame);
      const auto fewest = outcome.fewestLeft;
      if (roomy(roomAt.count(w) ? roomAt[w] : aimCount)) {
        outcome = here;
        outcome.fewestLeft = fewest;
        taken = w;
      } else {
        // A narrow win: a line of more shots from here may leave every shot more room.
        keepNarrow(here, w, roomAt[w]);
      }
    }
    if (!taken) {
      // Follow the best moves that leave the level going, one distinct outcome each (with a least
      // room asked for, those with room enough first).
      const int width = S.shots == 0 ? S.o.branches : S.shots == 1 ? std::min(2, S.o.branches) : 1;
      std::vector<const Candidate*> follow, narrow;
      int tries = 0;
      for (const auto& c : cands) {
        if (c.report.stop != static_cast<int>(Stop::Ready)) continue;
        const bool seen = std::any_of(follow.begin(), follow.end(), [&](const Candidate* f) {
          return f->report.living == c.report.living && f->report.score == c.report.score &&
                 f->report.cannon == c.report.cannon;
        });
        if (seen) continue;
        const Candidate* m = &c;
        if (S.o.minRoom > 0) {
          if (tries++ >= kRoomTries) break;
          Roomed r = co_await roomiest(S, c, livingBefore, need);
          centred.push_back(std::move(r.cand));
          m = &centred.back();
          roomAt[m] = r.hits;
          if (!roomy(r.hits)) {
            narrow.push_back(m);
            continue;
          }
        }
        follow.push_back(m);
        // Wider at the first shots, where a different start changes most.
        if (static_cast<int>(follow.size()) >= width) break;
      }
      // After those with room enough, as many of the narrow ones, best first: they are followed only
      // while no line has won (a narrow win beats none).
      const std::size_t roomyCount = follow.size();
      for (std::size_t k = 0; k < narrow.size() && static_cast<int>(k) < width; ++k) follow.push_back(narrow[k]);
      bool isBranch = false;
      Move branchMove;
      for (std::size_t k = 0; k < follow.size(); ++k) {
        const Candidate* c = follow[k];
        if (k >= roomyCount && fallbackMove) break;
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = forkSearch();
        if (pid == 0) {
          ::close(fds[0]);
          S.role = Searcher::Role::Branch;
          S.reportFd = fds[1];
          S.rootPlain.reset();
          branchMove = c->move;
          isBranch = true;
          break;
        }
        ::close(fds[1]);
        BranchReport r;
        const bool got = pid > 0 && readAll(fds[0], r);
        ::close(fds[0]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (got && r.fewestLeft >= 0 && (outcome.fewestLeft < 0 || r.fewestLeft < outcome.fewestLeft))
          outcome.fewestLeft = r.fewestLeft;
        if (got && r.won) {
          noteStep(r, asGood(cands, *c, S.visited, livingBefore), probedCount(cands), S.shots + 1);
          const int lineRoom = roomAt.count(c) ? std::min(roomAt[c], r.roomHits < 0 ? aimCount : r.roomHits) : aimCount;
          if (!roomy(lineRoom)) {
            keepNarrow(r, c, lineRoom);
            continue;
          }
          outcome = r;
          taken = c;
          break;
        }
      }
      if (isBranch) {
        // This child plays the move its probe played, to the next decision, and searches on.
        cands.clear();
        S.shots += 1;
        if (!branchMove.power.empty()) S.powerShots += 1;
        S.notes.push_back(describe(branchMove));
        const Stop st = co_await playMove(S, branchMove);
        if (st != Stop::Ready) S.leave(BranchReport{});
        continue;
      }
    }
    if (taken && fallbackMove) S.dropSolution(fallback.writer);
    if (!taken && fallbackMove) {
      // No line with room enough: the roomiest narrow one.
      const auto fewest = outcome.fewestLeft;
      outcome = fallback;
      if (fewest >= 0 && (outcome.fewestLeft < 0 || fewest < outcome.fewestLeft)) outcome.fewestLeft = fewest;
      taken = fallbackMove;
    }
    if (taken) {
      // The room of the winning line's shot from here: the aims around it, from this same state.
      int hits = 0;
      if (const auto it = roomAt.find(taken); it != roomAt.end()) {
        hits = it->second;
      } else {
        bool isAim = false;
        const auto aims = probe(S, roomMoves(taken->move), isAim, false);
        if (isAim) co_await playProbe(S, livingBefore);
        hits = roomOf(aims, *taken, S.visited, livingBefore);
      }
      noteRoom(outcome, hits, aimCount, S.shots + 1);
    }
    if (S.role != Searcher::Role::Root) S.leave(outcome);
    if (outcome.fewestLeft >= 0 && (S.result.fewestLeft < 0 || outcome.fewestLeft < S.result.fewestLeft))
      S.result.fewestLeft = outcome.fewestLeft;
    if (!outcome.won && canPower) {
      // Plain shots found no win: search again from the first shot with the queue's powers too.
      S.result.plainSpent = spent(S.o.shotBudget);
      eng::logLine("autoplay: no win with plain shots; searching with powers");
      S.powers = true;
      if (budget) budget->store(S.o.powerBudget);
      continue;
    }
    if (S.powers)
      S.result.powerSpent = spent(S.o.powerBudget);
    else
      S.result.plainSpent = spent(S.o.shotBudget);
    S.result.won = outcome.won != 0;
    S.result.shots = outcome.shots;
    S.result.powerShots = outcome.powerShots;
    if (outcome.won) {
      std::error_code ec;
      fs::rename(S.solutionFile(outcome.writer), S.o.out, ec);
      S.result.narrowest = outcome.narrowest;
      S.result.narrowestOf = outcome.narrowestOf;
      S.result.narrowestShot = outcome.narrowestShot;
      S.result.roomHits = outcome.roomHits;
      S.result.roomAims = outcome.roomAims;
      S.result.roomShot = outcome.roomShot;
      for (int k = 0; k < outcome.shots && k < kRoomShots; ++k) S.result.roomByShot.push_back(outcome.roomByShot[k]);
    }
    S.host->quit(S.result.won ? 0 : 1);
    co_return;
  }
}

}  // namespace

Result runGame(const Options& opts, std::optional<std::vector<GridShot>> shots,
               std::optional<std::vector<Move>> measured = std::nullopt);

std::vector<GridShot> aimsAround(const GridShot& shot) {
  std::vector<GridShot> aims;
  for (int i = 0; i < kRoomSteps; ++i)
    for (int j = 0; j < kRoomSteps; ++j) {
      if (i == kRoomSteps / 2 && j == kRoomSteps / 2) continue;
      const double de = kRoomElevation * (2.0 * i / (kRoomSteps - 1) - 1);
      const double dp = kRoomPull * (2.0 * j / (kRoomSteps - 1) - 1);
      aims.push_back({shot.elevation + de, std::clamp(shot.power + dp, 0.0, 1.0)});
    }
  return aims;
}

std::vector<GridShot> shotGrid() {
  // Flat to steep, short to full pull: 15 elevations by 5 pulls.
  std::vector<GridShot> g;
  for (int e = -10; e <= 74; e += 6)
    for (double p : {0.6, 0.7, 0.8, 0.9, 1.0}) g.push_back({static_cast<double>(e), p});
  return g;
}

std::string firstShotTable(const std::vector<FirstShot>& shots) {
  if (shots.empty()) return {};
  // Cells in shotGrid() order: row by row of elevations, a pull a column.
  std::string t = "first shots, enemies killed (W won, L lost, ? did not end, . not played):\nelev ";
  char buf[32];
  for (std::size_t i = 0; i < shots.size() && i < static_cast<std::size_t>(kGridPulls); ++i) {
    std::snprintf(buf, sizeof buf, " %5.1f", shots[i].shot.power);
    t += buf;
  }
  for (std::size_t i = 0; i < shots.size(); ++i) {
    if (i % kGridPulls == 0) {
      std::snprintf(buf, sizeof buf, "\n%4g ", shots[i].shot.elevation);
      t += buf;
    }
    const auto& f = shots[i];
    static const char marks[] = {'W', ' ', 'L', '?', ' '};
    if (f.end == FirstShot::End::NotPlayed)
      std::snprintf(buf, sizeof buf, " %5s", ". ");
    else
      std::snprintf(buf, sizeof buf, " %4zu%c", f.killed.size(), marks[static_cast<int>(f.end)]);
    t += buf;
    if (i % kGridPulls == kGridPulls - 1 || i + 1 == shots.size())
      while (t.back() == ' ') t.pop_back();
  }
  return t + "\n";
}

std::vector<eng::ScriptedInput> shotTouches(std::uint64_t first, double px, double py, double ax, double ay) {
  using K = eng::ScriptedInput::Kind;
  return {{first, K::Down, px, py, {}},
          {first + kTouchGap, K::Move, ax, ay, {}},
          {first + 2 * kTouchGap, K::Up, ax, ay, {}}};
}

std::string scriptText(const std::vector<eng::ScriptedInput>& inputs, const std::vector<std::string>& comments) {
  std::ostringstream out;
  for (const auto& c : comments) out << "# " << c << "\n";
  char buf[128];
  for (const auto& e : inputs) {
    const char* kind = e.kind == eng::ScriptedInput::Kind::Down   ? "down"
                       : e.kind == eng::ScriptedInput::Kind::Move ? "move"
                       : e.kind == eng::ScriptedInput::Kind::Up   ? "up"
                                                                  : "key";
    if (e.kind == eng::ScriptedInput::Kind::Key) {
      out << e.frame << " key " << e.key << "\n";
      continue;
    }
    if (e.kind == eng::ScriptedInput::Kind::WaitReady) {
      out << e.frame << " wait ready\n";
      continue;
    }
    // Enough digits that the parsed double is the same number.
    std::snprintf(buf, sizeof buf, "%llu %s %.17g %.17g", static_cast<unsigned long long>(e.frame), kind, e.x, e.y);
    out << buf << "\n";
  }
  return out.str();
}

void prepareWorkFolder(const fs::path& folder, const fs::path& source, const std::vector<std::string>& levels) {
  fs::create_directories(folder);
  const fs::path root = fs::absolute(source);
  for (const auto& e : fs::directory_iterator(root)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || name == "config.lua" || name == "build" || name == "out" ||
        name.rfind("game-state", 0) == 0 || name == kListFile)
      continue;
    std::error_code ec;
    fs::create_symlink(e.path(), folder / name, ec);
  }
  std::ifstream in(root / "default.config.lua");
  std::ostringstream cfg;
  std::string line;
  bool wroteTest = false, wroteList = false;
  while (std::getline(in, line)) {
    if (line.rfind("TEST_GAMEPLAY =", 0) == 0) {
      line = "TEST_GAMEPLAY = true";
      wroteTest = true;
    } else if (line.rfind("TEST_GAMEPLAY_LIST_FILE =", 0) == 0) {
      line = std::string("TEST_GAMEPLAY_LIST_FILE = \"") + kListFile + "\"";
      wroteList = true;
    } else if (line.rfind("return", 0) == 0) {
      if (!wroteTest) cfg << "TEST_GAMEPLAY = true\n";
      if (!wroteList) cfg << "TEST_GAMEPLAY_LIST_FILE = \"" << kListFile << "\"\n";
      wroteTest = wroteList = true;
    }
    cfg << line << "\n";
  }
  std::ofstream(folder / "config.lua", std::ios::binary | std::ios::trunc) << cfg.str();
  std::ofstream list(folder / kListFile, std::ios::binary | std::ios::trunc);
  list << "return {\n";
  for (const auto& l : levels) list << "  " << lua::quotedString(l) << ",\n";
  list << "}\n";
}

Result search(const Options& opts) { return runGame(opts, std::nullopt); }

Result playShots(const Options& opts, const std::vector<GridShot>& shots) { return runGame(opts, shots); }

Result measureSolution(const Options& opts, const fs::path& solution) {
  std::ifstream in(solution);
  std::vector<Move> moves;
  Result bad;
  const std::string head = "# shot ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head, 0) != 0) continue;
    const auto colon = line.find(": ");
    const auto m = colon == std::string::npos ? std::nullopt : parseMove(line.substr(colon + 2));
    if (!m) {
      bad.error = "a shot autoplay does not know: " + line;
      return bad;
    }
    moves.push_back(*m);
  }
  if (moves.empty()) {
    bad.error = "no shots in " + solution.string();
    return bad;
  }
  return runGame(opts, std::nullopt, moves);
}

Result runGame(const Options& opts, std::optional<std::vector<GridShot>> shots,
               std::optional<std::vector<Move>> measured) {
  Searcher S;
  S.o = opts;
  S.scripted = std::move(shots);
  S.measured = std::move(measured);
  void* shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  budget = shared == MAP_FAILED ? nullptr : new (shared) std::atomic<int>(opts.shotBudget);
  S.o.out = fs::absolute(opts.out);
  const fs::path back = fs::current_path();
  char tmpl[] = "/tmp/pelloquin-autoplay-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    S.result.error = "cannot make a working folder";
    return S.result;
  }
  const fs::path work = tmpl;
  prepareWorkFolder(work, fs::absolute(opts.source), {opts.level});
  fs::current_path(work);

  // The game's log goes to a file; the caller's output stays for the result.
  std::fflush(nullptr);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  const fs::path logPath = S.o.out.string() + ".log";
  const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (logFd >= 0) {
    ::dup2(logFd, 1);
    ::dup2(logFd, 2);
    ::close(logFd);
  }
  // The game's log goes on to the file; a level that cannot load ends the search at once.
  loadFailure.clear();
  auto previousSink = eng::setLogSink([](std::string_view line) {
    if (loadFailure.empty() && line.rfind("error: the level could not be loaded", 0) == 0) loadFailure = line;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  });
  {
    eng::HostOptions ho;
    ho.headless = true;
    ho.seed = opts.seed;
    ho.draw = false;
    eng::Host host(ho);
    game::Game g(host);
    S.host = &host;
    S.game = &g;
    if (!g.start()) {
      S.result.error = "the game did not start";
    } else {
      game::util::runInThread(drive(S));
      g.run();
    }
    host.closeAudioForExit();
  }
  eng::setLogSink(std::move(previousSink));
  std::fflush(nullptr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(savedOut);
  ::close(savedErr);
  fs::current_path(back);
  if (!S.result.error.empty()) {
    // The first error line of the game's log says more.
    std::ifstream log(logPath);
    std::string line;
    while (std::getline(log, line))
      if (line.rfind("error:", 0) == 0) {
        S.result.error += " (" + line + ")";
        break;
      }
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  if (budget) ::munmap(budget, sizeof(std::atomic<int>));
  budget = nullptr;
  return S.result;
}

}  // namespace autoplay
