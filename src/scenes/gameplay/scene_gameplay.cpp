// The gameplay scene's set-up, step by step in the order a level is built, and its methods.
#include "scenes/gameplay/scene_gameplay.hpp"

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/camera_anchor.hpp"
#include "code/kinds/camera_fitter.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/thread.hpp"
#include "code/kinds/tiled_map.hpp"
#include "code/mixins/flash_anim.hpp"
#include "code/res/fonts.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/util/random.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/text_layout.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "engine/physics/physics_debug_draw.hpp"
#include "generated/sprite_indices.hpp"
#include "lua/runtime.hpp"
#include "rigs/gameplay/cheat_wheel.hpp"
#include "rigs/gameplay/failure_popup.hpp"
#include "rigs/gameplay/gameplay_camera.hpp"
#include "rigs/gameplay/gameplay_cannon.hpp"
#include "rigs/gameplay/gameplay_hud_queue.hpp"
#include "rigs/gameplay/gameplay_pausemenu.hpp"
#include "rigs/gameplay/hud_counters.hpp"
#include "rigs/gameplay/success_popup.hpp"
#include "rigs/gameplay/tutorial.hpp"
#include "rigs/menu/menu_kit.hpp"
#include "rigs/particles/particle_table.hpp"
#include "rigs/physics/level_rig_args.hpp"
#include "rigs/physics/physics_wolf.hpp"
#include "rigs/shop/menu_store_oval.hpp"
#include "rigs/sound/sound_ambient.hpp"
#include "scenes/gameplay/cheat_effects.hpp"
#include "scenes/gameplay/gameplay_texts.hpp"
#include "scenes/gameplay/level_spawn.hpp"
#include "scenes/gameplay/play_machine.hpp"
#include "shell/achievements/achievements.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/game_state_store.hpp"
#include "shell/levels/level_texts.hpp"
#include "shell/levels/tile_kinds.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace game {
namespace {

std::shared_ptr<Textbox> title(Environment& env, const std::shared_ptr<Layer>& hud, const char* fontName,
                               eng::Color colour, double w, double h, double x, double y, int priority,
                               const std::string& text) {
  auto t = makeTextbox(env);
  t->setFont(font(fontName));
  t->setColor(colour);
  t->setSize(w, h);
  t->setLoc(x, y);
  t->setPriority(priority);
  t->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
  t->setText(text);
  t->setLayer(hud);
  t->setVisible(false);
  return t;
}

// The level argument as the analytics service takes it: a path, or the paths by difficulty.
eng::Json levelArgumentJson(const lua::Value& v) {
  if (v.isString()) return v.asString();
  eng::Json j = eng::Json::object();
  if (v.isTable())
    for (const char* d : {"easy", "medium", "hard"})
      if (v.field(d).isString()) j[d] = v.field(d).asString();
  return j;
}

// "levelBegin" with the node's name, the level argument unchanged and the difficulty.
eng::Json levelBeginData(const GameplayScene& s) {
  eng::Json j{{"whichLevel", levelArgumentJson(s.levelArgument)}};
  if (s.nodeName) j["name"] = *s.nodeName;
  if (s.difficulty) j["difficultyLevel"] = *s.difficulty;
  return j;
}

GameState* runningState() {
  auto* shell = ShellContext::current();
  return shell && shell->state && shell->state->gamestate ? &*shell->state->gamestate : nullptr;
}

// Two panels come up where HUD controls stand: the coin balance that the pause menu shows over
// the pause and cheat buttons, and the cheat wheel, whose coin stack sits on the score, whose
// balloon covers the two buttons and whose signs cover the cannons' shot counts. While one is up,
// what it would collide with steps aside; neither takes a touch then.
void stepAsideUnderPanels(GameplayScene& s) {
  std::weak_ptr<GameplayScene> weak = std::static_pointer_cast<GameplayScene>(s.selfScene());
  auto wheelUp = [weak] {
    auto sc = weak.lock();
    return sc && sc->cheatWheel && sc->cheatWheel->backdrop && sc->cheatWheel->backdrop->isVisible().value_or(false);
  };
  auto panelUp = [weak, wheelUp] {
    auto sc = weak.lock();
    return (sc && sc->coinCounter && sc->coinCounter->text->isVisible().value_or(false)) || wheelUp();
  };
  for (const auto& b : {s.pauseButton, s.cheatButton})
    if (b) b->hideWhile(panelUp);
  if (const auto& score = s.scoreCounter) {
    score->text->hideWhile(wheelUp);
    score->shadow->hideWhile(wheelUp);
    score->plate->hideWhile(wheelUp);
  }
  for (const auto& c : s.cannons)
    if (auto* cannon = dynamic_cast<GameplayCannon*>(c->asCannon()))
      for (const auto& p : {cannon->digit, cannon->arrow})
        if (p) p->hideWhile(wheelUp);
}

}  // namespace

