/*
 * Runs the Lua configuration in its own environment and turns the globals it assigned into a
 * DevSwitches record, with the number it returned as its version. Both entry points end in
 * runConfigFile: the desktop one first restores or replaces the file as needed, the device one
 * only requires that it exists. Switches start from the defaults in the struct, so a file need
 * only assign what it changes.
 */
#include "shell/start/dev_switches.hpp"

#include "code/error.hpp"
#include "engine/io/files.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "lua/runtime.hpp"
#include "lua/value.hpp"

namespace game {
namespace {

void readBool(const lua::Value& t, const char* name, bool& out) {
  const auto& v = t.field(name);
  // Lua truth applies: only false and nil are false, so an assigned 0 counts as true. The nil test
  // keeps the default for an unassigned switch, while an explicit false can still turn off one
  // that defaults to true, such as ENABLE_SOUND.
  if (!v.isNil()) out = v.truthy();
}
void readNumber(const lua::Value& t, const char* name, double& out) {
  const auto& v = t.field(name);
  // A value of another type is ignored and the default stays.
  if (v.isNumber()) out = v.asNumber();
}
void readString(const lua::Value& t, const char* name, std::string& out) {
  const auto& v = t.field(name);
  if (v.isString()) out = v.asString();
}

std::string join(const std::string& folder, const char* name) {
  // An empty folder must not yield "/config.lua", which would point at the root directory.
  return folder.empty() ? std::string(name) : folder + "/" + name;
}

}  // namespace

DevSwitches DevSwitches::fromTable(const lua::Value& t) {
  DevSwitches s;
// The macros make the Lua name from the member's name, so renaming a member also renames the
// switch that configuration files must assign.
#define B(n) readBool(t, #n, s.n)
#define N(n) readNumber(t, #n, s.n)
#define S(n) readString(t, #n, s.n)
  B(TEST_PARTICLES);
  S(TEST_PARTICLES_FILE);
  B(TEST_PARTICLES_USES_EMITTER);
  B(TEST_PARTICLES_RANDOM_LOC);
  N(TEST_PARTICLES_RATE);
  N(TEST_PARTICLES_BACKGROUND_R);
  N(TEST_PARTICLES_BACKGROUND_G);
  N(TEST_PARTICLES_BACKGROUND_B);
  N(TEST_PARTICLES_BACKGROUND_A);
  B(TEST_OVERWORLD);
  S(TEST_OVERWORLD_NAME);
  B(TEST_GAMEPLAY);
  S(TEST_GAMEPLAY_LIST_FILE);
  B(LOW_GRAVITY);
  B(ZERO_GRAVITY);
  B(IS_TANK_ON);
  B(DISABLE_WORLD_UNLOCK);
  B(DELETE_GAME_STATE_FILE);
  B(SPLASH_SCREEN_ONLY);
  B(ENABLE_SOUND);
  B(DISABLE_MP3);
  B(LOW_END_DEVICE);
  B(BIG_PREVIEW);
  N(BIG_PREVIEW_WIDTH);
  N(BIG_PREVIEW_HEIGHT);
  B(SHOW_BOX2D_DEBUG);
  B(SHOW_LEVEL_ANCHOR_DEBUG);
  B(SHOW_WOLF_ANCHOR_DEBUG);
  B(SHOW_CANNON_ANCHOR_DEBUG);
  B(ENABLE_RES_LOGS);
  B(CLAMP_FRAME_RATE);
#undef B
#undef N
#undef S
  // FORCE_CHEAT names a cheat key, or gives its number in the order anvil, bomb, shot, lightning,
  // death, treasure; any other value is reported and leaves the spins random.
  if (const auto& v = t.field("FORCE_CHEAT"); !v.isNil()) {
    static constexpr const char* kKeys[] = {"anvil", "bomb", "shot", "lightning", "death", "treasure"};
    std::optional<std::string> key;
    std::string shown;
    if (v.isString()) {
      shown = v.asString();
      for (const char* k : kKeys)
        if (shown == k) key = k;
    } else if (v.isNumber()) {
      const double n = v.asNumber();
      shown = eng::numberText(n);
      // The range test comes first because casting a double that does not fit an int is undefined.
      // Numbers count from 1: 2 gives kKeys[1], "bomb", while 2.5 fails the whole-number test.
      if (n >= 1 && n <= 6 && n == static_cast<int>(n)) key = kKeys[static_cast<int>(n) - 1];
    } else {
      shown = "a value of another kind";
    }
    if (key)
      s.FORCE_CHEAT = key;
    else
      eng::logLine("WARNING: config.lua: FORCE_CHEAT is \"" + shown +
                   "\", which names no cheat (anvil, bomb, shot, lightning, death or treasure); spins stay random");
  }
  // Unlike FORCE_CHEAT, a value that is no string is dropped without a warning.
  if (const auto& v = t.field("MANSION_CRUMBLE"); v.isString()) s.MANSION_CRUMBLE = v.asString();
  return s;
}

ConfigResult runConfigFile(lua::Runtime& lua, const std::string& path) {
  // The script's globals land in this table, which is then read as the set of assigned switches.
  auto env = lua.newEmptyEnvironment();
  auto results = lua.runFile(path, env);
  ConfigResult r;
  r.switches = DevSwitches::fromTable(env.copy());
  if (!results.empty() && results[0].isNumber()) r.version = results[0].asNumber();
  return r;
}

ConfigResult restoreAndReadDesktopConfig(lua::Runtime& lua, const std::string& folder) {
  const std::string config = join(folder, "config.lua");
  const std::string def = join(folder, "default.config.lua");
  if (!eng::fileExists(config)) eng::copyFile(def, config);
  ConfigResult r = runConfigFile(lua, config);
  // A file that returns no number cannot be compared: it is treated as out of date.
  if (!r.version || *r.version < kConfigCurrentVersion) {
    // With 3.8 required, a file returning 3.7 is overwritten, local edits included, and the
    // switches from its first run are discarded. The second result is returned without another
    // version check, so an old default file cannot cause a loop.
    eng::copyFile(def, config);
    r = runConfigFile(lua, config);
  }
  return r;
}

ConfigResult readDeviceConfig(lua::Runtime& lua, const std::string& folder) {
  const std::string config = join(folder, "config.lua");
  // No default is copied here; the file has to be in place already.
  if (!eng::fileExists(config)) raise("WARNING: config.lua file is missing");
  return runConfigFile(lua, config);
}

}  // namespace game
