// The autoplay search on a fixture level through the real game: it finds a win, the touches it
// writes replay the same win in a fresh game, and a level that cannot be won ends with no win.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/log.hpp"
#include "lib/autoplay_search.hpp"
#include "support/game_run.hpp"
#include "support/temp_dir.hpp"

namespace {
namespace fs = std::filesystem;

constexpr const char* kLevel = "tests/fixtures/levels/autoplay-level.lua";

// A search of LEVEL under SOURCE that writes its win to OUT.
autoplay::Options searchOf(std::string level, fs::path source, fs::path out) {
  autoplay::Options o;
  o.level = std::move(level);
  o.source = std::move(source);
  o.out = std::move(out);
  return o;
}

std::string read(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replays an input script through the game binary (`pelloquin --headless --seed 1 --input FILE`)
// in a working folder set up for the one level; the run's first "test level " line, empty when the
// run failed or logged none.
std::string replayThroughBinary(const fs::path& dir, const fs::path& source, const std::string& level,
                                const fs::path& script, int frames, const std::string& options = "") {
  autoplay::prepareWorkFolder(dir, source, {level});
  const std::string cmd = "cd '" + dir.string() + "' && '" + PELLOQUIN_GAME_BINARY + "' --headless --seed 1 --frames " +
                          std::to_string(frames) + options + " --input '" + script.string() + "' > out.log 2>&1";
  if (std::system(cmd.c_str()) != 0) return {};
  std::ifstream log(dir / "out.log");
  for (std::string line; std::getline(log, line);)
    if (line.rfind("test level ", 0) == 0) return line;
  return {};
}

// The frame of a solution's "# won at frame N" line (0 without one).
std::uint64_t wonAtFrame(const std::string& solution) {
  const std::string head = "# won at frame ";
  const auto at = solution.find(head);
  return at == std::string::npos ? 0 : std::strtoull(solution.c_str() + at + head.size(), nullptr, 10);
}

// The frames of the touches that go down after the first shot's release (the shot: the first drag).
std::vector<std::uint64_t> downsAfterTheFirstShot(const std::string& solution) {
  std::string error;
  const auto script = eng::parseInputScript(solution, error);
  std::vector<std::uint64_t> downs;
  bool dragged = false, released = false;
  for (const auto& e : script.value_or(std::vector<eng::ScriptedInput>{})) {
    if (released && e.kind == eng::ScriptedInput::Kind::Down) downs.push_back(e.frame);
    if (dragged && e.kind == eng::ScriptedInput::Kind::Up) released = true;
    dragged = dragged || e.kind == eng::ScriptedInput::Kind::Move;
  }
  return downs;
}

TEST(AutoplayTouches, ScriptTextReadsBackAsTheSameTouches) {
  auto t = autoplay::shotTouches(120, 101.25, 333.125, 1.0 / 3, -7.5);
  const auto text = autoplay::scriptText(t, {"a comment"});
  std::string error;
  auto back = eng::parseInputScript(text, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ((*back)[i].frame, t[i].frame);
    EXPECT_EQ((*back)[i].kind, t[i].kind);
    EXPECT_EQ((*back)[i].x, t[i].x);  // exactly: the replay must aim the same shot
    EXPECT_EQ((*back)[i].y, t[i].y);
  }
  EXPECT_EQ((*back)[0].kind, eng::ScriptedInput::Kind::Down);
  EXPECT_EQ((*back)[2].kind, eng::ScriptedInput::Kind::Up);
}

struct AutoplayRun : testsupport::GameRun {};

TEST_F(AutoplayRun, FindsAWinThatReplaysInAFreshGame) {
  testsupport::TempDir out{"autoplay"};
  auto o = searchOf(kLevel, source, out.fsPath() / "solution.txt");
  const auto r = autoplay::search(o);
  ASSERT_TRUE(r.error.empty()) << r.error << "\n" << read(o.out.string() + ".log");
  ASSERT_TRUE(r.won) << read(o.out.string() + ".log");
  EXPECT_GE(r.shots, 1);
  EXPECT_LE(r.shots, 3);
  EXPECT_EQ(r.gridSize, static_cast<int>(autoplay::shotGrid().size()));
  EXPECT_GT(r.gridKills, 0);
  EXPECT_LT(r.gridKills, r.gridSize);
  // The first shots cell by cell: those that kill make the grid's count, a win kills every pig,
  // and the win's narrowest step is as narrow as the first shots that win (the fixture's plank
  // house falls to one shot).
  ASSERT_EQ(r.firstShots.size(), autoplay::shotGrid().size());
  int killing = 0, winning = 0;
  for (const auto& f : r.firstShots) {
    using End = autoplay::FirstShot::End;
    ASSERT_NE(f.end, End::NotPlayed);
    if (f.end == End::Won) {
      ++winning;
      EXPECT_EQ(static_cast<int>(f.killed.size()), r.enemies);
    }
    if (f.end == End::Won || (f.end != End::NotEnded && !f.killed.empty())) ++killing;
    for (int k : f.killed) EXPECT_TRUE(k >= 1 && k <= r.enemies) << k;
  }
  EXPECT_EQ(killing, r.gridKills);
  ASSERT_EQ(r.shots, 1);
  EXPECT_EQ(r.narrowest, winning);
  EXPECT_EQ(r.narrowestOf, r.gridSize);
  EXPECT_EQ(r.narrowestShot, 1);
  // The table a designer reads: two heading lines, a row an elevation, a W a winning cell.
  const std::string table = autoplay::firstShotTable(r.firstShots);
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), autoplay::kGridElevations + 2) << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), 'W'), winning + 1) << table;  // and the legend's
  const std::string solution = read(o.out);
  // Every shot waits for the cannon in the replay.
  std::size_t waits = 0;
  for (std::size_t at = 0; (at = solution.find(" wait ready\n", at)) != std::string::npos; ++at) ++waits;
  EXPECT_EQ(waits, static_cast<std::size_t>(r.shots)) << solution;
  // The room of the one shot: of the aims around it, those that win when played as the level's
  // first shot in a game of their own are the ones the search counted.
  EXPECT_EQ(r.gridWins, winning);
  ASSERT_EQ(r.roomAims, static_cast<int>(autoplay::aimsAround({0, 0}).size()));
  EXPECT_GE(r.roomAims, 24);
  ASSERT_EQ(r.roomByShot, std::vector<int>{r.roomHits});
  EXPECT_EQ(r.roomShot, 1);
  double elevation = 0, pull = 0;
  ASSERT_EQ(std::sscanf(solution.c_str() + solution.find("# shot 1: "), "# shot 1: elevation %lf, pull %lf", &elevation,
                        &pull),
            2)
      << solution;
  int around = 0;
  for (const auto& aim : autoplay::aimsAround({elevation, pull})) {
    autoplay::Options a = o;
    a.out = out.fsPath() / "aim.txt";
    around += autoplay::playShots(a, {aim}).won ? 1 : 0;
  }
  EXPECT_EQ(around, r.roomHits);
  EXPECT_GT(r.roomHits, 0);  // the plank house falls to more than one exact aim
  // Given shots instead of a search: three straight up lose the level.
  autoplay::Options l = o;
  l.out = out.fsPath() / "loss.txt";
  const auto lost = autoplay::playShots(l, {{90, 1}, {90, 1}, {90, 1}});
  EXPECT_FALSE(lost.won);
  EXPECT_EQ(lost.shots, 3);
  EXPECT_NE(read(l.out).find("lost after 3 shots"), std::string::npos) << read(l.out);
  EXPECT_NE(solution.find("won in " + std::to_string(r.shots) + " shots"), std::string::npos) << solution;

  // The replay: the game as `pelloquin --headless --seed 1 --input FILE` runs it, in the same
  // working folder set-up, logs the win.
  autoplay::prepareWorkFolder(tmp.fsPath() / "replay", source, {kLevel});
  fs::current_path(tmp.fsPath() / "replay");
  eng::HostOptions ho;
  ho.headless = true;
  ho.seed = 1;
  ho.inputFile = o.out.string();
  ho.frames = 20000;
  host = std::make_unique<eng::Host>(ho);
  std::string error;
  ASSERT_TRUE(host->loadInputScript(error)) << error;
  game = std::make_unique<game::Game>(*host);
  ASSERT_TRUE(game->start());
  eng::LogCapture log;
  // Frames of the replay to look at: the level waiting for the shot, and the shot in flight.
  fs::create_directories(source / "out");
  host->captureFrame(200, (source / "out/autoplay-fixture-ready.png").string());
  host->captureFrame(250, (source / "out/autoplay-fixture-shot.png").string());
  run([&]() -> eng::Task<> { co_await until([&] { return log.contains("test level "); }, 20000); });
  EXPECT_TRUE(log.contains(std::string("test level won: ") + kLevel)) << solution;
  EXPECT_FALSE(log.contains("test level lost"));
}