void buildGameplayScene(GameplayScene& s, const Args& args) {
  Environment& env = s.env();
  const DevSwitches* config = ShellContext::current() ? ShellContext::current()->config.get() : nullptr;
  auto at = [&args](std::size_t i) -> const lua::Value& { return i < args.size() ? args[i] : lua::nilValue(); };

  // 1. Arguments, the level path, the event numbers and the fields.
  s.levelArgument = at(0);
  if (at(1).isString()) s.difficulty = at(1).asString();
  if (at(2).isString()) s.nodeName = at(2).asString();
  const auto path = levels::chooseLevelPath(s.levelArgument, s.difficulty);
  if (!path)
    raise("scene-gameplay: the level argument names no level" +
          (s.difficulty ? " for \"" + *s.difficulty + "\"" : std::string()));
  s.levelName = *path;
  s.highScore = 0;

  // 2. The two start events.
  menu::logEvent(gameplay::texts::kLevelBegin, levelBeginData(s));
  menu::logEvent(gameplay::texts::beginEvent(levels::shortLevelName(s.levelName)));

  // 3. The click and the purchase sound.
  s.clickSound = makeSound(env, gameplay::texts::kClickSound);
  s.purchaseSound = makeSound(env, gameplay::texts::kPurchaseSound);
  s.steeringSong = makeSound(env, gameplay::texts::kSteeringSong);

  // 4. The level definition (it checks its map file too).
  s.definition = levels::readLevelDefinition(*ctx().lua, s.levelName, {std::string(), ctx().flags.LOW_END_DEVICE});
  s.bigLevel = s.definition.isBig();

  // 5. The scene's own layers.
  s.worldLayer = makeLayer(env);
  s.effectsBackLayer = makeLayer(env);
  s.effectsFrontLayer = makeLayer(env);
  s.overlayLayer = makeLayer(env);
  s.hudLayer = makeLayer(env);
  s.topLayer = makeLayer(env);
  const bool debugView = config && config->SHOW_BOX2D_DEBUG;
  if (debugView) s.debugLayer = makeLayer(env);

  // 6. The particle table: every effect made once, in order, shared by the level's rigs.
  s.particleTable = buildParticleTable(env, kGameplayParticleEffects);

  // 7. and 8. The physics world with its tracked set.
  s.world = makeGameplayWorld(env, config && config->LOW_GRAVITY);
  if (s.debugLayer) {
    s.debugDraw = std::make_shared<eng::PhysicsDebugDraw>(s.world);
    s.debugLayer->insertProp(s.debugDraw);
  }

  // 9. The wolf, made with (world layer, nothing, world); the fitter follows at step 19.
  s.wolf = loadWolf(env, {s.worldLayer, nullptr, s.world});
  s.busy = false;

  // 10. to 12. Score and coin counters, the in-game coin store, the end popups.
  s.scoreCounter = loadScoreCounter(env, {s.hudLayer, 256});
  s.coinCounter = loadCoinCounter(env, {s.hudLayer, 380, 288});
  // The coin counter follows the saved total and stays hidden until the pause button shows it.
  s.coinCounter->overrideDisplay();
  s.coinCounter->setVisible(false);
  {
    MenuStoreOvalDef oval;
    oval.layer = s.hudLayer;
    oval.watermark = false;
    oval.basePriority = 100;
    s.coinStore = loadMenuStoreOval(env, oval);
  }
  s.successPopup = loadSuccessPopup(env, {s.hudLayer});
  s.failurePopup = loadFailurePopup(env, {s.hudLayer});

  // 13. The cheat button: grey for good in a level without cheats, else animated; off until play.
  if (s.definition.cheatMode == levels::CheatMode::Off) {
    s.cheatButton = makeSpriteButton(env);
    s.cheatButton->setDeck(spriteDeck("gameplay2"));
    s.cheatButton->setIndex(SD_GAMEPLAY2_CHANCE_BUTTON);
    s.cheatButton->setColor(0.25f, 0.25f, 0.25f, 0.25f);
    s.cheatButton->button->setClickEnabled(false);
  } else {
    s.cheatButton = makeSpriteButtonWithAnim(env);
    const auto decks = s.cheatButton->flash->loadFlashFlipbookAnim(
        {{gameplay::texts::kGameplayFlipbook, 444, 448}, {gameplay::texts::kGameplayFlipbook, 497, 499}});
    if (!decks.empty()) s.cheatButton->setDeck(decks.front());
    s.cheatButton->flash->setMode(eng::PlayMode::Loop);
    s.cheatButton->setColor(1, 1, 1, 1);
    s.cheatButton->flash->setAnimSpan(1, 5);
    s.cheatButton->flash->start();
    s.cheatButton->button->setClickDownCallback(
        [](Element& e, double, double) { static_cast<Sprite&>(e).setScl(1.1, 1.1); });
    s.cheatButton->button->setClickUpCallback([](Element& e, double, double) { static_cast<Sprite&>(e).setScl(1, 1); });
    s.cheatButton->button->setNoClickCallback([](Element& e, double, double) { static_cast<Sprite&>(e).setScl(1, 1); });
  }
  s.cheatButton->decorateAsUIObject();
  s.cheatButton->setLoc(284, 270);
  s.cheatButton->setPriority(1);
  s.cheatButton->setLayer(s.hudLayer);
  s.cheatSetClickEnabled(false);

  // 14. The level titles: the node name and the difficulty text, hidden until the title machine.
  const std::string name = s.nodeName.value_or(""), sub = s.difficulty.value_or("");
  s.titles.push_back(title(env, s.hudLayer, "screebie32", {1, 1, 1, 1}, 960, 220, 0, 0, 50, name));
  s.titles.push_back(title(env, s.hudLayer, "screebie32", {0, 0, 0, 1}, 960, 220, 2, -2, 49, name));
  s.titles.push_back(title(env, s.hudLayer, "screebie26", {1, 1, 1, 1}, 480, 220, 0, -89, 50, sub));
  s.titles.push_back(title(env, s.hudLayer, "screebie26", {0, 0, 0, 1}, 480, 220, 2, -91, 49, sub));

  // 15. The tutorial card.
  s.tutorialCard = loadTutorialCard(env, {s.topLayer});

  // 16. The background.
  if (!s.definition.backgroundData.isNil()) {
    const auto def = levels::readBackgroundTable(s.definition.backgroundData, s.levelName, true);
    s.background = buildLevelBackground(env, def, s.levelName, s.definition.tiledFile, s.worldLayer);
  } else {
    const auto def = levels::readBackgroundFile(*ctx().lua, *s.definition.backgroundDataFile);
    s.background = buildLevelBackground(env, def, *s.definition.backgroundDataFile, *def.tiledFile, s.worldLayer);
  }

  // 17. The enemy counters.
  s.livingEnemies = s.killsThisShot = s.enemiesAtLoad = 0;

  // 18. The two ball halves.
  for (auto* half : {&s.ballHalf1, &s.ballHalf2}) {
    *half = makeSprite(env);
    (*half)->setDeck(spriteDeck("gameplay"));
    (*half)->setIndex(half == &s.ballHalf1 ? SD_GAMEPLAY_WOLF_BALL_HALF01 : SD_GAMEPLAY_WOLF_BALL_HALF02);
    (*half)->setLayer(s.worldLayer);
    (*half)->setPriority(100);
    (*half)->setVisible(false);
  }

  // 19. The play camera and its fitter, which the wolf keeps (and hands to its bombs).
  {
    GameplayCameraDef def;
    def.wolf = s.wolf;
    std::weak_ptr<Scene> weak = s.selfScene();
    def.cannons = [weak] {
      std::vector<std::shared_ptr<CameraCannon>> out;
      if (auto sc = std::static_pointer_cast<GameplayScene>(weak.lock()))
        for (const auto& c : sc->cannons)
          if (auto k = std::dynamic_pointer_cast<CameraCannon>(c)) out.push_back(k);
      return out;
    };
    def.mapAnchor = [weak](int id) -> std::shared_ptr<CameraAnchor> {
      auto sc = std::static_pointer_cast<GameplayScene>(weak.lock());
      if (!sc) return nullptr;
      auto it = sc->anchors.find(id);
      return it == sc->anchors.end() ? nullptr : it->second;
    };
    for (const auto& g : s.definition.groups) def.groups.push_back({g.cannons, g.anchors});
    def.previewGroup = s.definition.previewGroup;
    def.minSize = ctx().screen.logical.unitsY > 0 ? ctx().screen.logical.unitsY : 640;
    def.desktopKeys = !ctx().flags.onDevice();
    s.playCamera = loadGameplayCamera(env, def);
    s.camera = s.playCamera->camera;
    s.fitter = s.playCamera->fitter;
    s.wolf->acquireFitter(s.fitter);
  }

  // 20. to 22. The level map, its objects and its marked cells, the start cannon.
  spawnLevel(s);
  if (auto start = std::dynamic_pointer_cast<GameplayCannon>(s.currentCannon)) s.playCamera->setCurCannon(start);

  // 23. The power-up queue.
  s.queue = loadPowerUpQueue(env, {s.hudLayer, s.definition.queue, s.wolf});
  {
    // The win's record and the treasure cheat ask the queue through these.
    const std::weak_ptr<PowerUpQueue> q = s.queue;
    s.queueItemCount = [q] {
      auto queue = q.lock();
      return queue ? queue->getItemCount() : 0;
    };
    s.queueAddItem = [q](const std::string& kind) -> std::shared_ptr<Sprite> {
      auto queue = q.lock();
      return queue ? queue->addItem(kind) : nullptr;
    };
  }
  env.setContentName("queue", powerUpQueueHandle(s.queue));

  // 24. The pause button, then the pause menu; the button's clicks start disabled.
  s.pauseButton = makeSpriteButton(env);
  s.pauseButton->setDeck(spriteDeck("gameplay2"));
  s.pauseButton->setIndex(SD_GAMEPLAY2_HUD_PAUSE_BUTTON);
  s.pauseButton->decorateAsUIObject();
  s.pauseButton->setLoc(428, 270);
  s.pauseButton->setPriority(1);
  s.pauseButton->setLayer(s.hudLayer);
  {
    std::weak_ptr<Scene> weakScene = s.selfScene();
    auto scene = [weakScene] { return std::static_pointer_cast<GameplayScene>(weakScene.lock()); };
    s.pauseButton->button->setClickDownCallback([scene](Element& e, double, double) {
      auto sc = scene();
      if (!sc || sc->busy) return;
      sc->pausePressed = true;
      static_cast<Sprite&>(e).setScl(1.1, 1.1);
    });
    s.pauseButton->button->setClickHoldCallback([scene](Element& e, double, double) {
      auto sc = scene();
      if (sc && !sc->busy) static_cast<Sprite&>(e).setScl(1.1, 1.1);
    });
    s.pauseButton->button->setClickUpCallback([scene](Element& e, double, double) {
      auto sc = scene();
      static_cast<Sprite&>(e).setScl(1, 1);
      if (!sc || !sc->pausePressed || sc->busy) return;
      sc->pausePressed = false;
      if (sc->clickSound) sc->clickSound->play();
      if (sc->onPause) sc->onPause();
      sc->pauseButton->button->setClickEnabled(false);
    });
    s.pauseButton->button->setNoClickCallback([scene](Element& e, double, double) {
      if (auto sc = scene()) sc->pausePressed = false;
      static_cast<Sprite&>(e).setScl(1, 1);
    });
  }
  s.pauseButton->button->setClickEnabled(false);
  {
    PauseMenuDef def;
    def.layer = s.topLayer;
    def.coinCounter = s.coinCounter;
    def.coinStore = s.coinStore;
    def.wolf = s.wolf;
    def.pauseButton = s.pauseButton;
    const std::weak_ptr<PowerUpQueue> weakQueue = s.queue;
    def.setQueueDisabled = [weakQueue](bool off) {
      if (auto q = weakQueue.lock()) q->setDisable(off);
    };
    s.pauseMenu = loadPauseMenu(env, def);
    std::weak_ptr<Scene> weakScene = s.selfScene();
    auto scene = [weakScene] { return std::static_pointer_cast<GameplayScene>(weakScene.lock()); };
    // Every close reinstalls, on Android and Kindle, the back key that opens the menu again.
    s.pauseMenu->setPauseDismissFunc([scene] {
      auto sc = scene();
      if (sc && (ctx().flags.ANDROID_DEVICE.value_or(false) || ctx().flags.KINDLE_DEVICE.value_or(false)))
        sc->installResumedBackHandler();
    });
    // The pause button and the back key open it: the saved coin total shown, the queue off.
    s.onPause = [scene] {
      auto sc = scene();
      if (!sc || !sc->pauseMenu) return;
      if (sc->coinCounter) sc->coinCounter->setVisible(true);
      if (sc->queue) sc->queue->setDisable(true);
      runOnce(sc->env(), sc->pauseMenu->show());
    };
  }

  // 25. The camera bounds and the level's floor, walls and ceiling or kill walls.
  buildLevelFrame(s);

  // 26. The music and the ambient sound.
  if (s.background.definition.musicFile) {
    s.music = makeSound(env, *s.background.definition.musicFile, false);
    s.music->setVolume(0.5);
    s.music->setLooping(true);
  }
  if (!s.background.definition.ambientSounds.isNil())
    s.ambientPlayer = loadAmbientSound(env, ambientChannelsFrom(s.background.definition.ambientSounds));

  // 27. The state machines of play: the audio cues, the wolf's impact listener, the titles and the
  // play machine with its states and restartStateMachines.
  buildPlayMachines(s);

  // 27. The message box (and, with the shot, the state machines of play).
  s.messageBox = makeGroup(env);
  s.messageBox->setLoc(0, 0);
  {
    auto box = makeSprite(env);
    box->setDeck(spriteDeck("popUp"));
    box->setIndex(SD_POPUP_DIALOG_BOX);
    box->setLayer(s.hudLayer);
    box->setPriority(198);
    box->setScl(1.3, 1.2);
    box->setGroup(s.messageBox);
    s.messageText = makeTextbox(env);
    s.messageText->setFont(font("screebie16"));
    s.messageText->setColor(eng::Color{1, 1, 1, 1});
    s.messageText->setSize(480, 120);
    s.messageText->setAlignment(eng::HAlign::Center, eng::VAlign::Center);
    s.messageText->setPriority(199);
    s.messageText->setLayer(s.hudLayer);
    s.messageText->setGroup(s.messageBox);
  }
  s.messageBox->setVisible(false);

  // 28. The cheats' own set-up: what the effects share, and the effects unless cheats are off.
  buildCheatEffects(s);

  // 29. The kill walls of a small level.
  std::weak_ptr<Scene> weak = s.selfScene();
  for (auto& wall : {s.leftKillWall, s.rightKillWall})
    if (wall)
      wall->setListener(Boundary::EVENT_KILL, [weak] {
        if (auto sc = std::static_pointer_cast<GameplayScene>(weak.lock())) sc->onKillWall();
      });

  // 30. The layers, back to front.
  const auto& entries = s.background.layers;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (static_cast<int>(i) + 1 == s.background.effectsInsert) {
      s.effectsBackLayer->setCamera(s.camera);
      s.pushLayer(s.effectsBackLayer);
      s.effectsFrontLayer->setCamera(s.camera);
      s.pushLayer(s.effectsFrontLayer);
    }
    entries[i]->setCamera(s.camera);
    s.pushLayer(entries[i]);
  }
  s.pushLayer(s.overlayLayer);
  s.pushLayer(s.hudLayer);
  s.pushLayer(s.topLayer);
  if (s.debugLayer) {
    s.debugLayer->setCamera(s.camera);
    s.pushLayer(s.debugLayer);
  }
  s.start = [] {};
  s.onFocus = [] {};

  // 31. On Android and Kindle the back button pauses, from the preview on.
  if (ctx().flags.ANDROID_DEVICE.value_or(false) || ctx().flags.KINDLE_DEVICE.value_or(false))
    s.installPausingBackHandler();

  stepAsideUnderPanels(s);

  // 32. Loaded: the shots of the level, and the current cannon occupied.
  s.navEvent(GameplayScene::EVENT_LOADED);
  s.totalShots = 0;
  for (const auto& c : s.cannons)
    if (auto* cannon = c->asCannon()) s.totalShots += cannon->getRemaining();
  if (s.currentCannon) s.currentCannon->asCannon()->gotoOccupiedState();
  if (s.playCamera) s.playCamera->onEnterCannon();
  if (s.playMachine) s.playMachine->go(PlayMachine::Play::Start);
}

