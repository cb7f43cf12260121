#include "shell/start/game.hpp"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "code/elements/layer_element.hpp"
#include "code/elements/navigator.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/log.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/services/osmer_cloud_android.hpp"
#include "code/services/osmer_cloud_ios.hpp"
#include "code/util/random.hpp"
#include "code/util/util.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/io/files.hpp"
#include "engine/io/json.hpp"
#include "engine/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/particles/particle_driver.hpp"
#include "lua/error.hpp"
#include "shell/achievements/achievement_banner.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/costumes/wolf_costumes.hpp"
#include "shell/start/letterbox_bars.hpp"
#include "shell/worlds/game_state_worlds.hpp"

namespace game {

Game::Game(eng::Host& host) : host_(host), platform_(eng::makePlatform(*eng::parseHostProfile(host.options().host))) {
  ctx_.engine = &host_.engine();
  ctx_.actions = &host_.actions();
  ctx_.touch = &host_.touch();
  ctx_.platform = &platform_;
  ctx_.lua = &lua_;
  ctx_.host = platform_.profile;
  GameContext::setCurrent(&ctx_);
  ctx_.online = &online_;
  lua_.setRandomSource([] { return Random::instance().uniform(); });
  // Particle systems and emitters draw from the same seeded generator.
  host_.particles().setRandom([] { return Random::instance().uniform(); });
  // Errors raised through the game's error are logged with their trace where they are raised;
  // anything else that ends a thread is logged here.
  host_.engine().scheduler().setErrorHandler([](std::exception_ptr e) {
    try {
      std::rethrow_exception(e);
    } catch (const ScriptError&) {
    } catch (const lua::Error& le) {
      if (!le.logged()) {
        eng::logLine(std::string("error: ") + le.what());
        if (!le.traceback().empty()) eng::logLine(le.traceback());
      }
    } catch (const std::exception& ex) {
      eng::logLine(std::string("error: ") + ex.what());
    }
  });
}

Game::~Game() {
  if (ctx_.nav) ctx_.nav->clearStack();
  host_.engine().scheduler().setErrorHandler(nullptr);
  host_.engine().setService<Achievements>(nullptr);
  if (GameContext::current() == &ctx_) GameContext::setCurrent(nullptr);
}

bool Game::start() {
  try {
    stageInit();
    if (ctx_.host == HostKind::Android) stageAndroidPre();
    stageMain();
    stageHost();
    stageGame();
    // The app has launched: a phone reports its first session now.
    if (platform_.session) platform_.session->appLaunched();
    return true;
  } catch (const ScriptError&) {
    return false;  // logged where it was raised
  } catch (const lua::Error& e) {
    if (!e.logged()) {
      eng::logLine(std::string("error: ") + e.what());
      logStackTrace();
    }
    return false;
  } catch (const GameStateError& e) {
    eng::logLine(std::string("error: ") + e.what());
    return false;
  }
}

void Game::stageInit() { log::load("running init.lua"); }

void Game::stageAndroidPre() {
  lua_.setPrintMode(lua::Runtime::PrintMode::FirstArgumentOnly);
  eng::logLine("running DEAL");
  log::load("running android-pre.lua");
}

void Game::stageMain() {
  // A seeded generator; one number is drawn and thrown away.
  const auto seed = host_.options().seed.value_or(static_cast<std::uint64_t>(std::time(nullptr)));
  Random::instance().seed(seed);
  Random::instance().uniform();

  // The start globals, declared before the write guard so functions may assign them later.
  auto g = lua_.globals();
  g.set("CONFIG_CURRENT_VERSION", kConfigCurrentVersion);
  g.set("TARGET_WIDTH", kTargetWidth);
  g.set("TARGET_HEIGHT", kTargetHeight);
  for (const char* n : {"SCREEN_WIDTH", "SCREEN_HEIGHT", "SCREEN_UNITS_X", "SCREEN_UNITS_Y", "UI_SCALE_X", "UI_SCALE_Y",
                        "SCREEN_X_OFFSET", "SCREEN_Y_OFFSET"})
    g.set(n, 0);
  for (const char* n : {"DEVICE", "IOS", "VERTICAL_LETTERBOX", "HORIZONTAL_LETTERBOX", "GAME_RESUMED"}) g.set(n, false);

  lua_.installStrictGuard();
  // The service settings (addresses, keys, ids) live beside the configuration.
  std::string settingsError;
  online_.settings = Settings::load("settings.lua", &settingsError);
  if (!settingsError.empty()) eng::logLine("WARNING: " + settingsError);
  applyReplyBound();
  registerFontsAndSpriteDecks();
  installSpriteIndices(lua_);
  log::load("running main.lua");
  // Collection runs only when the game asks for it.
  lua_.setAutomaticCollection(false);
}

// Every service reply is bounded in size; the setting, when given, must be a whole number of bytes.
void Game::applyReplyBound() {
  const auto text = online_.settings.get(setting::kHttpMaxReplyBytes);
  if (!text) return;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(text->c_str(), &end, 10);
  if (text->empty() || *end != '\0' || n == 0 || n > (1ull << 31)) {
    eng::logLine("WARNING: settings.lua: " + std::string(setting::kHttpMaxReplyBytes) +
                 " must be a whole number of bytes from 1 to 2147483648; the default is used");
    return;
  }
  host_.http().setMaxReplyBytes(static_cast<std::size_t>(n));
}

void Game::setLogicalScreen() {
  ctx_.screen.logical = computeLetterbox(ctx_.screen.width, ctx_.screen.height);
  auto g = lua_.globals();
  g.set("SCREEN_WIDTH", ctx_.screen.width);
  g.set("SCREEN_HEIGHT", ctx_.screen.height);
  g.set("SCREEN_UNITS_X", ctx_.screen.logical.unitsX);
  g.set("SCREEN_UNITS_Y", ctx_.screen.logical.unitsY);
  g.set("UI_SCALE_X", ctx_.screen.logical.uiScaleX);
  g.set("UI_SCALE_Y", ctx_.screen.logical.uiScaleY);
}

void Game::stageHost() {
  if (isDesktop(ctx_.host))
    hostDesktop();
  else
    hostDevice();
  loadCloudClient();
  const auto& cfg = *ctx_.config;
  log::setResLogsEnabled(cfg.ENABLE_RES_LOGS);
  if (cfg.CLAMP_FRAME_RATE) host_.engine().clock().setMode(eng::StepMode::Fixed30);
  auto g = lua_.globals();
  g.set("LOW_END_DEVICE", ctx_.flags.LOW_END_DEVICE);
  g.set("DEVICE", ctx_.flags.DEVICE);
  g.set("IOS", ctx_.flags.IOS);
  if (ctx_.flags.ANDROID_DEVICE) g.set("ANDROID_DEVICE", *ctx_.flags.ANDROID_DEVICE);
  if (ctx_.flags.KINDLE_DEVICE) g.set("KINDLE_DEVICE", *ctx_.flags.KINDLE_DEVICE);
}

void Game::hostDesktop() {
  log::load(hostLoadLine(ctx_.host));
  auto cfg = restoreAndReadDesktopConfig(lua_);
  ctx_.config = std::make_shared<DevSwitches>(cfg.switches);
  ctx_.soundOn = ctx_.config->ENABLE_SOUND;
  ctx_.flags = hostFlagsFor(ctx_.host, ctx_.config->LOW_END_DEVICE);
  if (ctx_.config->BIG_PREVIEW) {
    ctx_.screen.width = ctx_.config->BIG_PREVIEW_WIDTH;
    ctx_.screen.height = ctx_.config->BIG_PREVIEW_HEIGHT;
  } else {
    ctx_.screen.width = 480;
    ctx_.screen.height = 320;
  }
  setLogicalScreen();
  loadAnalytics();
  // The mouse stands in for the touch: the sensor reads mouse events as touch 1, tap count 1; Escape
  // stands in for the phones' back key.
  host_.touch().setHasBackKey(true);
}

void Game::hostDevice() {
  log::load(hostLoadLine(ctx_.host));
  PushEnvironment pushEnv{&host_.http(), online_.settings.value("cloud_base_url")};
  if (ctx_.host == HostKind::IPhone || ctx_.host == HostKind::IPad)
    online_.platformCloud = std::make_unique<OsmerCloudIos>(pushEnv, online_.settings.value("push_ios_channel"));
  else if (ctx_.host == HostKind::Android)
    online_.platformCloud = std::make_unique<OsmerCloudAndroid>(pushEnv);
  auto cfg = readDeviceConfig(lua_);
  ctx_.config = std::make_shared<DevSwitches>(cfg.switches);
  ctx_.soundOn = ctx_.config->ENABLE_SOUND;
  ctx_.flags = hostFlagsFor(ctx_.host, ctx_.config->LOW_END_DEVICE);
  loadAnalytics();
  auto& dev = *platform_.device;
  switch (ctx_.host) {
    case HostKind::IPhone:
      ctx_.screen.width = dev.highResolution() ? 960 : 480;
      ctx_.screen.height = dev.highResolution() ? 640 : 320;
      break;
    case HostKind::IPad:
      ctx_.screen.width = 1024;
      ctx_.screen.height = 768;
      break;
    default: {
      const auto px = dev.pixelSize().value_or(eng::PixelSize{800, 480});
      ctx_.screen.width = px.width;
      ctx_.screen.height = px.height;
      break;
    }
  }
  ctx_.screen.deviceWidth = ctx_.screen.width;
  ctx_.screen.deviceHeight = ctx_.screen.height;
  setLogicalScreen();
  if (ctx_.host == HostKind::Android || ctx_.host == HostKind::Amazon) host_.touch().setHasBackKey(true);
  startDeviceServices();
  if (ctx_.host != HostKind::Amazon) installPushListeners();
  installSessionListeners();
}

// The analytics module reads USE_APSALAR when it loads; without a documents folder it switches
// itself (and the flag) off.
void Game::loadAnalytics() {
  auto env = Apsalar::environmentFrom(online_.settings);
  env.engine = &host_.engine();
  env.http = &host_.http();
  env.device = platform_.device.get();
  env.androidFields = ctx_.flags.ANDROID_DEVICE.value_or(false) || ctx_.flags.KINDLE_DEVICE.value_or(false);
  online_.apsalar = std::make_unique<Apsalar>(ctx_.flags.USE_APSALAR, env, Apsalar::keysFrom(online_.settings),
                                              &ctx_.flags.USE_APSALAR);
}

// The cloud client; loading it starts its coin-gift poll (first after 240 frames, then every 7200).
void Game::loadCloudClient() {
  online_.cloudState = std::make_unique<StoreCloudState>(store_);
  auto env = CloudScores::environmentFrom(online_.settings);
  env.engine = &host_.engine();
  env.http = &host_.http();
  env.state = online_.cloudState.get();
  env.onDevice = ctx_.flags.onDevice();
  env.analytics = online_.apsalar.get();
  env.showMessage = [this](const std::string& text) {
    if (!ctx_.nav) return;
    try {
      ctx_.nav->pushPopup(ctx_.nav->loadScene("scene-message-ok.lua", {0, 0, text}));
    } catch (const std::exception&) {
      // logged by the loader
    }
  };
  online_.cloudscores = std::make_unique<CloudScores>(env);
}

void Game::setMasterVolume(double v) {
  if (ctx_.config->ENABLE_SOUND && ctx_.mixer) ctx_.mixer->setMasterVolume(v);
}

// The outside services of a device host, each only when its flag is on and the platform offers
// its bridge.
void Game::startDeviceServices() {
  const bool ios = ctx_.host == HostKind::IPhone || ctx_.host == HostKind::IPad;
  const bool android = ctx_.host == HostKind::Android;
  const auto& f = ctx_.flags;
  if (f.USE_FACEBOOK.value_or(false)) {
    online_.facebook = std::make_unique<Facebook>(platform_.social.get());
    online_.facebook->init(online_.settings.value("facebook_app_id"));
  }
  if (f.USE_GAMECENTER.value_or(false) && platform_.gameCenter->available())
    platform_.gameCenter->authenticateLocalPlayer();
  if (f.USE_CRITTERCISM.value_or(false) && platform_.crashReporter->available()) {
    eng::CrashReporterSettings cs;
    const std::string suffix = ios ? "ios" : android ? "android" : "amazon";
    cs.appId = online_.setting("crittercism_" + suffix + "_app_id").value_or("");
    if (ios) {
      cs.apiKey = online_.setting("crittercism_ios_api_key");
      cs.apiSecret = online_.setting("crittercism_ios_api_secret");
    }
    platform_.crashReporter->start(cs);
  }
  if (f.USE_TAPJOY.value_or(false) && platform_.offers->available()) {
    const std::string suffix = ios ? "ios" : "android";
    platform_.offers->connect(online_.setting("tapjoy_" + suffix + "_app_id").value_or(""),
                              online_.setting("tapjoy_" + suffix + "_secret_key").value_or(""));
    platform_.offers->startVideoAds(5);
    if (online_.platformCloud)
      if (auto id = platform_.offers->userId()) online_.platformCloud->setPlayerID(*id);
    if (ios) {
      platform_.offers->setVideoBeganListener([this] { setMasterVolume(0); });
      platform_.offers->setVideoClosedListener([this] { setMasterVolume(1); });
    }
  }
  if (ios) {
    ctx_.freeCoinsZone = "1";
    ctx_.resumeZone = "2";
  } else if (android) {
    ctx_.freeCoinsZone = online_.setting("adcolony_android_free_coins_zone");
    ctx_.resumeZone = online_.setting("adcolony_android_resume_zone");
  }
  if (f.USE_ADCOLONY.value_or(false) && platform_.videoAds->available()) {
    std::vector<std::string> zones;
    if (ctx_.freeCoinsZone) zones.push_back(*ctx_.freeCoinsZone);
    if (ctx_.resumeZone) zones.push_back(*ctx_.resumeZone);
    platform_.videoAds->start(android ? online_.setting("adcolony_android_app_id") : std::nullopt, zones);
    // On Android the scenes that start a video mute the game themselves.
    if (ios) platform_.videoAds->setVideoBeganListener([this](const std::string&) { setMasterVolume(0); });
    platform_.videoAds->setVideoEndedListener([this](const std::string&) { setMasterVolume(1); });
  }
}

void Game::installSessionListeners() {
  if (!platform_.session || !platform_.session->available()) return;
  platform_.session->setSessionStartListener([this](bool resumed) {
    if (sessionActive_) return;
    eng::logLine("SESSION_START");
    // A platform callback: an error (analytics without its keys, say) is logged where it is
    // raised and ends only this call.
    try {
      if (ctx_.flags.USE_APSALAR && online_.apsalar) online_.apsalar->startSession();
    } catch (const ScriptError&) {
    }
    sessionActive_ = true;
    ctx_.gameResumed = false;
    if (resumed) {
      eng::logLine("show commercial");
      ctx_.gameResumed = true;
    }
  });
  platform_.session->setSessionEndListener([this] {
    if (!sessionActive_) return;
    eng::logLine("SESSION_END");
    try {
      if (ctx_.flags.USE_APSALAR && online_.apsalar) {
        online_.apsalar->logEvent("Levels completed this session",
                                  eng::Json{{"levelCompleted", online_.apsalar->levelsCompleted}});
        online_.apsalar->endSession();
      }
    } catch (const ScriptError&) {
    }
    sessionActive_ = false;
  });
}

void Game::installPushListeners() {
  if (!platform_.push || !platform_.push->available()) return;
  platform_.push->setRegistrationListener([this](eng::PushRegistrationResult result, const std::string& token) {
    eng::logLine("onRemoteRegistrationComplete: ");
    if (result == eng::PushRegistrationResult::Registered) {
      // The token itself stays out of the log.
      eng::logLine("registered: ");
      if (online_.platformCloud) online_.platformCloud->postDeviceToken(token);
    } else if (result == eng::PushRegistrationResult::Unregistered) {
      eng::logLine("unregistered");
    } else {
      eng::logLine("registration failed");
    }
  });
  const bool ios = ctx_.host == HostKind::IPhone || ctx_.host == HostKind::IPad;
  const auto form = ios ? eng::PushForm::IOS : eng::PushForm::Android;
  platform_.push->setMessageListener([this, form](const eng::PushPayload& payload) {
    eng::logLine("onRemoteMessageReceived: ");
    const auto msg = eng::readPushMessage(payload, form);
    if (form == eng::PushForm::Android)
      for (const auto& [k, v] : payload.fields) eng::logLine(k + " = " + v);
    if (!ctx_.nav) return;
    lua::Value none;
    auto opt = [](const std::optional<std::string>& s) { return s ? lua::Value(*s) : lua::Value(); };
    std::shared_ptr<Scene> popup;
    try {
      popup = ctx_.nav->loadScene("scene-message-ok.lua",
                                  {0, 0, opt(msg.text), opt(msg.action), opt(msg.data), opt(msg.title)});
    } catch (const std::exception&) {
      return;  // logged by the loader
    }
    if (ctx_.canShowPush()) {
      ctx_.nav->pushPopup(popup);
      return;
    }
    // Waits for the title screen to allow push popups, then shows it.
    util::runInThread([](GameContext* c, std::shared_ptr<Scene> p) -> eng::Task<> {
      for (;;) {
        co_await eng::nextFrame();
        if (c->canShowPush()) break;
      }
      c->nav->pushPopup(p);
    }(&ctx_, popup));
  });
  if (ios) platform_.push->setBadgeNumber(0);
  eng::PushKinds kinds;
  kinds.badge = ios;
  kinds.alert = true;
  platform_.push->registerForMessages(kinds, ios ? std::nullopt : online_.setting("push_android_sender"));
}

void Game::openScreen() {
  // Desktop hosts open their window here; a device's screen is its own (simulated as a surface of
  // the device's pixel size).
  host_.openWindow(static_cast<int>(ctx_.screen.width), static_cast<int>(ctx_.screen.height), "Pelloquin");
  ctx_.window = host_.window();
  ctx_.renderer = host_.renderer();
  if (ctx_.renderer) ctx_.renderer->setClearColor(eng::Color{0, 0, 0, 1});

  auto makeViewport = [this] {
    auto v = std::make_shared<eng::Viewport>();
    v->setSize(0, 0, ctx_.screen.width, ctx_.screen.height);
    v->setScale(ctx_.screen.logical.unitsX, ctx_.screen.logical.unitsY);
    return v;
  };
  ctx_.viewportB = makeViewport();
  ctx_.frameLayer = Element::make<Layer>();
  ctx_.frameLayer->setViewport(ctx_.viewportB);
  if (ctx_.screen.horizontalLetterbox || ctx_.screen.verticalLetterbox)
    letterbox_ = makeLetterboxBars(ctx_.screen, *ctx_.frameLayer, resTexture("resources/white.png"));
  ctx_.viewport = makeViewport();

  if (ctx_.config->ENABLE_SOUND) {
    host_.startMixer();
    ctx_.mixer = host_.mixer();
  }
  ctx_.nav = std::make_shared<Navigator>();
  ctx_.nav->setFrameLayer(ctx_.frameLayer);
  ctx_.nav->runGarbageCollector = [this] {
    lua_.collectGarbage();
    runGarbageCollector();
  };
}

void Game::stageGame() {
  if (!eng::directoryExists("resources/build")) raise("WARNING: resources/build directory is missing");
  if (ctx_.config->SPLASH_SCREEN_ONLY)
    runSplashOnly();
  else
    runGameFull();
}

void Game::runSplashOnly() {
  log::load("running game.lua");
  openScreen();
  // Every frame a fresh splash is built and made current; nothing waits for its done event.
  util::runInThread([](Navigator* nav) -> eng::Task<> {
    for (;;) {
      auto splash = nav->loadScene("scene-menu-splash.lua");
      co_await splash->navGoto();
    }
  }(ctx_.nav.get()));
}

void Game::runGameFull() {
  log::load("running game.lua");
  log::load("running game-full.lua");
  openScreen();
  installGameConstants(lua_);
  wolfCostumes();
  eng::logLine("loaded wolf costumes");
  setUpAchievements();
  setUpGameState();
  // The scenes read the achievements' progress through the engine.
  host_.engine().setService<Achievements>(achievements_.get());
  registerWithCoinService();
  if (store_.gamestate && store_.gamestate->OSMERCloudID) eng::logLine("osmer id\t" + *store_.gamestate->OSMERCloudID);
  const auto& cfg = *ctx_.config;
  startSession(store_, cfg.TEST_OVERWORLD ? std::optional<std::string>(cfg.TEST_OVERWORLD_NAME) : std::nullopt);
  ShareServices share;
  share.state = [this] { return store_.gamestate ? &*store_.gamestate : nullptr; };
  share.achievements = achievements_.get();
  share.handle = online_.settings.value(setting::kSocialHandle);
  shareTexts_ = std::make_unique<ShareTexts>(share);
  ctx_.shareTexts = shareTexts_.get();

  if (online_.apsalar) online_.apsalar->levelsCompleted = 0;
  MainLoopServices services;
  services.sendEvents = [this](std::optional<int> n) {
    if (online_.apsalar) online_.apsalar->sendEvents(n ? std::optional<long>(*n) : std::nullopt);
  };
  services.saveGame = [this] { saveGame(store_); };
  services.reportAchievementStatus = [this] { achievements_->ReportAchievementStatus(); };
  // The world map opens a saved world path only through the one check of world files.
  services.wolfWorldFile = [this] {
    return store_.gamestate ? worlds::wolfWorldToShow(*store_.gamestate).file : std::string();
  };
  services.wolfWorldNodeId = [this] {
    return store_.gamestate ? static_cast<double>(worlds::wolfWorldToShow(*store_.gamestate).nodeId) : 1.0;
  };
  services.runNodeCallback = [](const lua::Value& fn) {
    if (fn.isFunction()) fn.asFunction().call({});
  };
  loop_ = std::make_unique<MainLoop>(*ctx_.nav, std::move(services));
  ctx_.levelLaunch = &loop_->mapRecord;
  if (startTestMode()) return;
  if (ctx_.flags.USE_ADCOLONY.value_or(false)) util::runInThread(resumeVideoThread());
  util::runInThread(loop_->run(cfg.TEST_OVERWORLD));
}

// The achievement records, the banner queue and its thread on frameLayer.
void Game::setUpAchievements() {
  AchievementServices a;
  a.state = [this] { return store_.gamestate ? &*store_.gamestate : nullptr; };
  a.useGameCenter = ctx_.flags.USE_GAMECENTER.value_or(false);
  a.gameCenter = platform_.gameCenter.get();
  a.reportToCloud = [this](const std::string& id, double percent, AchievementServices::ReplyHandler h) {
    if (online_.cloudscores)
      online_.cloudscores->reportAchievementProgress(id, percent, [h](const eng::HttpResponse& r) { h(r.body); });
  };
  a.logEvent = [this](const std::string& name) {
    if (online_.apsalar) online_.apsalar->logEvent(name);
  };
  a.androidOrKindleHost = ctx_.flags.ANDROID_DEVICE.value_or(false) || ctx_.flags.KINDLE_DEVICE.value_or(false);
  achievements_ = std::make_unique<Achievements>(a);
  ctx_.achievements = achievements_.get();
  achievements_->startAchievementThread(
      std::make_shared<FrameLayerBanner>(ctx_.frameLayer, host_.actions(), registryBannerArt()));
}

void Game::setUpGameState() {
  store_.services.deviceHost = ctx_.flags.onDevice();
  store_.services.soundEnabled = ctx_.config->ENABLE_SOUND;
  store_.services.setMasterVolume = [this](double v) {
    if (ctx_.mixer) ctx_.mixer->setMasterVolume(v);
  };
  // The token goes through the social-network module, which holds it for getAccessToken and hands
  // it on to the bridge: a token restored by the load is what the module answers afterwards.
  if (Facebook* fb = online_.facebook.get()) {
    store_.services.socialNetwork.getAccessToken = [fb] { return fb->getAccessToken(); };
    store_.services.socialNetwork.setAccessToken = [fb](const std::string& t) { fb->setAccessToken(t); };
  }
  ctx_.state = &store_;
  ctx_.canShowPush = [this] { return store_.gamestate && store_.gamestate->CAN_SHOW_PUSH; };
  // The world files give the worlds' nodes; their callbacks change node progress through the
  // game state's rule.
  worlds::WorldBindings bindings;
  bindings.setAnyNodeGameState = worlds::nodeStateSetter(store_);
  bindings.setClearColor = [this](double r, double g, double b, double a) {
    if (ctx_.renderer)
      ctx_.renderer->setClearColor(
          eng::Color{static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a)});
  };
  store_.services.worldDefinitions = worlds::worldFileSource(lua_, bindings);
  startGameState(store_, ctx_.config->DELETE_GAME_STATE_FILE);
}