// Asked for more room than the quickest win leaves, the search weighs other winning aims and lines
// of more shots and keeps the roomiest it finds: never narrower than the quickest, its room the one
// the written line measures again, and one solution left beside the log.
TEST_F(AutoplayRun, AskedForRoomKeepsARoomierLineAndWritesThatLine) {
  testsupport::TempDir out{"autoplay-roomy"};
  auto o = searchOf(kLevel, source, out.fsPath() / "quickest.txt");
  const auto quickest = autoplay::search(o);
  ASSERT_TRUE(quickest.won) << read(o.out.string() + ".log");
  ASSERT_LT(quickest.roomHits, quickest.roomAims);
  autoplay::Options roomy = o;
  roomy.out = out.fsPath() / "roomy.txt";
  roomy.minRoom = 100;
  const auto r = autoplay::search(roomy);
  ASSERT_TRUE(r.won) << read(roomy.out.string() + ".log");
  EXPECT_GE(r.roomHits, quickest.roomHits);
  // The quickest win's cell lies near the edge of the aims that win; the middle of them, between
  // the grid's cells, wins from every aim around it.
  EXPECT_EQ(r.roomHits, r.roomAims);
  ASSERT_EQ(r.roomByShot.size(), static_cast<std::size_t>(r.shots));
  EXPECT_EQ(r.roomHits, *std::min_element(r.roomByShot.begin(), r.roomByShot.end()));
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(out.fsPath())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"quickest.txt", "quickest.txt.log", "roomy.txt", "roomy.txt.log"}));
  autoplay::Options m = roomy;
  m.out = out.fsPath() / "measure.txt";
  const auto again = autoplay::measureSolution(m, roomy.out);
  ASSERT_TRUE(again.error.empty()) << again.error;
  EXPECT_TRUE(again.won);
  EXPECT_EQ(again.shots, r.shots);
  EXPECT_EQ(again.roomByShot, r.roomByShot);
}