void GameplayScene::setEffectLayer(std::string_view key, const std::shared_ptr<Layer>& layer) {
  particleTable.get(key)->setLayer(layer);
}
void GameplayScene::emitEffect(std::string_view key, double x, double y) { particleTable.get(key)->emit(x, y); }
// The effect's emitters ride on the parent (the wolf's body) while it runs; none stops it.
void GameplayScene::followEffect(std::string_view key, const std::shared_ptr<eng::Transform>& parent) {
  const auto effect = particleTable.get(key);
  if (parent) {
    effect->setParent(parent);
    effect->start();
  } else {
    effect->stop();
  }
}
std::shared_ptr<ParticleSystem> GameplayScene::effectSystem(std::string_view key) {
  return particleTable.get(key)->getSystem();
}

void GameplayScene::addScore(int points) {
  score += points;
  if (scoreCounter) scoreCounter->addScore(points);
}
void GameplayScene::resetScore() {
  score = 0;
  if (scoreCounter) {
    scoreCounter->resetScore();
    scoreCounter->setScoreText(0);
  }
}
// Straight into the running game's balance; nothing is saved here.
void GameplayScene::addCoins(int amount) {
  if (GameState* g = runningState()) g->coins += amount;
}

void GameplayScene::resetEnemies() {
  livingEnemies = enemiesAtLoad;
  for (auto& dead : deathMarks) *dead = false;
}

