#include "lib/autoplay_search.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <sstream>

#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/elements/layer_element.hpp"
#include "code/kinds/sprite.hpp"
#include "code/util/util.hpp"
#include "engine/host.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/task.hpp"
#include "rigs/gameplay/cannon_aim.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/start/game.hpp"

namespace autoplay {
namespace fs = std::filesystem;
using Play = game::PlayMachine::Play;

namespace {

constexpr const char* kListFile = "level-list.lua";
constexpr double kDeg = std::numbers::pi / 180;
constexpr int kLoadFrames = 3600;       // the level must reach its first shot within a minute
constexpr int kTouchGap = 3;            // frames between a shot's down, drag and release
constexpr int kTutorialTapAfter = 45;   // the card fades in for half a second first

std::string luaQuoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    q += c;
  }
  return q + "\"";
}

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

// What a probe child reports about its shot.
struct ProbeReport {
  int stop = static_cast<int>(Stop::Stuck);
  int living = 0;
  int score = 0;
  std::uint64_t frame = 0;  // the frame it stopped at
  int cannon = -1;          // the cannon the wolf waits in then (its place in the scene's list)
};

struct BranchReport {
  int won = 0;
  int shots = 0;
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
  GridShot shot;
  std::vector<eng::ScriptedInput> touches;
  ProbeReport report;
};

// The search's state in one process. Forked children inherit it and go on from there.
struct Searcher {
  Options o;
  eng::Host* host = nullptr;
  game::Game* game = nullptr;
  enum class Role { Root, Branch, Probe } role = Role::Root;
  int reportFd = -1;
  std::vector<eng::ScriptedInput> touches;  // every touch given so far, in frame order
  int shots = 0;                            // shots given so far
  Result result;
  bool firstDecision = true;
  std::optional<std::vector<GridShot>> scripted;  // playShots: these shots, no search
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

  // A probe or branch child is done: it reports and leaves at once (no clean-up of a copied game).
  template <class T>
  [[noreturn]] void leave(const T& report) {
    if (reportFd >= 0) writeAll(reportFd, report);
    std::fflush(nullptr);
    ::_exit(0);
  }

  void writeSolution(const std::vector<eng::ScriptedInput>& all, int shotCount, std::uint64_t wonAt) {
    std::vector<std::string> comments = {
        "autoplay: " + o.level + " seed " + std::to_string(o.seed) + ": won in " + std::to_string(shotCount) +
            " shots",
        "won at frame " + std::to_string(wonAt)};
    std::ofstream f(o.out, std::ios::binary | std::ios::trunc);
    f << scriptText(all, comments);
  }
};

// The current cannon's place in the scene's list of cannons (-1: none).
int cannonIndex(const game::GameplayScene& s) {
  const auto it = std::find(s.cannons.begin(), s.cannons.end(), s.currentCannon);
  return it == s.cannons.end() ? -1 : static_cast<int>(it - s.cannons.begin());
}

// The view has come to the cannon and the queue's pulse is over: the play machine takes touches.
bool framed(const game::GameplayScene& s) {
  if (s.queueRig && s.queueRig->isPulsing()) return false;
  return !s.playCamera || s.playCamera->fitter->getFitDistance() < 15;
}