// A mansion of two storeys whose pig is in reach only from the upper cannon: the search's first
// shot kills nothing but takes the wolf up the well into that cannon, the second wins from there.
TEST(AutoplayStoreys, ClimbsIntoTheCannonFromWhichThePigIsInReach) {
  testsupport::TempDir out{"autoplay-storeys"};
  auto o = searchOf("tests/fixtures/levels/autoplay-storeys.lua", fs::current_path(), out.fsPath() / "solution.txt");
  const auto r = autoplay::search(o);
  ASSERT_TRUE(r.error.empty()) << r.error << "\n" << read(o.out.string() + ".log");
  EXPECT_EQ(r.gridKills, 0);  // nothing dies from the ground floor
  ASSERT_TRUE(r.won) << read(o.out.string() + ".log");
  EXPECT_EQ(r.shots, 2);
  // The narrow step is the climb: of the first shots that leave the pig standing, only those that
  // take the wolf into the upper cannon do as well as the branch's.
  const auto goOn = std::count_if(r.firstShots.begin(), r.firstShots.end(), [](const autoplay::FirstShot& f) {
    return f.end == autoplay::FirstShot::End::GoesOn;
  });
  EXPECT_EQ(r.narrowestShot, 1);
  EXPECT_EQ(r.narrowestOf, r.gridSize);
  EXPECT_GE(r.narrowest, 1);
  EXPECT_LT(r.narrowest, goOn);
  // Room at both shots, the climb's counted as climbs: the smallest is the one reported.
  ASSERT_EQ(r.roomByShot.size(), 2u);
  for (int h : r.roomByShot) EXPECT_TRUE(h >= 0 && h <= r.roomAims) << h;
  EXPECT_EQ(r.roomHits, *std::min_element(r.roomByShot.begin(), r.roomByShot.end()));
  EXPECT_EQ(r.roomByShot[static_cast<std::size_t>(r.roomShot - 1)], r.roomHits);
  // The committed line measured again without a search: the same rooms and the same grid.
  autoplay::Options m = o;
  m.out = out.fsPath() / "measure.txt";
  const auto again = autoplay::measureSolution(m, o.out);
  ASSERT_TRUE(again.error.empty()) << again.error;
  EXPECT_TRUE(again.won);
  EXPECT_EQ(again.shots, r.shots);
  EXPECT_EQ(again.roomByShot, r.roomByShot);
  EXPECT_EQ(again.roomHits, r.roomHits);
  EXPECT_EQ(again.gridKills, r.gridKills);
  EXPECT_EQ(again.gridWins, r.gridWins);
  EXPECT_FALSE(fs::exists(m.out));  // a measure writes no solution
}

}  // namespace

