#pragma once
// The developer switches of "config.lua", read at start-up and never changed afterwards.
#include <optional>
#include <string>

namespace lua {
class Runtime;
class Value;
}  // namespace lua

namespace game {

inline constexpr double kConfigCurrentVersion = 3.8;  // CONFIG_CURRENT_VERSION

struct DevSwitches {
  bool TEST_PARTICLES = false;
  std::string TEST_PARTICLES_FILE = "rigs/particles-hay.lua";
  bool TEST_PARTICLES_USES_EMITTER = false;
  bool TEST_PARTICLES_RANDOM_LOC = false;
  double TEST_PARTICLES_RATE = 120;
  double TEST_PARTICLES_BACKGROUND_R = 0, TEST_PARTICLES_BACKGROUND_G = 0, TEST_PARTICLES_BACKGROUND_B = 0,
         TEST_PARTICLES_BACKGROUND_A = 1;
  bool TEST_OVERWORLD = false;
  std::string TEST_OVERWORLD_NAME = "forest";
  bool TEST_GAMEPLAY = false;
  std::string TEST_GAMEPLAY_LIST_FILE = "game-levels/test-list-2.lua";
  bool LOW_GRAVITY = false;
  bool ZERO_GRAVITY = false;
  bool IS_TANK_ON = false;
  bool DISABLE_WORLD_UNLOCK = false;
  std::optional<std::string> FORCE_CHEAT;      // a cheat key; unset: spins are random
  std::optional<std::string> MANSION_CRUMBLE;  // unset: mansions collapse only after their win
  bool DELETE_GAME_STATE_FILE = false;
  bool SPLASH_SCREEN_ONLY = false;
  bool ENABLE_SOUND = true;
  bool DISABLE_MP3 = false;
  bool LOW_END_DEVICE = false;
  bool BIG_PREVIEW = true;
  double BIG_PREVIEW_WIDTH = 960, BIG_PREVIEW_HEIGHT = 640;
  bool SHOW_BOX2D_DEBUG = false;
  bool SHOW_LEVEL_ANCHOR_DEBUG = false;
  bool SHOW_WOLF_ANCHOR_DEBUG = false;
  bool SHOW_CANNON_ANCHOR_DEBUG = false;
  bool ENABLE_RES_LOGS = false;
  bool CLAMP_FRAME_RATE = false;

  // Reads the switches a configuration chunk assigned (a table of its globals); a switch the file
  // does not assign keeps its default.
  static DevSwitches fromTable(const lua::Value& assigned);
};

struct ConfigResult {
  DevSwitches switches;
  std::optional<double> version;  // what the file returned
};

// Runs a configuration file in an environment of its own and reads its switches. A missing or
// malformed file raises the loader's error.
ConfigResult runConfigFile(lua::Runtime& lua, const std::string& path);

// The desktop rule: copy "default.config.lua" to "config.lua" when that is missing; run it; when it
// returns a version below CONFIG_CURRENT_VERSION (or none), copy the default over it and run it again.
// `folder` is the working folder ("" for the current one).
ConfigResult restoreAndReadDesktopConfig(lua::Runtime& lua, const std::string& folder = "");

// Device hosts: raises "WARNING: config.lua file is missing" without the file, else runs it.
ConfigResult readDeviceConfig(lua::Runtime& lua, const std::string& folder = "");

}  // namespace game
