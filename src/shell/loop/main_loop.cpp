/*
 * Runs the game's screens as a state machine of coroutines: run() awaits one step at a time, and
 * each step returns the next state, mostly from the last event of the scene it showed. Steps pass
 * data through members: mapRecord carries the chosen level from the world map to gameplay, while
 * toMainMenu and backFromWorld steer the way back to the title. The main screens' scene pointers
 * are members too, so a scene can outlive its step until it is replaced or reset. A level that
 * fails to load leads back to the map, and the level-list and memory tests share its error
 * reporting.
 */
#include "shell/loop/main_loop.hpp"

#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "engine/log.hpp"
#include "lua/error.hpp"
#include "shell/levels/level_texts.hpp"

namespace game {

eng::Task<> MainLoop::run(bool overworldTest) {
  State s = overworldTest ? State::Overworld : State::Splash;
  while (s != State::End) {
    switch (s) {
      case State::Splash: s = co_await splash(); break;
      case State::Menu: s = co_await menu(); break;
      case State::WorldSelect: s = co_await worldSelectStep(); break;
      case State::Overworld: s = co_await overworldStep(overworldTest); break;
      case State::Gameplay: s = co_await gameplayStep(); break;
      case State::End: break;
    }
  }
}

eng::Task<MainLoop::State> MainLoop::splash() {
  trail.push_back("splash");
  // Kept in a member because menu() still waits on this scene after the step has ended.
  menuSplash = nav_->loadScene(scenes.splash);
  co_await menuSplash->navGoto();
  if (services_.reportAchievementStatus) services_.reportAchievementStatus();
  co_return State::Menu;
}

eng::Task<MainLoop::State> MainLoop::menu() {
  trail.push_back("menu");
  menuMain = nav_->loadScene(scenes.main);
  co_await menuMain->waitEvent(events::LOADED);
  // The splash stays for at least its second and until the title screen has loaded.
  if (!backFromWorld && menuSplash) co_await menuSplash->waitEvent(events::SPLASH_DONE);
  if (menuMain->start) menuMain->start();
  co_await menuMain->navGoto();
  co_await menuMain->waitEvent();
  // Both flags are cleared only after the title's event, since the splash wait above depends on
  // backFromWorld.
  backFromWorld = false;
  toMainMenu = false;
  if (menuMain->lastEvent == events::MENU_PLAY) co_return State::WorldSelect;
  co_return State::Menu;
}

eng::Task<MainLoop::State> MainLoop::worldSelectStep() {
  trail.push_back("world select");
  // After a main-menu request from the map this step only passes through: no scene is loaded,
  // though the trail still records "world select".
  if (!toMainMenu) {
    worldSelect = nav_->loadScene(scenes.world);
    co_await worldSelect->waitEvent(events::LOADED);
    if (worldSelect->start) worldSelect->start();
    co_await worldSelect->navGoto();
    co_await worldSelect->waitEvent();
  }
  if (toMainMenu || (worldSelect && worldSelect->lastEvent == events::WORLD_BACK)) {
    backFromWorld = true;
    toMainMenu = false;
    co_return State::Menu;
  }
  co_return State::Overworld;
}

std::vector<lua::Value> MainLoop::overworldArgs() const {
  // Both slots exist from the start, so an unset service leaves a nil in its place and the other
  // argument keeps its position.
  std::vector<lua::Value> a(2);
  if (services_.wolfWorldFile) a[0] = lua::Value(services_.wolfWorldFile());
  if (services_.wolfWorldNodeId) a[1] = lua::Value(services_.wolfWorldNodeId());
  return a;
}

std::vector<lua::Value> MainLoop::gameplayArgs() const {
  // The order is level, difficulty, node name; a missing difficulty stays nil so that the node
  // name remains third.
  std::vector<lua::Value> a(3);
  a[0] = mapRecord.level;
  if (mapRecord.difficulty) a[1] = lua::Value(*mapRecord.difficulty);
  if (mapRecord.node) a[2] = lua::Value(mapRecord.node->name);
  return a;
}

eng::Task<> MainLoop::showLoading() {
  menuLoading = nav_->loadScene(scenes.loading);
  co_await menuLoading->navGoto();
}

eng::Task<MainLoop::State> MainLoop::overworldStep(bool overworldTest) {
  trail.push_back("overworld");
  // Dropped first, so the collection when the loading screen becomes current can free them.
  menuLoading.reset();
  overworld.reset();
  co_await showLoading();
  // Everything queued is sent while the loading screen is up, before the map starts to load.
  send(std::nullopt);
  overworld = nav_->loadScene(scenes.overworld, overworldArgs());
  co_await overworld->waitEvent(events::LOADED);
  co_await overworld->navGoto();
  if (overworld->start) overworld->start();
  co_await overworld->waitEvent();
  const auto ev = overworld->lastEvent;
  if (ev == events::MAP_GOTO_LEVEL) {
    // A map scene that is no MapRecordSource leaves the earlier record in place, and gameplay then
    // loads from that one.
    if (auto* source = dynamic_cast<const MapRecordSource*>(overworld.get())) mapRecord = source->mapRecord();
    co_return State::Gameplay;
  }
  // In the world-map test a change of world or a main-menu request ends the loop; the map stays.
  if (overworldTest) co_return State::End;
  // Makes worldSelectStep go straight on to the title screen.
  if (ev == events::MAP_MAIN_MENU) toMainMenu = true;
  co_return State::WorldSelect;
}

namespace {
// A level that cannot be loaded is reported as every error is: "error: " with the message and a
// stack trace, once (the game's own errors were logged where they were raised). Always true.
bool reportLoadFailure(const std::exception& e) {
  // LevelFileError is a ScriptError, so a bad level definition or map object ends here without a
  // second log line.
  if (dynamic_cast<const ScriptError*>(&e)) return true;
  if (auto* le = dynamic_cast<const lua::Error*>(&e); le && le->logged()) return true;
  eng::logLine(levels::texts::levelFailed(e.what()));
  logStackTrace();
  return true;
}
}  // namespace

eng::Task<MainLoop::State> MainLoop::gameplayStep() {
  for (;;) {
    trail.push_back("gameplay");
    co_await showLoading();
    send(std::nullopt);
    // A level that cannot be loaded ends with its error in the log, and the player is back on the map.
    bool failed = false;
    // Only the load itself is guarded; an exception from the awaits further down leaves this step.
    try {
      gameplay = nav_->loadScene(scenes.gameplay, gameplayArgs());
    } catch (const std::exception& e) {
      failed = reportLoadFailure(e);
    }
    if (failed) {
      // A throwing load never reached the assignment, so the pointer may still hold the previous
      // level's scene; this lets it go.
      gameplay.reset();
      co_return State::Overworld;
    }
    co_await gameplay->waitEvent(events::LOADED);
    co_await gameplay->navGoto();
    if (gameplay->start) gameplay->start();
    co_await gameplay->waitEvent();
    const auto ev = gameplay->lastEvent;
    // Quitting and restarting send at most ten queued events at once; the rest wait for the full
    // send behind the next loading screen.
    if (ev == events::LEVEL_QUIT) send(10);
    if (ev == events::LEVEL_SECRET) {
      // The node's secret callback: the entry for the difficulty played, else the callback itself.
      if (mapRecord.node) {
        const lua::Value fn = nodeCallback(mapRecord.node->onSecret, mapRecord.difficulty);
        if (fn.isFunction() && services_.runNodeCallback) services_.runNodeCallback(fn);
      }
      if (services_.reportAchievementStatus) services_.reportAchievementStatus();
      // Saving comes last, after the node's callback has run.
      if (services_.saveGame) services_.saveGame();
    }
    if (ev == events::LEVEL_RESTART) {
      send(10);
      // mapRecord is untouched, so the next pass builds the same arguments; it also adds another
      // "gameplay" to the trail.
      continue;  // the same level, loaded afresh
    }
    co_return State::Overworld;
  }
}

eng::Task<> MainLoop::runGameplayTest(std::vector<lua::Value> levels) {
  eng::logLine("FIRST THREAD");
  // An empty list must stop here: the loop indexes the list at once and takes a remainder by its
  // size.
  if (levels.empty()) co_return;
  for (std::size_t i = 0;; i = (i + 1) % levels.size()) {
    eng::logLine("LOADING SCREEN");
    co_await showLoading();
    eng::logLine("GAMEPLAY SCREEN");
    bool failed = false;
    try {
      // The level is the only argument, so the scene gets no difficulty and no node name. Three
      // levels run as 0, 1, 2, 0 and so on.
      gameplay = nav_->loadScene(scenes.gameplay, {levels[i]});
    } catch (const std::exception& e) {
      failed = reportLoadFailure(e);
    }
    if (failed) {
      gameplay.reset();
      // Waits a frame before the next level, so a list in which every level fails does not spin
      // through its failures. The flag is needed because C++ forbids co_await inside a catch
      // block.
      co_await eng::nextFrame();
      continue;
    }
    co_await gameplay->waitEvent(events::LOADED);
    co_await gameplay->navGoto();
    if (gameplay->start) gameplay->start();
    co_await gameplay->waitEvent();
  }
}

eng::Task<> MainLoop::runParticleTest() {
  for (;;) {
    // The scene is held by a local, so this loop's reference ends with each round, before the next
    // load.
    auto s = nav_->loadScene(scenes.particleTest);
    co_await s->navGoto();
    co_await s->waitEvent();
  }
}

namespace {
// The engine's allocation report: the elements alive, by kind, after a collection.
void printHistogram(Navigator& nav) {
  // Without a collection first, dead elements not yet collected would be counted as alive.
  if (nav.runGarbageCollector) nav.runGarbageCollector();
  for (const auto& [kind, n] : Element::liveByKind())
    if (n > 0) eng::logLine(kind + "\t" + std::to_string(n));
}
}  // namespace

eng::Task<> MainLoop::runMemoryTest(std::vector<lua::Value> levels, int rounds) {
  if (levels.empty()) co_return;
  // Clears what earlier scenes left behind before the first round.
  if (nav_->runGarbageCollector) nav_->runGarbageCollector();
  for (int i = 1; i <= rounds; ++i) {
    eng::logLine("start iteration");
    bool failed = false;
    try {
      gameplay = nav_->loadScene(scenes.gameplay, {levels.front()});
    } catch (const std::exception& e) {
      failed = reportLoadFailure(e);
    }
    // One failed load ends the whole test, without the final histogram.
    if (failed) co_return;
    co_await gameplay->navGoto();
    co_await gameplay->waitEvent(events::LOADED);
    // Waits for the quit event by number, so other events of the level do not end the round.
    co_await gameplay->waitEvent(events::LEVEL_QUIT);
    // Must come before the report: this pointer would otherwise keep the level alive and its
    // elements in the count.
    gameplay.reset();
    eng::logLine("successful iterations: " + std::to_string(i));
    eng::logLine("-- POST LOAD HISTOGRAM START --");
    printHistogram(*nav_);
    eng::logLine("--  POST LOAD HISTOGRAM END  --");
  }
  eng::logLine("-- FINAL HISTOGRAM START --");
  printHistogram(*nav_);
  eng::logLine("--  FINAL HISTOGRAM END  --");
}

}  // namespace game