namespace {

// The fixture through the game binary itself, `pelloquin --headless --seed 1 --input FILE` with the
// level-list test on and nothing drawn (as the solutions' replay runs it): the search's win replays
// as a win, three shots straight up as a loss.
TEST(AutoplayBinary, TheGameReplaysTheFixturesWinAndLoss) {
  const fs::path source = fs::current_path();
  testsupport::TempDir tmp{"autoplay-binary"};
  auto o = searchOf(kLevel, source, tmp.fsPath() / "win.txt");
  const auto won = autoplay::search(o);
  ASSERT_TRUE(won.won) << won.error;
  o.out = tmp.fsPath() / "loss.txt";
  const auto lost = autoplay::playShots(o, {{90, 1}, {90, 1}, {90, 1}});
  ASSERT_FALSE(lost.won) << read(o.out);
  EXPECT_EQ(lost.shots, 3);
  struct Row {
    const char* script;
    std::string want;
  };
  for (const Row& r : {Row{"win.txt", std::string("test level won: ") + kLevel + " score "},
                       Row{"loss.txt", std::string("test level lost: ") + kLevel + " score "}}) {
    SCOPED_TRACE(r.script);
    const std::string first = replayThroughBinary(tmp.fsPath() / (std::string("run-") + r.script), source, kLevel,
                                                  tmp.fsPath() / r.script, 4000, " --no-draw");
    EXPECT_EQ(first.rfind(r.want, 0), 0u) << first;
  }
}

}  // namespace

namespace {

constexpr const char* kPowerLevel = "tests/fixtures/levels/autoplay-power-level.lua";

// Two pigs shut in boxes of ground and a queue of two teleports: plain shots never win, and the
// search with powers taps each teleport into the cannon and touches the pig in flight. The win
// replays through the game binary.
TEST_F(AutoplayRun, PowersWinWherePlainShotsCannotAndTheWinReplays) {
  testsupport::TempDir out{"autoplay-power"};
  auto o = searchOf(kPowerLevel, source, out.fsPath() / "plain.txt");
  o.shotBudget = 75;
  o.powerBudget = 0;
  const auto plain = autoplay::search(o);
  ASSERT_TRUE(plain.error.empty()) << plain.error;
  EXPECT_FALSE(plain.won);
  EXPECT_EQ(plain.gridKills, 0);
  EXPECT_EQ(plain.powerSpent, 0);
  EXPECT_FALSE(fs::exists(o.out));

  o.shotBudget = 75;
  o.powerBudget = 600;
  o.out = out.fsPath() / "win.txt";
  const auto r = autoplay::search(o);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.won) << read(o.out.string() + ".log");
  EXPECT_EQ(r.shots, 2);
  EXPECT_EQ(r.powerShots, 2);
  EXPECT_EQ(r.plainSpent, 75);
  EXPECT_GT(r.powerSpent, 0);
  EXPECT_LE(r.powerSpent, 600);
  const std::string solution = read(o.out);
  EXPECT_NE(solution.find("# shot 1: teleport loaded"), std::string::npos) << solution;
  EXPECT_NE(solution.find("# shot 2: teleport loaded"), std::string::npos) << solution;
  // Measured again from its "# shot" lines (power, aim, the touch in flight): the same line, the
  // same rooms.
  {
    autoplay::Options m = o;
    m.out = out.fsPath() / "measure.txt";
    const auto again = autoplay::measureSolution(m, o.out);
    ASSERT_TRUE(again.error.empty()) << again.error;
    EXPECT_TRUE(again.won);
    EXPECT_EQ(again.roomByShot, r.roomByShot);
  }