void GameplayScene::resetCamera() {
  if (playCamera) playCamera->fitter->setFitMode(eng::FitMode::Anchors);
}

void GameplayScene::resetCannons() {
  for (auto& c : cannons) {
    auto* cannon = c->asCannon();
    if (cannon->initialUses) cannon->setUses(*cannon->initialUses);
    cannon->reset();
  }
  currentCannon = startCannon(*this);
  if (currentCannon) currentCannon->asCannon()->gotoOccupiedState();
}

void GameplayScene::changeCannonCostume() {
  const GameState* g = runningState();
  const std::string costume = g ? g->costume : "normal";
  for (auto& c : cannons) c->asCannon()->resetCostume(costume);
}

bool GameplayScene::pauseMenuOpen() const { return pauseMenu && pauseMenu->isActive(); }

void GameplayScene::resetQueue() {
  if (!queue) return;
  queue->reset(queue->levelList);
  queue->setDisable(true);
  queue->setCannon(std::dynamic_pointer_cast<GameplayCannon>(currentCannon));
}

void GameplayScene::restartStateMachines() {
  if (restartMachines) restartMachines();
}

void GameplayScene::onExit() {
  if (world) world->stop();
  if (playCamera) playCamera->fitter->stop();
}

void GameplayScene::cheatSetClickEnabled(bool enabled) {
  if (definition.cheatMode == levels::CheatMode::Off || !cheatButton || !cheatButton->flash) return;
  auto& rng = Random::instance();
  if (enabled) {
    cheatButton->setColor(1, 1, 1, 1);
    cheatButton->flash->setMode(rng.uniform() < 0.5 ? eng::PlayMode::Loop : eng::PlayMode::ReverseLoop);
    if (rng.uniform() < 0.5)
      cheatButton->flash->setAnimSpan(1, 5);
    else
      cheatButton->flash->setAnimSpan(6, 8);
    cheatButton->flash->start();
  } else {
    cheatButton->setColor(0.25f, 0.25f, 0.25f, 0.25f);
    cheatButton->flash->setAnimFrame(1);
    cheatButton->flash->stop();
  }
  cheatButton->button->setClickEnabled(enabled);
}