// On device hosts, until the state holds a coin-service id: post the device to the coin service;
// a reply that decodes to a JSON object stores its id, saves and logs it.
void Game::registerWithCoinService() {
  if (!ctx_.flags.onDevice() || !store_.gamestate || store_.gamestate->OSMERCloudID) return;
  nlohmann::json body;
  if (auto id = platform_.device->deviceId()) body["udid"] = *id;
  if (ctx_.flags.USE_TAPJOY.value_or(false))
    if (auto t = platform_.offers->userId()) body["tapjoy_id"] = *t;
  if (ctx_.flags.DEVICE) {
    if (auto id = platform_.device->deviceId()) body["adcolony_id"] = *id;
  } else if (ctx_.flags.ANDROID_DEVICE.value_or(false)) {
    if (auto id = platform_.videoAds->deviceId()) body["adcolony_id"] = *id;
  }
  if (!online_.cloudscores) return;
  host_.http().postJson(online_.cloudscores->coinUsersUrl(), body.dump(), [this](const eng::HttpResponse& r) {
    auto json = eng::parseJson(r.body);
    if (!json || !json->is_object() || !store_.gamestate) return;
    // Only a non-empty text is an id: a null, a number or an empty text stores nothing, so the
    // registration is tried again at the next start.
    auto id = json->find("id");
    if (id == json->end() || !id->is_string() || id->get<std::string>().empty()) {
      eng::logLine(std::string(kRegistrationWithoutId));
      return;
    }
    store_.gamestate->OSMERCloudID = id->get<std::string>();
    saveGame(store_);
    eng::logLine("osmer id\t" + *store_.gamestate->OSMERCloudID);
  });
}

