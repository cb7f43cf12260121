#pragma once
// The gameplay scene ("scene-gameplay"): one level, built in a fixed order from its definition,
// its background and its map (scene_gameplay.cpp reads like the steps of that order), then played
// by the play machine. Its fields are what the scene loop and the level's rigs share.
//
// The shot's rigs and states (wolf, camera, cannons, play machine) hang on the marked places:
// `wolf`, `camera` and `fitter`, the cannons list, and the hooks `enterNextShot` and
// `restartMachines` that the play machine fills. Every rig is held as its own type; the few that
// content reads reach it through their handles.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "engine/task.hpp"
#include "lua/value.hpp"
#include "rigs/gameplay/gameplay_level.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/physics/boundaries.hpp"
#include "rigs/physics/level_object.hpp"
#include "scenes/gameplay/level_background.hpp"
#include "shell/levels/level_definition.hpp"
#include "shell/levels/level_map.hpp"
#include "shell/scene_events.hpp"

namespace eng {
class Prop;
}

namespace game {

class AmbientSoundPlayer;
class CheatWheel;
struct CheatKit;
struct LevelResultRecord;
class CameraAnchor;
class CameraFitter;
class Camera;
class FailurePopup;
class GameplayCamera;
class PauseMenu;
class PlayMachine;
class PowerUpQueue;
class StoreOval;
class SuccessPopup;
class TutorialCard;
class Textbox;
class Wolf;
class Sound;
class Sprite;
class TiledMap;
class Layer;
class Group;
class Textbox;

class GameplayScene : public Scene, public GameplayLevel {
 public:
  // The numbers the main scene loop waits for (scene_events.hpp holds them).
  static constexpr int EVENT_LOADED = events::LOADED;
  static constexpr int EVENT_WIN = events::LEVEL_WIN;
  static constexpr int EVENT_LOSE = events::LEVEL_LOSE;
  static constexpr int EVENT_RESTART = events::LEVEL_RESTART;  // declared, never raised: restarts happen in place
  static constexpr int EVENT_SECRET = events::LEVEL_SECRET;
  static constexpr int EVENT_QUIT = events::LEVEL_QUIT;

  GameplayScene() : Scene("scene") {}

  // Arguments and results.
  lua::Value levelArgument;  // argument 1 unchanged (a path or a table of paths)
  std::optional<std::string> difficulty;
  std::optional<std::string> nodeName;
  std::string levelName;  // the definition path used
  int highScore = 0;
  std::optional<int> coins;       // set at a win
  std::optional<GemCounts> gems;  // set at a win
  std::optional<int> shotsLeft;   // set at a win
  int totalShots = 0;

  levels::LevelDefinition definition;
  bool bigLevel = false;

  // Layers, back to front as pushed (the background's among them).
  std::shared_ptr<Layer> worldLayer, effectsBackLayer, effectsFrontLayer, overlayLayer, hudLayer, topLayer, debugLayer;
  std::shared_ptr<eng::Prop> debugDraw;  // the physics world's outlines, on the debug layer
  LevelBackground background;
  // The map whose objects and marked cells made the level (the background map in big levels).
  std::shared_ptr<TiledMap> levelMap;
  std::string levelMapPath;
  levels::LevelFrame frame;
  levels::LevelBounds bounds;

  // The play camera of the world, effects, debug and background layers.
  std::shared_ptr<Camera> camera;
  // The shot's rigs: the wolf and the play camera's fitter.
  std::shared_ptr<Wolf> wolf;
  std::shared_ptr<CameraFitter> fitter;
  std::shared_ptr<GameplayCamera> playCamera;
  // The play machine with the audio-cue and title machines.
  std::shared_ptr<PlayMachine> playMachine;
  // The level titles: title, its shadow, subtitle, its shadow.
  std::vector<std::shared_ptr<Textbox>> titles;

  // Rigs of the HUD and popups.
  std::shared_ptr<ScoreCounter> scoreCounter;
  std::shared_ptr<CoinCounter> coinCounter;
  std::shared_ptr<StoreOval> coinStore;
  std::shared_ptr<SuccessPopup> successPopup;
  std::shared_ptr<FailurePopup> failurePopup;
  std::shared_ptr<TutorialCard> tutorialCard;
  std::shared_ptr<PowerUpQueue> queue;
  std::shared_ptr<Sprite> ballHalf1, ballHalf2;
  std::shared_ptr<Sprite> cheatButton, pauseButton;
  bool pausePressed = false;
  // The message box: a dialog picture and a text, grown, shown and shrunk by showMessage.
  std::shared_ptr<Group> messageBox;
  std::shared_ptr<Textbox> messageText;