  // Frames to look at: the first teleport's tap (the first touch down after the shot's drag) and
  // the wolf among the pigs a few frames later.
  const auto downs = downsAfterTheFirstShot(solution);
  ASSERT_FALSE(downs.empty()) << solution;
  const std::uint64_t tap = downs.front();
  fs::create_directories(source / "out");
  const std::string captures =
      " --capture " + std::to_string(tap) + ":'" + (source / "out/autoplay-power-tap.png").string() + "' --capture " +
      std::to_string(tap + 4) + ":'" + (source / "out/autoplay-power-after.png").string() + "'";
  ASSERT_GT(wonAtFrame(solution), 0u) << solution;
  const int frames = static_cast<int>(wonAtFrame(solution)) + 60;
  const std::string first = replayThroughBinary(out.fsPath() / "replay", source, kPowerLevel, o.out, frames, captures);
  EXPECT_EQ(first.rfind(std::string("test level won: ") + kPowerLevel + " score ", 0), 0u) << first << "\n" << solution;
}

}  // namespace

namespace {

// Each power the queue gives, as the search uses it: the plank-house fixture with three of one
// power-up in its queue, the plain search cut to one shot, is won by a first shot with that power
// (tapped into the cannon, and for a power set off by a touch, tapped or held in flight), and the
// win replays through the game binary. Teleport has the boxed fixture above.
struct AutoplayPower : testing::TestWithParam<const char*> {};

TEST_P(AutoplayPower, TheSearchWinsWithThePowerAndTheWinReplays) {
  const std::string power = GetParam();
  const fs::path source = fs::current_path();
  testsupport::TempDir tmp{"autoplay-" + power};
  // A content root of the repository's entries and one more definition: the fixture's level with
  // the power-up in its queue.
  const fs::path root = tmp.fsPath() / "source";
  fs::create_directories(root);
  for (const auto& e : fs::directory_iterator(source)) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name[0] == '.' || name == "build" || name == "out") continue;
    fs::create_symlink(e.path(), root / name);
  }
  std::string definition = read(source / kLevel);
  const std::string empty = "queue = {},";
  const auto at = definition.find(empty);
  ASSERT_NE(at, std::string::npos) << definition;
  definition.replace(at, empty.size(), "queue = { { powerup = \"" + power + "\", amount = 3 } },");
  const std::string level = "autoplay-" + power + ".lua";
  std::ofstream(root / level) << definition;

  auto o = searchOf(level, root, tmp.fsPath() / "win.txt");
  o.shotBudget = 1;
  o.powerBudget = 400;
  const auto r = autoplay::search(o);
  ASSERT_TRUE(r.error.empty()) << r.error;
  ASSERT_TRUE(r.won) << read(o.out.string() + ".log");
  EXPECT_EQ(r.shots, 1);
  EXPECT_EQ(r.powerShots, 1);
  const std::string solution = read(o.out);
  EXPECT_NE(solution.find("# shot 1: " + power + " loaded"), std::string::npos) << solution;
  // The touches after the shot's release are the power's own: none for fire and powerball.
  const bool touched = power != "fire" && power != "powerball";
  EXPECT_EQ(downsAfterTheFirstShot(solution).size(), touched ? 1u : 0u) << solution;
  ASSERT_GT(wonAtFrame(solution), 0u) << solution;
  const int frames = static_cast<int>(wonAtFrame(solution)) + 60;
  const std::string first = replayThroughBinary(tmp.fsPath() / "replay", root, level, o.out, frames, " --no-draw");
  EXPECT_EQ(first.rfind("test level won: " + level + " score ", 0), 0u) << first << "\n" << solution;
}

INSTANTIATE_TEST_SUITE_P(Powers, AutoplayPower,
                         testing::Values("fire", "powerball", "bomb", "multibomb", "rocket", "steering", "balloon"),
                         [](const testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

}  // namespace