// The test modes, in the order the game file checks them; true when one took over.
bool Game::startTestMode() {
  const auto& cfg = *ctx_.config;
  // The memory test is dormant: the game file switches it off just before it checks it.
  const bool testMemoryLeak = false;
  if (testMemoryLeak) {
    util::runInThread(loop_->runMemoryTest(testLevelList()));
    return true;
  }
  if (cfg.TEST_PARTICLES) {
    util::runInThread(loop_->runParticleTest());
    return true;
  }
  if (cfg.TEST_GAMEPLAY && !cfg.TEST_OVERWORLD) {
    util::runInThread(loop_->runGameplayTest(testLevelList()));
    return true;
  }
  return false;
}

// The levels of the test list file; none (logged) when it cannot be read.
std::vector<lua::Value> Game::testLevelList() {
  std::vector<lua::Value> levels;
  try {
    auto list = lua_.runFile(ctx_.config->TEST_GAMEPLAY_LIST_FILE, lua_.newContentEnvironment());
    if (!list.empty() && list[0].isTable()) levels = list[0].asTable().array;
  } catch (const lua::Error& e) {
    if (!e.logged()) eng::logLine(std::string("error: ") + e.what());
  }
  return levels;
}

// After a resume, offers a video when the counter allows it, the player has fewer than 1000 coins
// and a video is ready; the counter counts frames down from 18000 after each offer.
eng::Task<> Game::resumeVideoThread() {
  if (store_.gamestate) store_.gamestate->resumesTilNextAd = 0;
  for (;;) {
    co_await eng::nextFrame();
    auto& gs = store_.gamestate;
    if (!gs) continue;
    if (ctx_.gameResumed) {
      ctx_.gameResumed = false;
      const bool due = gs->resumesTilNextAd.value_or(0) <= 0;
      const bool ready = ctx_.resumeZone && platform_.videoAds->isVideoReady(*ctx_.resumeZone);
      if (due && gs->coins < 1000 && ready) {
        std::shared_ptr<Scene> offer;
        try {
          offer = ctx_.nav->loadScene("scene-menu-commercial.lua", {0, 0, lua::Value(*ctx_.resumeZone)});
        } catch (const std::exception&) {
        }
        if (offer) {
          ctx_.nav->pushPopup(offer);
          co_await offer->waitEvent(1);
          ctx_.nav->popScene();
        }
        if (store_.gamestate) store_.gamestate->resumesTilNextAd = 18000;
      }
    }
    // Counts down to 0 and stays there: 0 already means "due".
    if (store_.gamestate)
      store_.gamestate->resumesTilNextAd = std::max(0.0, store_.gamestate->resumesTilNextAd.value_or(0) - 1);
  }
}

int Game::run() {
  // The renderer draws the navigator's passes; they are handed over when they change.
  std::optional<std::uint64_t> handed;
  const auto& suspends = host_.options().suspends;
  const int status = host_.run([this, &handed, &suspends] {
    // A simulated trip to the background and back, between two frames.
    if (platform_.session && std::find(suspends.begin(), suspends.end(), host_.frameNumber()) != suspends.end()) {
      platform_.session->appSuspended();
      platform_.session->appResumed();
    }
    if (!ctx_.renderer || !ctx_.nav) return;
    const auto version = ctx_.nav->renderPassesVersion();
    if (handed == version) return;
    handed = version;
    std::vector<std::shared_ptr<eng::Layer>> passes;
    for (const auto& l : ctx_.nav->renderPasses()) passes.push_back(l);
    ctx_.renderer->setRenderPasses(std::move(passes));
  });
  // Quitting ends the session.
  if (platform_.session) platform_.session->appQuit();
  return status;
}

}  // namespace game