namespace {
void installBackHandler(std::function<bool()> handler) {
  if (auto* c = GameContext::current(); c && c->touch) c->touch->setBackHandler(std::move(handler));
}
}  // namespace

void GameplayScene::installPausingBackHandler() {
  std::weak_ptr<Scene> weak = selfScene();
  installBackHandler([weak] {
    auto s = std::static_pointer_cast<GameplayScene>(weak.lock());
    if (!s) return true;
    if (s->clickSound) s->clickSound->play();
    s->pausePressed = false;
    if (s->pauseButton) s->pauseButton->setScl(1, 1);
    if (s->onPause) s->onPause();
    return true;
  });
}

void GameplayScene::installResumedBackHandler() {
  std::weak_ptr<Scene> weak = selfScene();
  installBackHandler([weak] {
    auto s = std::static_pointer_cast<GameplayScene>(weak.lock());
    if (!s) return true;
    if (s->clickSound) s->clickSound->play();
    if (s->onPause) s->onPause();
    return true;
  });
}

void GameplayScene::installIgnoringBackHandler() {
  installBackHandler([] { return true; });
}

void GameplayScene::showMessage(const std::string& text) {
  if (!messageBox) return;
  messageText->setText(text);
  runOnce(env(), [](std::weak_ptr<Scene> weak) -> eng::Task<> {
    auto scene = [&weak] { return std::static_pointer_cast<GameplayScene>(weak.lock()); };
    if (auto s = scene()) {
      s->messageBox->setScl(0, 0);
      s->messageBox->setVisible(true);
      eng::seekScl(*ctx().actions, s->messageBox, 1, 1, 0.25, eng::Ease::SoftEaseIn);
    }
    co_await eng::waitSeconds(0.25 + 1.5);
    if (auto s = scene()) eng::seekScl(*ctx().actions, s->messageBox, 0, 0, 0.25, eng::Ease::SoftEaseOut);
    co_await eng::waitSeconds(0.25);
    if (auto s = scene()) {
      s->messageBox->setVisible(false);
      s->messageText->setText("");
    }
  }(selfScene()));
}