// Plays on until the wolf waits in a cannon ready for a touch (after having left it, when
// `mustLeave`), or the level ends, or `limit` frames pass. Map and power tutorials are tapped away
// (the taps are part of the touches).
eng::Task<Stop> advance(Searcher& S, bool mustLeave, int limit) {
  bool left = !mustLeave;
  int readyFrames = 0, tutorialFrames = 0;
  for (int i = 0; i < limit; ++i) {
    co_await eng::nextFrame();
    auto s = S.scene();
    if (!s) continue;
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
    const bool ready = left && p == Play::InCannon && framed(*s) && s->livingEnemies > 0 &&
                       std::dynamic_pointer_cast<game::GameplayCannon>(s->currentCannon) != nullptr;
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

// Better first: a win (sooner), then fewer enemies left, then more points. A cannon's last shot
// is best spent on a move into a cannon the wolf has not waited in on this branch (in a mansion
// the pigs of the next storey are in reach only from its cannon): then that comes before points.
bool better(const Candidate& a, const Candidate& b, const std::vector<int>& visited, bool lastShot) {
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

// Plays every grid shot in a child of its own, at most `workers` at once. Returns in the probe
// children too (with the probe's role and its shot given): the caller plays on in both.
std::vector<Candidate> probe(Searcher& S, const game::GameplayScene& s, bool& isProbe) {
  std::vector<Candidate> cands;
  const std::uint64_t first = S.frame() + 1;
  for (const auto& g : shotGrid()) cands.push_back({g, touchesFor(s, g, first), {}});
  std::map<pid_t, std::pair<std::size_t, int>> running;  // pid -> candidate, read end
  auto reap = [&] {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    auto it = running.find(pid);
    if (it == running.end()) return;
    ProbeReport r;
    if (readAll(it->second.second, r)) cands[it->second.first].report = r;
    ::close(it->second.second);
    running.erase(it);
  };
  for (std::size_t i = 0; i < cands.size(); ++i) {
    while (static_cast<int>(running.size()) >= std::max(1, S.o.workers)) reap();
    if (budget && budget->fetch_sub(1) <= 0) break;  // the search has spent its shots
    int fds[2];
    if (::pipe(fds) != 0) continue;
    const pid_t pid = forkSearch();
    if (pid == 0) {
      ::close(fds[0]);
      for (auto& [p, r] : running) ::close(r.second);
      S.role = Searcher::Role::Probe;
      S.reportFd = fds[1];
      S.give(cands[i].touches);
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
  if (S.scripted) {
    // Given shots, one at each moment the cannon is ready, until the level ends.
    std::vector<eng::ScriptedInput> given;
    for (std::size_t k = 0; stop == Stop::Ready && k < S.scripted->size(); ++k) {
      const auto t = touchesFor(*S.scene(), (*S.scripted)[k], S.frame() + 1);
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
    auto cands = probe(S, *s, isProbe);
    if (isProbe) {
      // This child plays its one shot and reports where it got.
      const Stop st = co_await advance(S, true, S.o.maxShotFrames);
      ProbeReport r;
      r.stop = static_cast<int>(st);
      auto now = S.scene();
      r.living = now ? now->livingEnemies : livingBefore;
      r.score = now ? now->score : 0;
      r.frame = S.frame();
      r.cannon = now ? cannonIndex(*now) : -1;
      S.leave(r);
    }
    if (std::find(S.visited.begin(), S.visited.end(), cannonIndex(*s)) == S.visited.end())
      S.visited.push_back(cannonIndex(*s));
    const bool lastShot = s->currentCannon->asCannon()->getRemaining() <= 1;
    if (S.firstDecision && S.role == Searcher::Role::Root) {
      // A level of many cannons (a mansion) plays far more shots than a level of one: the budget
      // then covers the grid at each of its shots twice over.
      int shotsGiven = 0;
      for (const auto& c : s->cannons) shotsGiven += c->asCannon()->getRemaining();
      const int need = 2 * static_cast<int>(cands.size()) * shotsGiven;
      if (budget && need > S.o.shotBudget) budget->fetch_add(need - S.o.shotBudget);
    }
    s.reset();
    if (S.firstDecision && S.role == Searcher::Role::Root) {
      S.result.gridSize = static_cast<int>(cands.size());
      for (const auto& c : cands)
        if (c.report.stop == static_cast<int>(Stop::Won) ||
            (c.report.stop != static_cast<int>(Stop::Stuck) && c.report.living < livingBefore))
          ++S.result.gridKills;
    }
    S.firstDecision = false;
    {
      int count[4] = {0, 0, 0, 0};
      for (const auto& c : cands) ++count[std::clamp(c.report.stop, 0, 3)];
      eng::logLine("autoplay: shot " + std::to_string(S.shots + 1) + " with " + std::to_string(livingBefore) +
                   " enemies: " + std::to_string(count[1]) + " won, " + std::to_string(count[0]) + " go on, " +
                   std::to_string(count[2]) + " lost, " + std::to_string(count[3]) + " did not end");
    }
    std::stable_sort(cands.begin(), cands.end(),
                     [&](const Candidate& a, const Candidate& b) { return better(a, b, S.visited, lastShot); });
    BranchReport outcome;
    if (!cands.empty() && cands.front().report.stop == static_cast<int>(Stop::Won)) {
      auto all = S.touches;
      all.insert(all.end(), cands.front().touches.begin(), cands.front().touches.end());
      outcome = {1, S.shots + 1};
      S.writeSolution(all, outcome.shots, cands.front().report.frame);
    } else {
      // Follow the best shots that leave the level going, one distinct outcome each.
      std::vector<const Candidate*> follow;
      for (const auto& c : cands) {
        if (c.report.stop != static_cast<int>(Stop::Ready)) continue;
        const bool seen = std::any_of(follow.begin(), follow.end(), [&](const Candidate* f) {
          return f->report.living == c.report.living && f->report.score == c.report.score &&
                 f->report.cannon == c.report.cannon;
        });
        if (seen) continue;
        follow.push_back(&c);
        // Wider at the first shots, where a different start changes most.
        const int width = S.shots == 0 ? S.o.branches : S.shots == 1 ? std::min(2, S.o.branches) : 1;
        if (static_cast<int>(follow.size()) >= width) break;
      }
      bool isBranch = false;
      for (const Candidate* c : follow) {
        int fds[2];
        if (::pipe(fds) != 0) break;
        const pid_t pid = forkSearch();
        if (pid == 0) {
          ::close(fds[0]);
          S.role = Searcher::Role::Branch;
          S.reportFd = fds[1];
          S.give(c->touches);
          S.shots += 1;
          isBranch = true;
          break;
        }
        ::close(fds[1]);
        BranchReport r;
        const bool got = pid > 0 && readAll(fds[0], r);
        ::close(fds[0]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        if (got && r.won) {
          outcome = r;
          break;
        }
      }
      if (isBranch) {
        // This child has given its shot: play to the next decision and search on from there.
        const Stop st = co_await advance(S, true, S.o.maxShotFrames);
        if (st != Stop::Ready) S.leave(BranchReport{});
        continue;
      }
    }
    if (S.role != Searcher::Role::Root) S.leave(outcome);
    S.result.won = outcome.won != 0;
    S.result.shots = outcome.shots;
    S.host->quit(S.result.won ? 0 : 1);
    co_return;
  }
}

}  // namespace

Result runGame(const Options& opts, std::optional<std::vector<GridShot>> shots);

std::vector<GridShot> shotGrid() {
  // Flat to steep, short to full pull: 15 elevations by 5 pulls.
  std::vector<GridShot> g;
  for (int e = -10; e <= 74; e += 6)
    for (double p : {0.6, 0.7, 0.8, 0.9, 1.0}) g.push_back({static_cast<double>(e), p});
  return g;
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
  for (const auto& l : levels) list << "  " << luaQuoted(l) << ",\n";
  list << "}\n";
}

Result search(const Options& opts) { return runGame(opts, std::nullopt); }

Result playShots(const Options& opts, const std::vector<GridShot>& shots) { return runGame(opts, shots); }

Result runGame(const Options& opts, std::optional<std::vector<GridShot>> shots) {
  Searcher S;
  S.o = opts;
  S.scripted = std::move(shots);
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