  // Counters and lists.
  int livingEnemies = 0;
  int enemiesAtLoad = 0;
  int killsThisShot = 0;
  int score = 0;
  std::vector<std::shared_ptr<LevelObject>> enemies;
  // One mark per enemy: set at its death, so a second report of one death counts nothing.
  std::vector<std::shared_ptr<bool>> deathMarks;
  std::vector<std::shared_ptr<LevelObject>> objects;  // every object built from a marked cell
  std::vector<std::shared_ptr<LevelObject>> cannons;
  std::map<int, std::shared_ptr<CameraAnchor>> anchors;
  std::shared_ptr<LevelObject> currentCannon;
  bool singleCannon = false;
  bool busy = false;
  std::vector<std::shared_ptr<Boundary>> boundaries;  // the map's, then the frame's
  std::shared_ptr<Boundary> leftKillWall, rightKillWall;

  std::shared_ptr<Sound> clickSound, purchaseSound, steeringSong, music;
  std::shared_ptr<AmbientSoundPlayer> ambientPlayer;  // when the background has ambient sounds

  // GameplayLevel
  void setEffectLayer(std::string_view key, const std::shared_ptr<Layer>& layer) override;
  void followEffect(std::string_view key, const std::shared_ptr<eng::Transform>& parent) override;
  void emitEffect(std::string_view key, double x, double y) override;
  void addScore(int points) override;
  std::shared_ptr<ParticleSystem> effectSystem(std::string_view key) override;

  // Methods of the scene.
  void resetScore();
  void addCoins(int amount);
  void resetEnemies();
  void resetCamera();
  void resetCannons();
  void changeCannonCostume() override;
  void resetQueue();
  void restartStateMachines();
  void onExit() override;
  // The cheat button on or off; nothing in a level whose cheat mode is "off".
  void cheatSetClickEnabled(bool enabled);
  // The back button's three handlers (Android and Kindle hosts): pausing (at load and after a
  // replay), resumed (whenever the pause menu closes), ignoring (from a won shot and the end on).
  void installPausingBackHandler();
  void installResumedBackHandler();
  void installIgnoringBackHandler();
  // Shows the text in the message box for 1.5 s between a 0.25 s grow and shrink.
  void showMessage(const std::string& text);
  // The restart sequence: cannons, score, queue, camera, enemies, every rig's reset, the machines.
  void restartLevel();
  // The death callback every enemy gets.
  void onEnemyDeath();

  // The play machine's hooks (the play machine fills them): enter NEXT_SHOT; restart the machines;
  // whether a state change since `since` has happened (a pending kill-wall move is then dropped).
  std::function<void()> enterNextShot;
  // What the pause button's release opens: the coin counter shown, the pause menu, the queue off.
  std::function<void()> onPause;
  // Whether the pause menu is open (its `isActive`).
  bool pauseMenuOpen() const;
  std::function<void()> restartMachines;
  // Counts state changes of the play machine and restarts; a kill-wall move scheduled at one count
  // runs only if the count has not moved when its second has passed.
  std::uint64_t playGeneration = 0;
  bool nextShotPending = false;
  // A kill wall's EVENT_KILL: one move to NEXT_SHOT per shot, 1 s later.
  void onKillWall();

  // The level's end: the record of a won level (built on entering END with a win), and the
  // power-up items still waiting in the queue, which the queue answers once it is built.
  std::shared_ptr<LevelResultRecord> levelResult;
  std::function<int()> queueItemCount;

  // The pause menu and what it asks of the scene: the restart in its own order, and the level and
  // difficulty its analytics carry.
  std::shared_ptr<PauseMenu> pauseMenu;
  void restartFromPauseMenu() override;
  std::pair<std::string, std::optional<std::string>> levelAndDifficulty() const override {
    return {levelName, difficulty};
  }

  // The cheats: the wheel, made at the first CHEAT_MENU and kept for the rest of the level
  // (restarts included); the prices read from it (0, 0, 0 until it exists); the effects by cheat
  // key, absent in a level whose cheat mode is "off"; what the effects share.
  std::shared_ptr<CheatWheel> cheatWheel;
  std::vector<int> wheelPrices{0, 0, 0};
  using CheatEffect = std::function<eng::Task<>()>;
  std::optional<std::map<std::string, CheatEffect>> cheatEffects;
  std::shared_ptr<CheatKit> cheatKit;
  // The power-up queue's addItem (the treasure cheat's prize; its count is queueItemCount above);
  // unset while the level has no queue to ask.
  std::function<std::shared_ptr<Sprite>(const std::string& kind)> queueAddItem;
};

// The scene's loader (the registry's "scene-gameplay").
void buildGameplayScene(GameplayScene& scene, const Args& args);

}  // namespace game