void GameplayScene::restartLevel() {
  ++playGeneration;
  nextShotPending = false;
  resetCannons();
  resetScore();
  resetQueue();
  resetCamera();
  resetEnemies();
  reset();
  restartStateMachines();
}

void GameplayScene::restartFromPauseMenu() {
  ++playGeneration;
  nextShotPending = false;
  resetScore();
  resetQueue();
  resetCamera();
  resetCannons();
  resetEnemies();
  reset();
  restartStateMachines();
}

void GameplayScene::onEnemyDeath() {
  --livingEnemies;
  ++killsThisShot;
  // Three enemies from one shot: the state's flag (saved with the next save) and its achievement.
  if (killsThisShot == 3) {
    if (GameState* g = runningState()) g->threePigs = true;
    if (auto* shell = ShellContext::current(); shell && shell->achievements)
      shell->achievements->ReportAchievementStatus(std::string(gameplay::texts::kThreePigsOneShot));
  }
}

void GameplayScene::onKillWall() {
  if (livingEnemies == 0 || !currentCannon || currentCannon->asCannon()->getRemaining() <= 0) return;
  if (nextShotPending) return;
  nextShotPending = true;
  runOnce(env(), [](std::weak_ptr<Scene> weak, std::uint64_t generation) -> eng::Task<> {
    co_await eng::waitSeconds(1);
    auto s = std::static_pointer_cast<GameplayScene>(weak.lock());
    if (!s || !s->nextShotPending || s->playGeneration != generation) co_return;
    s->nextShotPending = false;
    if (s->enterNextShot) s->enterNextShot();
  }(selfScene(), playGeneration));
}

namespace {
const bool registered = [] {
  Registry::instance().addScene<GameplayScene>("scene-gameplay",
                                               [](GameplayScene& s, const Args& a) { buildGameplayScene(s, a); });
  return true;
}();
}  // namespace

}  // namespace game
