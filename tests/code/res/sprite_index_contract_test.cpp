// The sprite index contract between the generated decks and the code that draws from them: every
// SD_ name exists in its deck and shows a picture, the fixed values and the runs of consecutive
// pictures hold, the sprites drawn by plain number exist, the deck and flipbook files are well
// formed. Reads the files that build-art wrote (resources/) with the Lua C API.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <lua.hpp>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/gfx/image.hpp"
#include "generated/sprite_indices.hpp"

namespace {

// The paths below append "/resources/..." to this string, so the macro must name the directory
// that holds resources/.
const std::string kRoot = PELLOQUIN_SOURCE_DIR;

// Owns one interpreter for the reading of one file and closes it on leaving the scope, early
// returns included. No standard libraries are opened, so a chunk starts with an empty global table
// and the globals found afterwards are those it set itself. Strings that Lua hands out die with
// the state, so readers copy them into std::string first. Do not copy the struct: both copies
// would close the same state.
struct LuaState {
  lua_State* L = luaL_newstate();
  ~LuaState() { lua_close(L); }
};

// The globals a chunk defines (numbers only).
std::map<std::string, double> globalsOf(const std::string& path) {
  LuaState s;
  std::map<std::string, double> out;
  // Loading leaves either the compiled chunk or an error message on the stack, and so does a
  // failed call, so index -1 holds the message whichever half of the condition failed. The failure
  // is recorded without stopping the test, and the caller gets an empty map.
  if (luaL_loadfile(s.L, path.c_str()) != 0 || lua_pcall(s.L, 0, 0, 0) != 0) {
    ADD_FAILURE() << "cannot run " << path << " (run scripts/build-content): " << lua_tostring(s.L, -1);
    return out;
  }
  // A nil key asks lua_next for the first entry of the table.
  lua_pushnil(s.L);
  // LUA_GLOBALSINDEX is the pseudo-index of the global table in the Lua 5.1 API. Each round pops
  // the previous key and pushes the next key at -2 and its value at -1; at the end nothing is
  // pushed, so the stack is level again.
  while (lua_next(s.L, LUA_GLOBALSINDEX) != 0) {
    // The strict type test on the key has to come before lua_tostring: that call converts a number
    // key in place, which would confuse the next lua_next. A value such as "12" is a string to
    // lua_type and is left out.
    if (lua_type(s.L, -2) == LUA_TSTRING && lua_type(s.L, -1) == LUA_TNUMBER)
      out[lua_tostring(s.L, -2)] = lua_tonumber(s.L, -1);
    // Drops the value alone. The key must stay on the stack, since lua_next continues from it.
    lua_pop(s.L, 1);
  }
  return out;
}

// Opposite corners of a picture as fractions of the atlas size, from 0 to 1, with x0 < x1 and y0 <
// y1. FilesAreWellFormed checks these bounds; spriteTexels multiplies them by the image size to
// get texels.
struct Rect {
  double x0, y0, x1, y1;
};

// One deck or flipbook file, copied out of Lua so that it outlives the interpreter. The numbers
// stored in it count from 1 as in Lua, while the vectors count from 0, so each lookup subtracts 1.
// A sprite (base 5, size 2) therefore owns primRefs[4] and primRefs[5], and each of those names a
// rectangle in uv and a quad.
struct DeckFile {
  // Turns true at the end of readDeck. It stays false when the file does not run or does not
  // return a table, and then the other members keep their empty defaults.
  bool ok = false;
  std::string texture;
  // Filled for flipbooks; both stay 0 for a plain deck.
  int fps = 0, length = 0;
  std::vector<Rect> uv;
  // Entry counts of the two lists, or -1 when the list is absent. The quads themselves are not
  // kept, because the tests need no more than the upper bound for q.
  int quads = 0, prims = 0;
  std::vector<std::pair<int, int>> primRefs;  // (uv, q)
  std::vector<std::pair<int, int>> sprites;   // (base, size)
  std::vector<std::pair<int, int>> frames;    // (start, id)
};

// Reads a number member of the table at index t and leaves the stack as it was. A missing or
// non-numeric member reads as 0, which the range checks on uv and q later reject because those
// references start at 1.
double field(lua_State* L, int t, const char* k) {
  lua_getfield(L, t, k);
  double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

// Reads the deck table on top of the stack.
void readDeckTable(lua_State* L, DeckFile& d) {
  // An absolute index, because the pushes below shift what -1 refers to.
  int t = lua_gettop(L);
  // Walks the list named key and calls fn with the absolute stack index of each entry. It returns
  // the number of entries, or -1 after recording a failure when the member is not a table; the
  // loop then does not run. fn must leave the stack as it found it, or the pops below remove the
  // wrong values.
  auto each = [&](const char* key, auto fn) {
    lua_getfield(L, t, key);
    int list = lua_gettop(L);
    // lua_objlen is the 5.1 length operator, so the lists are expected to run from 1 without
    // holes.
    int n = lua_istable(L, list) ? static_cast<int>(lua_objlen(L, list)) : -1;
    if (n < 0) ADD_FAILURE() << "deck table without " << key;
    for (int i = 1; i <= n; ++i) {
      lua_rawgeti(L, list, i);
      fn(lua_gettop(L));
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return n;
  };
  each("uvRects", [&](int e) {
    d.uv.push_back({field(L, e, "x0"), field(L, e, "y0"), field(L, e, "x1"), field(L, e, "y1")});
  });
  // The entries are only counted, so the callback has nothing to do.
  d.quads = each("quads", [&](int) {});
  d.prims = each("prims", [&](int e) {
    d.primRefs.push_back({static_cast<int>(field(L, e, "uv")), static_cast<int>(field(L, e, "q"))});
  });
  // base is the 1-based number of the sprite's first prim and size the number of prims that follow
  // from there. Size 0 is legal and marks an empty sprite.
  each("sprites", [&](int e) {
    d.sprites.push_back({static_cast<int>(field(L, e, "base")), static_cast<int>(field(L, e, "size"))});
  });
}

// Runs resources/<name>.fla.lua and copies what it returns. Two shapes are accepted: a flipbook, a
// table with its deck under spriteDeck plus fps, length and frames, and a plain deck file, a list
// whose first element is the deck. Failures are recorded without stopping the test, so callers
// that depend on the content should check ok.
DeckFile readDeck(const std::string& name) {
  DeckFile d;
  LuaState s;
  std::string path = kRoot + "/resources/" + name + ".fla.lua";
  // One result is requested, and Lua supplies nil when the chunk returns none, so the table test
  // also catches a file that forgets its return statement.
  if (luaL_loadfile(s.L, path.c_str()) != 0 || lua_pcall(s.L, 0, 1, 0) != 0 || !lua_istable(s.L, -1)) {
    ADD_FAILURE() << "cannot read " << path << " (run scripts/build-content)";
    return d;
  }
  int top = lua_gettop(s.L);
  lua_getfield(s.L, top, "texture");
  // The characters belong to Lua and are guaranteed only while the value is on the stack, so they
  // are copied before the pop. A missing texture gives an empty name.
  d.texture = lua_isstring(s.L, -1) ? lua_tostring(s.L, -1) : "";
  lua_pop(s.L, 1);
  lua_getfield(s.L, top, "spriteDeck");
  // The presence of a spriteDeck table is what tells a flipbook from a plain deck.
  bool flipbook = lua_istable(s.L, -1);
  // Swaps the value that was not a table for the first list element, so that in both cases exactly
  // one deck table lies on top for readDeckTable.
  if (!flipbook) {
    lua_pop(s.L, 1);
    lua_rawgeti(s.L, top, 1);
  }
  readDeckTable(s.L, d);
  // Takes the deck table off again, which brings the outer table back to the top.
  lua_pop(s.L, 1);
  if (flipbook) {
    d.fps = static_cast<int>(field(s.L, top, "fps"));
    d.length = static_cast<int>(field(s.L, top, "length"));
    lua_getfield(s.L, top, "frames");
    int n = static_cast<int>(lua_objlen(s.L, -1));
    for (int i = 1; i <= n; ++i) {
      // Index -1 is the frames list here, because the entry of the previous round has been popped
      // by the time this line runs.
      lua_rawgeti(s.L, -1, i);
      d.frames.push_back({static_cast<int>(field(s.L, lua_gettop(s.L), "start")),
                          static_cast<int>(field(s.L, lua_gettop(s.L), "id"))});
      lua_pop(s.L, 1);
    }
    lua_pop(s.L, 1);
  }
  // Set last, after all parts have been read. It says that the file ran and returned a table; a
  // list missing inside the deck is reported separately by readDeckTable.
  d.ok = true;
  return d;
}

// Takes width and height from the header without decoding the picture. A PNG starts with an 8-byte
// signature, then the IHDR chunk with 4 bytes of length and 4 of type, so the width is at byte 16
// and the height at byte 20.
std::optional<std::pair<uint32_t, uint32_t>> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24];
  // A missing file and one shorter than 24 bytes both end here, and the caller reports the image
  // as missing.
  if (!in.read(reinterpret_cast<char*>(h), 24)) return std::nullopt;
  // PNG numbers are big-endian: bytes 00 00 04 00 give 4 << 8 = 1024. The bytes are widened to
  // uint32_t before shifting, since a plain unsigned char would become a signed int and a top byte
  // of 128 or more would not fit after a shift by 24.
  auto be = [&](int at) {
    return uint32_t(h[at]) << 24 | uint32_t(h[at + 1]) << 16 | uint32_t(h[at + 2]) << 8 | h[at + 3];
  };
  return std::make_pair(be(16), be(20));
}

// ---- the contract -----------------------------------------------------------------------------

struct Family {
  // The prefix and one of the words make the full constant name: "SD_BOARD_" and "BACKBUTTON" give
  // SD_BOARD_BACKBUTTON.
  std::string prefix, deck;  // deck file stem; empty: a family without a deck
  std::vector<std::string> words;
};

// Numbered words with both ends included. seq("LIGHT", 1, 9) gives LIGHT1 to LIGHT9, and
// seq("WOLF_", 1, 8, true) gives WOLF_01 to WOLF_08. The padding adds one zero below 10, and from
// > to gives an empty list.
std::vector<std::string> seq(const std::string& stem, int from, int to, bool twoDigits = false) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(stem + (twoDigits && i < 10 ? "0" : "") + std::to_string(i));
  return out;
}
// The first list is taken by value, so the append works on a copy and shared lists such as kCannon
// stay unchanged.
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The cannon parts that the general, forest, cave and city gameplay families all have, each under
// its own prefix and in its own deck.
const std::vector<std::string> kCannon = {"CANNON_BARREL", "CANNON_PULL", "CANNON_SPRING", "CANNON_STAND_BACK",
                                          "CANNON_STAND_FRONT"};

// The complete vocabulary of SD_ names, checked in both directions: each name here must be
// defined, and each generated constant must be found here, so adding or removing a constant means
// editing this table. Some prefixes begin with another one, as SD_MENU_MAIN_ does with SD_MENU_;
// the lookup takes the longest match, so the order of the rows does not matter. The table is built
// on the first call and shared afterwards.
const std::vector<Family>& families() {
  static const std::vector<Family> f = {
      {"SD_BOARD_",
       "PQLeaderboardDeck",
       {"ACHIEVEMENTS_BOX", "ACHIEVEMENTS_TAB_ACTIVE", "ACHIEVEMENTS_TAB_INACTIVE", "BACKBUTTON", "DRAGARROW",
        "LEADERBOARDS_BG", "LEADERBOARDS_BOX", "LEADERBOARDS_BOX_HIGHLIGHT", "LEADERBOARDS_TAB_ACTIVE",
        "LEADERBOARDS_TAB_INACTIVE"}},
      {"SD_CHEAT_", "PQCheatDeck",
       join(join({"AGAIN",       "COIN",         "COINS",        "EXECUTE",      "FLIPPER",         "HOSTPIG",
                  "NO",          "OK",           "OLDTEXTBG",    "OLDWHEEL",     "OLDWHEEL_SHADOW", "SPIN",
                  "TEXTBALLOON", "WHEEL1_SMALL", "WHEEL2_SMALL", "WHEEL3_SMALL", "WHEEL_A",         "WHEEL_B",
                  "WHEEL_BACK",  "WHEEL_C",      "YES"},
                 seq("LIGHT", 1, 9)),
            {"LIGHT1_BASE", "LIGHT2_BASE", "LIGHT3_BASE", "LIGHT4_BASE", "LIGHT5_BASE", "LIGHT6_BASE", "LIGHT7_BASE",
             "LIGHT8_BASE", "LIGHT9_BASE"})},
      {"SD_CHEAT2_", "PQCheatDeck2",
       join({"HUD_FX", "HUD_GLOW", "HUD_TEXTARM", "HUD_TEXTTOP", "PANEL", "PANEL_TOP", "RETICLE_GREEN", "RETICLE_RED",
             "ROCKET_ICON", "ROCKET_SHOT"},
            seq("TOPLIGHT", 0, 3))},
      {"SD_GAMEPLAY_", "PQGameplayDeck",
       join(join(join(join(join(join({"BALLOON",
                                      "BEAM_LONG",
                                      "BEAM_SHORT",
                                      "BRICK",
                                      "CINDERBLOCK",
                                      "CINDERBLOCK_CRACKED",
                                      "COIN",
                                      "CRATE_BIG",
                                      "CRATE_BIG_CRACKED",
                                      "CRATE_FRAIL",
                                      "CRATE_FRAIL_CRACKED",
                                      "CRATE_GRATE",
                                      "CRATE_GRATE_CRACKED",
                                      "CRATE_SMALL",
                                      "CRATE_SMALL_CRACKED",
                                      "FUR_BONE",
                                      "FUR_EYE",
                                      "FUR_HAT",
                                      "FUR_TONGUE",
                                      "GEM_LARGE",
                                      "GEM_MED",
                                      "GEM_SMALL",
                                      "HAY",
                                      "HUD_LIVES_BACK",
                                      "HUD_LIVES_BACKEND",
                                      "ICE_BIG",
                                      "ICE_BIG_CRACKED",
                                      "ICE_SMALL",
                                      "ICE_SMALL_CRACKED",
                                      "KEY",
                                      "MOVING_PLATFORM1",
                                      "MOVING_PLATFORM2",
                                      "PARTICLE_CINDERBLOCK",
                                      "PARTICLE_CRATE_PIECES_01",
                                      "PARTICLE_CRATE_PIECES_02",
                                      "PARTICLE_HAY_01",
                                      "PARTICLE_HAY_04",
                                      "PARTICLE_PIG_CONFETTI_01",
                                      "PARTICLE_PIG_CONFETTI_06",
                                      "PARTICLE_STAR",
                                      "PLANK_LONG",
                                      "PLANK_LONG_CRACKED",
                                      "PLANK_SHORT",
                                      "PLANK_SHORT_CRACKED",
                                      "PORK_BACON",
                                      "PORK_HAMHOCK",
                                      "PORK_HOTDOG",
                                      "PORK_SAUSAGE",
                                      "PORK_SPAM",
                                      "POWERMETER_EMPTY",
                                      "POWERUP_BALL",
                                      "POWERUP_BINOCULARS",
                                      "POWERUP_BOMB",
                                      "POWERUP_BOWLING",
                                      "POWERUP_CAFFEINE",
                                      "POWERUP_CANNON",
                                      "POWERUP_FLAME",
                                      "POWERUP_MULTIBOMB",
                                      "POWERUP_PITCHFORK",
                                      "POWERUP_POOF",
                                      "POWERUP_ROCKET",
                                      "POWERUP_SHOCK",
                                      "POWERUP_SPRING",
                                      "POWERUP_STEERING",
                                      "POWERUP_UTENSILS",
                                      "POWERUP_WINGS",
                                      "SCORE_DIGIT_ARROW",
                                      "SOLID_CITYBAR",
                                      "SOLID_CITYBLOCK",
                                      "SOLID_METALBLOCK",
                                      "STRAW_BIG",
                                      "STRAW_HUGE",
                                      "STRAW_MED",
                                      "STRAW_SMALL",
                                      "TRAIL_DOT",
                                      "WOLFHEAD",
                                      "WOLFHEAD_X",
                                      "WOLF_BALL",
                                      "WOLF_BALL_HALF01",
                                      "WOLF_BALL_HALF02",
                                      "WOLF_CAFFEINATED",
                                      "WOLF_EYE_BLINK",
                                      "XPBOOST_ICON"},
                                     kCannon),
                                seq("LARGEWOLF_", 1, 4, true)),
                           seq("PARTICLE_CLOUD_", 1, 4, true)),
                      seq("SCORE_DIGIT_LARGE_", 0, 9)),
                 seq("SCORE_DIGIT_SMALL_", 0, 9)),
            seq("WOLF_", 1, 8, true))},
      {"SD_GAMEPLAY2_",
       "PQGameplayDeck2",
       {"ANVIL",
        "ANVIL_SPECIAL",
        "BIG_BRICK",
        "BIG_CRACKED",
        "CHANCE_BUTTON",
        "CHEST_CLOSED",
        "CHEST_OPEN",
        "DIALOG_BOX",
        "FOREST_CLOUD",
        "HUD_PAUSE_BUTTON",
        "HUD_PAUSE_BUTTON_DIM",
        "ICE_SHEET_LONG",
        "ICE_SHEET_SHORT",
        "INVENTORY_BAR",
        "IRON_BALL",
        "KEYCHEST_CLOSED",
        "KEYCHEST_OPEN",
        "LIGHTNING_GLOW",
        "LONG_GIRDER",
        "PARTICLE_SPARK_01",
        "PARTICLE_SPARK_02",
        "PAUSE_LEADERBOARDS",
        "PAUSE_QUIT",
        "PAUSE_RESUME",
        "PAUSE_SOUND_OFF",
        "PAUSE_SOUND_ON",
        "PROPELLER",
        "PROPELLER_WOOD",
        "PROPELLER_WOOD_CRACKED",
        "RGIRDER_LONG_MSIDE",
        "RGIRDER_LONG_RSIDE",
        "RGIRDER_SHORT_MSIDE",
        "RGIRDER_SHORT_RSIDE",
        "RUBBER_BALL",
        "SECRET_STAR",
        "SHORT_GIRDER",
        "SLOT_DEATH",
        "SLOT_FAIL1",
        "SLOT_FAIL2",
        "SPOTLIGHT",
        "TNT",
        "TRAMPOLINE",
        "TRIANGLE_METAL_ISO",
        "TRIANGLE_METAL_RIGHT",
        "TRIANGLE_RUBBER_ISO",
        "TRIANGLE_RUBBER_RIGHT",
        "TRIANGLE_WOOD_ISO",
        "TRIANGLE_WOOD_RIGHT"}},
      {"SD_GAMEPLAYFOREST_", "PQGameplayDeckForest", join(kCannon, {"WEEDS"})},
      {"SD_GAMEPLAYCAVE_", "PQGameplayDeckCave", kCannon},
      {"SD_GAMEPLAYCITY_", "PQGameplayDeckCity", join(kCannon, {"MOON", "SPOTLIGHT"})},
      {"SD_KEYBOARD_", "PQKeyboardDeck", {"BACKGROUND", "BACKSPACE", "ENTER_KEY", "NORMAL_KEY", "SPACE_BAR"}},
      {"SD_MENU_DIALOG_",
       "PQDialogDeck",
       {"ANDROID_SOCIAL", "BACON", "COIN", "COINBOOST_ICON", "FACEBOOK", "HIGHSCORE", "HISCORE_BACKGROUND", "NEXT",
        "OVERALLSCORE", "REPLAY", "SCORE", "TWITTER", "WINDOW"}},
      {"SD_MENU_MAIN_", "PQMenuMainDeck", {"ACHIEVEMENTS", "BACKGROUND", "CAVEBEE",    "CORVANE", "CREDITS",
                                           "FACEBOOK",     "FATWOLF",    "GAMECENTER", "GCMENU",  "LEADERBOARDS",
                                           "NOSOUND",      "NUKE",       "OSMERLOGO",  "PLAY",    "SETTINGS",
                                           "SOCIAL",       "SOUND",      "TITLE",      "TRAY",    "TWITTER"}},
      {"SD_MENU_", "", {"CLOSE", "CLOSE_DOWN"}},
      {"SD_OVERWORLD_MANSION_",
       "PQWorldMapMansionDeck",
       {"BRICKFRONT",       "BRICKROOF",   "BRICKRUBBLE",       "BRICK_LOCKED",      "BRICK_ROOF_LOCKED",
        "STICKFRONT",       "STICKROOF",   "STICKROOFDMG",      "STICKRUBBLE",       "STICK_GRASS",
        "STICK_LOCKED",     "STICK_ROCKS", "STICK_ROOF_LOCKED", "STRAWFRONT",        "STRAWROOF",
        "STRAWROOFDMG",     "STRAWRUBBLE", "STRAW_BRICK_GRASS", "STRAW_BRICK_ROCKS", "STRAW_LOCKED",
        "STRAW_ROOF_LOCKED"}},
      {"SD_OVERWORLDSTRAW_", "", {"HUT_FRONT", "HUT_ROOF", "RUBBLE"}},
      {"SD_OVERWORLD_",
       "PQWorldMapDeck",
       {"ARROW_DOWN",
        "ARROW_LEFT",
        "ARROW_RIGHT",
        "ARROW_UP",
        "BEE",
        "BUTTON_COINS",
        "BUTTON_GET_COINS",
        "BUTTON_HISCORE",
        "BUTTON_MENU",
        "DIFFICULTY_BACK",
        "DIFFICULTY_BACKGROUND",
        "DIFFICULTY_BACON_EASY",
        "DIFFICULTY_BACON_HARD",
        "DIFFICULTY_BACON_MED",
        "DIFFICULTY_LOCK",
        "MENU_INVENTORY",
        "MENU_SOUND",
        "MENU_TRAY",
        "MENU_WORLDS",
        "NODE_ICON_EASY_DONE",
        "NODE_ICON_HARD_DONE",
        "NODE_ICON_LOCK",
        "NODE_ICON_MEDIUM_DONE",
        "NODE_ICON_PIG",
        "PARTICLES_BRICKS01",
        "PARTICLES_BRICKS04",
        "PARTICLES_HAY01",
        "PARTICLES_HAY04",
        "PARTICLES_SMOKE03",
        "PARTICLES_STICKS01",
        "PARTICLES_STICKS03"}},
      {"SD_POPUP_", "PQPopupDeck", {"DIALOG_BOX", "DIALOG_NO", "DIALOG_OK"}},
      {"SD_STORE_",
       "PQStoreDeck",
       {"BACKGROUND",       "BACK_ICON",         "COINS_LARGE",     "COINS_MED",      "COINS_SMALL",
        "COMPLETE",         "CONFETTI_FIRST",    "CONFETTI_LAST",   "CONGRATS_BG",    "CONGRATS_SUN",
        "CONGRATS_TRUMPET", "CONGRATULATIONS",   "FIFTY_BUY",       "FIFTY_BUY_HOOP", "FIFTY_ICON",
        "FIFTY_ICON_HOOP",  "FREE_COINS_HOOP",   "FREE_COINS_ICON", "HUNDRED_BUY",    "HUNDRED_BUY_HOOP",
        "HUNDRED_ICON",     "HUNDRED_ICON_HOOP", "MEDAL_BRONZE",    "MEDAL_GOLD",     "MEDAL_SILVER",
        "SQUARE_BACK",      "TEN_BUY",           "TEN_BUY_HOOP",    "TEN_ICON",       "TEN_ICON_HOOP"}},
      {"SD_WORLDSELECT_",
       "PQWorldSelectDeck",
       {"BACKBUTTON",
        "BACKGROUND",
        "CANNON_BARREL",
        "CANNON_STAND_FRONT",
        "CAVE",
        "CAVETITLE",
        "CAVE_LOCKED",
        "CITY",
        "CITYTITLE",
        "CITY_LOCKED",
        "COIN",
        "COMING_SOON",
        "COMING_SOONTITLE",
        "FOREST",
        "FORESTTITLE",
        "GRADIENT",
        "LOADING_CAVE",
        "LOADING_CITY",
        "LOADING_FOREST",
        "PUNCHOUT",
        "TITLE",
        "WOLF_FLY"}},
  };
  return f;
}

// Names that may index an empty sprite: the store's coin-pack pictures, which nothing draws.
const std::set<std::string> kMayBeEmpty = {
    "SD_STORE_COINS_LARGE",      "SD_STORE_COINS_MED",    "SD_STORE_COINS_SMALL",       "SD_STORE_FIFTY_BUY",
    "SD_STORE_FIFTY_BUY_HOOP",   "SD_STORE_FIFTY_ICON",   "SD_STORE_FIFTY_ICON_HOOP",   "SD_STORE_HUNDRED_BUY",
    "SD_STORE_HUNDRED_BUY_HOOP", "SD_STORE_HUNDRED_ICON", "SD_STORE_HUNDRED_ICON_HOOP", "SD_STORE_TEN_BUY",
    "SD_STORE_TEN_BUY_HOOP",     "SD_STORE_TEN_ICON",     "SD_STORE_TEN_ICON_HOOP"};

// Gives the tests shared, lazily loaded data. GoogleTest makes a new fixture object for each test,
// so the data sits in function-level statics, which last for the whole process and let tests run
// alone or in any order.
struct SpriteIndexContract : ::testing::Test {
  // The generated constants by name, read once. If that read fails, the failure is recorded in the
  // test that asked first, and later tests see an empty map in which each value() is -1.
  static std::map<std::string, double>& indices() {
    static std::map<std::string, double> g = globalsOf(kRoot + "/resources/build/sprite-indices.lua");
    return g;
  }
  // Reads a deck on first request and keeps it. References into a std::map survive later
  // insertions, so a test may hold one deck while another is being loaded. A failed read is kept
  // as well, with ok false, and is not tried or reported again.
  static const DeckFile& deck(const std::string& name) {
    static std::map<std::string, DeckFile> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, readDeck(name)).first;
    return it->second;
  }
  // Returns -1 for an undefined name, because 0 is a value that some constants really have. It
  // searches with find rather than [], which would add the unknown name to the shared map and make
  // it look like a generated constant to other tests.
  static int value(const std::string& name) {
    auto it = indices().find(name);
    return it == indices().end() ? -1 : static_cast<int>(it->second);
  }
  // True when the 1-based index lies in the deck and its sprite has at least one prim, so 0 and
  // the -1 of an unknown name give false. It does not look at the image: a prim over transparent
  // texels still counts as drawing.
  static bool drawsSomething(const std::string& deckName, int index) {
    const DeckFile& d = deck(deckName);
    return index >= 1 && index <= static_cast<int>(d.sprites.size()) && d.sprites[index - 1].second > 0;
  }
};

// Goes from the table to the generated values: each name must be defined, lie inside its deck and
// index a sprite with prims. The first undefined name ends the test, while the other mismatches
// are collected.
TEST_F(SpriteIndexContract, EveryNameIndexesAPictureOfItsDeck) {
  for (const Family& f : families()) {
    // Values already taken within this family. Only families without a deck use it, since in a
    // deck two names may point at the same sprite.
    std::set<int> seen;
    for (const std::string& w : f.words) {
      std::string name = f.prefix + w;
      int v = value(name);
      ASSERT_GE(v, 0) << name << " is not defined";
      // Without a deck there is no sprite list to compare with, so the values need only be
      // positive and distinct.
      if (f.deck.empty()) {
        EXPECT_GT(v, 0) << name;
        EXPECT_TRUE(seen.insert(v).second) << name << " shares its value with another name of its family";
        continue;
      }
      if (v == 0) continue;  // checked against the fixed values below
      // Kept apart from the drawing check so that the names in kMayBeEmpty must still lie within
      // the deck even though their sprites may be empty.
      EXPECT_LE(v, static_cast<int>(deck(f.deck).sprites.size())) << name << " lies beyond " << f.deck;
      if (!kMayBeEmpty.count(name)) {
        EXPECT_TRUE(drawsSomething(f.deck, v)) << name << " = " << v << " draws nothing";
      }
    }
  }
}

// The opposite direction: a generated constant that no family lists fails here, which keeps the
// table complete.
TEST_F(SpriteIndexContract, EveryIndexConstantBelongsToAFamily) {
  for (auto& [name, v] : indices()) {
    // Ends up at the family with the longest prefix that starts the name. SD_MENU_MAIN_PLAY begins
    // with both SD_MENU_ (8 characters) and SD_MENU_MAIN_ (13); the second wins and leaves the
    // word PLAY, where the first would leave MAIN_PLAY, a word it does not have.
    const Family* best = nullptr;
    for (const Family& f : families())
      if (name.rfind(f.prefix, 0) == 0 && (!best || f.prefix.size() > best->prefix.size())) best = &f;
    // Has to be an ASSERT, because best is dereferenced on the next line.
    ASSERT_NE(best, nullptr) << name;
    std::string word = name.substr(best->prefix.size());
    EXPECT_NE(std::find(best->words.begin(), best->words.end(), word), best->words.end())
        << name << " is not a word of " << best->prefix;
  }
}

TEST_F(SpriteIndexContract, FixedValues) {
  // Exact values, so reordering these decks breaks the test on purpose. In the cheat deck the
  // lights 1, 5 and 8 have no picture and hold 0, as do their bases. The other six take 14 to 19
  // in order, and each base lies 14 further on: LIGHT2 is 14 and LIGHT2_BASE is 28, LIGHT9 is 19
  // and LIGHT9_BASE is 33.
  std::map<std::string, int> fixed = {
      {"SD_BOARD_LEADERBOARDS_BG", 1},
      {"SD_BOARD_BACKBUTTON", 2},
      {"SD_BOARD_DRAGARROW", 3},
      {"SD_BOARD_ACHIEVEMENTS_BOX", 4},
      {"SD_BOARD_LEADERBOARDS_BOX_HIGHLIGHT", 5},
      {"SD_BOARD_LEADERBOARDS_BOX", 6},
      {"SD_BOARD_LEADERBOARDS_TAB_INACTIVE", 7},
      {"SD_BOARD_LEADERBOARDS_TAB_ACTIVE", 8},
      {"SD_BOARD_ACHIEVEMENTS_TAB_INACTIVE", 9},
      {"SD_BOARD_ACHIEVEMENTS_TAB_ACTIVE", 10},
      {"SD_CHEAT_OLDTEXTBG", 1},
      {"SD_CHEAT_OLDWHEEL_SHADOW", 2},
      {"SD_CHEAT_OLDWHEEL", 3},
      {"SD_CHEAT_FLIPPER", 4},
      {"SD_CHEAT_SPIN", 5},
      {"SD_CHEAT_OK", 6},
      {"SD_CHEAT_WHEEL1_SMALL", 7},
      {"SD_CHEAT_WHEEL2_SMALL", 8},
      {"SD_CHEAT_WHEEL3_SMALL", 9},
      {"SD_CHEAT_WHEEL_BACK", 10},
      {"SD_CHEAT_WHEEL_A", 11},
      {"SD_CHEAT_WHEEL_B", 12},
      {"SD_CHEAT_WHEEL_C", 13},
      {"SD_CHEAT_LIGHT1", 0},
      {"SD_CHEAT_LIGHT1_BASE", 0},
      {"SD_CHEAT_LIGHT2", 14},
      {"SD_CHEAT_LIGHT2_BASE", 28},
      {"SD_CHEAT_LIGHT3", 15},
      {"SD_CHEAT_LIGHT3_BASE", 29},
      {"SD_CHEAT_LIGHT4", 16},
      {"SD_CHEAT_LIGHT4_BASE", 30},
      {"SD_CHEAT_LIGHT5", 0},
      {"SD_CHEAT_LIGHT5_BASE", 0},
      {"SD_CHEAT_LIGHT6", 17},
      {"SD_CHEAT_LIGHT6_BASE", 31},
      {"SD_CHEAT_LIGHT7", 18},
      {"SD_CHEAT_LIGHT7_BASE", 32},
      {"SD_CHEAT_LIGHT8", 0},
      {"SD_CHEAT_LIGHT8_BASE", 0},
      {"SD_CHEAT_LIGHT9", 19},
      {"SD_CHEAT_LIGHT9_BASE", 33},
      {"SD_CHEAT_AGAIN", 20},
      {"SD_CHEAT_EXECUTE", 21},
      {"SD_CHEAT_COINS", 22},
      {"SD_CHEAT_COIN", 23},
      {"SD_CHEAT_HOSTPIG", 24},
      {"SD_CHEAT_TEXTBALLOON", 25},
      {"SD_CHEAT_YES", 26},
      {"SD_CHEAT_NO", 27},
      {"SD_CHEAT2_PANEL", 1},
      {"SD_CHEAT2_ROCKET_ICON", 2},
      {"SD_CHEAT2_HUD_FX", 3},
      {"SD_CHEAT2_RETICLE_GREEN", 4},
      {"SD_CHEAT2_RETICLE_RED", 5},
      {"SD_CHEAT2_ROCKET_SHOT", 6},
      {"SD_CHEAT2_HUD_GLOW", 7},
      {"SD_CHEAT2_TOPLIGHT0", 8},
      {"SD_CHEAT2_TOPLIGHT1", 9},
      {"SD_CHEAT2_TOPLIGHT2", 10},
      {"SD_CHEAT2_TOPLIGHT3", 11},
      {"SD_CHEAT2_HUD_TEXTTOP", 12},
      {"SD_CHEAT2_HUD_TEXTARM", 13},
      {"SD_CHEAT2_PANEL_TOP", 14},
      {"SD_GAMEPLAY_WOLFHEAD", 13},
      {"SD_GAMEPLAY_WOLF_EYE_BLINK", 69},
      {"SD_GAMEPLAY_HUD_LIVES_BACKEND", 133},
      {"SD_GAMEPLAY_HUD_LIVES_BACK", 134},
      {"SD_GAMEPLAY_WOLFHEAD_X", 135},
  };
  // WOLF_01 to WOLF_08 get 43 + 1 = 44 up to 51, and LARGEWOLF_01 to LARGEWOLF_04 follow directly
  // with 52 to 55. The literal "0" in the names is enough while the numbers stay below 10.
  for (int i = 1; i <= 8; ++i) fixed["SD_GAMEPLAY_WOLF_0" + std::to_string(i)] = 43 + i;
  for (int i = 1; i <= 4; ++i) fixed["SD_GAMEPLAY_LARGEWOLF_0" + std::to_string(i)] = 51 + i;
  // An undefined name comes back as -1, which differs from all the expected values and so fails
  // here too.
  for (auto& [name, v] : fixed) EXPECT_EQ(value(name), v) << name;
}

// Guards pictures that are reached by adding an offset to a named first one. The pictures in
// between often have no name, like the second and third PARTICLE_HAY ones, so they are checked by
// position.
TEST_F(SpriteIndexContract, RunsOfConsecutivePictures) {
  struct Run {
    std::string deck, first;
    int length;             // pictures from the first on
    std::string last = {};  // or: up to this name
  };
  // Rows without a last name check only that enough pictures follow the first; rows with one also
  // pin the distance. For PORK_SPAM with length 5, PORK_SAUSAGE must be PORK_SPAM + 4.
  const Run runs[] = {
      {"PQGameplayDeck", "SD_GAMEPLAY_BRICK", 2},
      {"PQGameplayDeck", "SD_GAMEPLAY_HAY", 2},
      {"PQGameplayDeck", "SD_GAMEPLAY_SOLID_CITYBLOCK", 2},
      {"PQGameplayDeck", "SD_GAMEPLAY_SOLID_METALBLOCK", 3},
      {"PQGameplayDeck", "SD_GAMEPLAY_PORK_SPAM", 5, "SD_GAMEPLAY_PORK_SAUSAGE"},
      {"PQGameplayDeck", "SD_GAMEPLAY_PARTICLE_CLOUD_01", 4, "SD_GAMEPLAY_PARTICLE_CLOUD_04"},
      {"PQGameplayDeck", "SD_GAMEPLAY_PARTICLE_HAY_01", 4, "SD_GAMEPLAY_PARTICLE_HAY_04"},
      {"PQGameplayDeck", "SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_01", 6, "SD_GAMEPLAY_PARTICLE_PIG_CONFETTI_06"},
      {"PQGameplayDeck", "SD_GAMEPLAY_PARTICLE_CRATE_PIECES_01", 2, "SD_GAMEPLAY_PARTICLE_CRATE_PIECES_02"},
      {"PQGameplayDeck", "SD_GAMEPLAY_SCORE_DIGIT_SMALL_0", 10, "SD_GAMEPLAY_SCORE_DIGIT_SMALL_9"},
      {"PQGameplayDeck", "SD_GAMEPLAY_POWERMETER_EMPTY", 11},
      {"PQGameplayDeck2", "SD_GAMEPLAY2_PARTICLE_SPARK_01", 2, "SD_GAMEPLAY2_PARTICLE_SPARK_02"},
      {"PQGameplayDeckCity", "SD_GAMEPLAYCITY_MOON", 3},
      {"PQWorldMapDeck", "SD_OVERWORLD_PARTICLES_BRICKS01", 4, "SD_OVERWORLD_PARTICLES_BRICKS04"},
      {"PQWorldMapDeck", "SD_OVERWORLD_PARTICLES_HAY01", 4, "SD_OVERWORLD_PARTICLES_HAY04"},
      {"PQWorldMapDeck", "SD_OVERWORLD_PARTICLES_STICKS01", 3, "SD_OVERWORLD_PARTICLES_STICKS03"},
      {"PQStoreDeck", "SD_STORE_CONFETTI_FIRST", 2, "SD_STORE_CONFETTI_LAST"},
  };
  for (const Run& r : runs) {
    int first = value(r.first);
    // Stops on an undefined or zero start, since adding offsets to it would check unrelated
    // sprites.
    ASSERT_GT(first, 0) << r.first;
    if (!r.last.empty()) {
      // The length counts both ends, hence the - 1: with length 4 the last picture is first + 3.
      EXPECT_EQ(value(r.last), first + r.length - 1) << r.first << " to " << r.last;
    }
    for (int i = 0; i < r.length; ++i)
      EXPECT_TRUE(drawsSomething(r.deck, first + i)) << r.first << " + " << i << " draws nothing";
  }
  // The pork run holds SPAM, HOTDOG, HAMHOCK, BACON and SAUSAGE in that order.
  int spam = value("SD_GAMEPLAY_PORK_SPAM");
  // The run above has already fixed SPAM and SAUSAGE as the two ends, so these three lines settle
  // the order between them.
  EXPECT_EQ(value("SD_GAMEPLAY_PORK_HOTDOG"), spam + 1);
  EXPECT_EQ(value("SD_GAMEPLAY_PORK_HAMHOCK"), spam + 2);
  EXPECT_EQ(value("SD_GAMEPLAY_PORK_BACON"), spam + 3);
  // The cracked brick pictures 149 and 151 are not the bricks themselves.
  int brick = value("SD_GAMEPLAY_BRICK");
  // The brick run is two pictures long, so both brick and brick + 1 have to stay clear of the
  // cracked ones.
  EXPECT_TRUE(brick != 149 && brick != 151 && brick + 1 != 149 && brick + 1 != 151) << brick;
}

TEST_F(SpriteIndexContract, SpritesDrawnByNumber) {
  // Sprite numbers, counted from 1, that have no SD_ constant to protect them. Moving a picture in
  // one of these decks can leave a number pointing at an empty slot, which this list detects; it
  // cannot tell whether a different picture has moved into the slot.
  const std::vector<std::pair<std::string, std::vector<int>>> byNumber = {
      {"PQGameplayDeck", {32, 33, 34, 49, 50, 51, 149, 151, 166, 167, 171, 177, 178, 199, 228, 229, 230, 231, 232}},
      {"PQGameplayDeck2", {74,  75,  76,  82,  83,  84,  85,  86,  87,  88,  89,  93,  94,  95,  96,  97,  98, 99,
                           100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}},
      {"PQWorldMapDeck", {60, 68, 74, 75, 88, 95, 96, 97, 98}},
      {"PQStoreDeck", {38, 39, 40, 41, 42, 43}},
      {"PQPopupDeck", {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 24, 25, 26}},
      {"PQNewShop",
       {1,  2,  3,  4,  5,  6,  14, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
        42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66}},
      {"PQMenuMainDeck", {23, 24, 29}},
      {"PQLeaderboardDeck", {11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}},
      {"PQLoadingDeck", {1, 2, 3, 4}},
  };
  for (auto& [deckName, list] : byNumber)
    for (int i : list) EXPECT_TRUE(drawsSomething(deckName, i)) << deckName << " sprite " << i << " draws nothing";
  // Repeated panels are exact copies.
  const DeckFile& popup = deck("PQPopupDeck");
  const DeckFile& store = deck("PQStoreDeck");
  // Collects the (uv, q) pairs of sprite s. A sprite (base 5, size 2) reads primRefs[4] and
  // primRefs[5]. The indexing is unchecked, so the size assertions below must come before the
  // first call.
  auto prims = [](const DeckFile& d, int s) {
    std::vector<std::pair<int, int>> out;
    for (int k = 0; k < d.sprites[s - 1].second; ++k) out.push_back(d.primRefs[d.sprites[s - 1].first - 1 + k]);
    return out;
  };
  // 26 and 49 are the full sizes of these two decks, more than the highest sprites compared here,
  // 14 and 31.
  ASSERT_GE(popup.sprites.size(), 26u);
  ASSERT_GE(store.sprites.size(), 49u);
  // Equal lists mean the same rectangles on the same quads in the same order, so both sprites draw
  // alike.
  EXPECT_EQ(prims(popup, 14), prims(popup, 1));
  EXPECT_EQ(prims(store, 31), prims(store, 1));
}

// Pins the number of slots per deck, including the empty ones. Empty sprites are part of the
// numbering: dropping one would shift the numbers after it.
TEST_F(SpriteIndexContract, DeckSizesAndEmptySprites) {
  // Decks whose size is fixed; one sprite more or less fails.
  const std::map<std::string, int> exact = {
      {"PQGameplayDeckCave", 9},     {"PQGameplayDeckCity", 9}, {"PQGameplayDeckForest", 9}, {"PQKeyboardDeck", 5},
      {"PQLeaderboardDeck", 30},     {"PQMenuMainDeck", 29},    {"PQPopupDeck", 26},         {"PQStoreDeck", 49},
      {"PQWorldMapMansionDeck", 25}, {"PQWorldSelectDeck", 30}, {"PQMoonTestDeck", 1}};
  // Lower bounds for decks that may grow at the end.
  const std::map<std::string, int> atLeast = {{"PQCheatDeck", 33},      {"PQCheatDeck2", 14}, {"PQGameplayDeck", 232},
                                              {"PQGameplayDeck2", 116}, {"PQNewShop", 66},    {"PQLoadingDeck", 4},
                                              {"PQWorldMapDeck", 95},   {"PQDialogDeck", 1},  {"PQGameplayDeck3", 1}};
  for (auto& [name, n] : exact) EXPECT_EQ(static_cast<int>(deck(name).sprites.size()), n) << name;
  for (auto& [name, n] : atLeast) EXPECT_GE(static_cast<int>(deck(name).sprites.size()), n) << name;
  // Slots that must stay without prims. drawsSomething is also false beyond the end of a deck, so
  // these checks mean something only together with the exact sizes above, which cover all five
  // decks. In the cave deck, empty slots 6 to 9 leave 1 to 5 for the cannon parts.
  std::vector<std::pair<std::string, std::vector<int>>> empty = {{"PQGameplayDeckCave", {6, 7, 8, 9}},
                                                                 {"PQWorldMapMansionDeck", {22, 23, 24, 25}},
                                                                 {"PQWorldSelectDeck", {2, 12, 16, 18}},
                                                                 {"PQMenuMainDeck", {4, 15, 25, 26, 27, 28}},
                                                                 {"PQStoreDeck", {}}};
  // Fills the row of PQStoreDeck, which has to remain the last one for back() to reach it. The
  // result is 2 to 29 without 16, that is 27 empty sprites.
  for (int i = 2; i <= 29; ++i)
    if (i != 16) empty.back().second.push_back(i);
  for (auto& [name, list] : empty)
    for (int i : list) EXPECT_FALSE(drawsSomething(name, i)) << name << " sprite " << i << " should be empty";
  // The menu deck holds the legacy high-score screen's close button, up and down.
  EXPECT_EQ(static_cast<int>(deck("PQMenuDeck").sprites.size()), 2);
}

// Every deck and flipbook file keeps the form that the loader relies on.
TEST_F(SpriteIndexContract, FilesAreWellFormed) {
  // Expected image width and height per file. A size of {0, 0}, used for the flipbooks, means that
  // no exact size is demanded; the power-of-two rule below applies all the same.
  const std::map<std::string, std::pair<int, int>> atlas = {{"PQCheatDeck", {1024, 1024}},
                                                            {"PQCheatDeck2", {512, 512}},
                                                            {"PQDialogDeck", {1024, 1024}},
                                                            {"PQGameplayDeck", {1024, 1024}},
                                                            {"PQGameplayDeck2", {2048, 2048}},
                                                            {"PQGameplayDeck3", {512, 512}},
                                                            {"PQGameplayDeckCave", {512, 512}},
                                                            {"PQGameplayDeckCity", {512, 512}},
                                                            {"PQGameplayDeckForest", {512, 512}},
                                                            {"PQKeyboardDeck", {1024, 1024}},
                                                            {"PQLeaderboardDeck", {1024, 1024}},
                                                            {"PQLoadingDeck", {1024, 512}},
                                                            {"PQMenuMainDeck", {1024, 1024}},
                                                            {"PQMoonTestDeck", {128, 128}},
                                                            {"PQNewShop", {1024, 1024}},
                                                            {"PQPopupDeck", {512, 512}},
                                                            {"PQStoreDeck", {1024, 1024}},
                                                            {"PQWorldMapDeck", {1024, 1024}},
                                                            {"PQWorldMapMansionDeck", {1024, 1024}},
                                                            {"PQWorldSelectDeck", {1024, 1024}},
                                                            {"PQCheatFlipbook", {0, 0}},
                                                            {"PQGameplayFlipbook", {0, 0}},
                                                            {"PQGameplayFlipbook2", {0, 0}},
                                                            {"PQMainMenuFlipbook", {0, 0}},
                                                            {"PQStoreSignFlipbook", {0, 0}},
                                                            {"PQWorldFlagFlipbook", {0, 0}},
                                                            {"PQWorldMapFlipbook", {0, 0}},
                                                            {"PQWorldMapFlipbookHats", {0, 0}},
                                                            {"PQWorldMapWolfSplatFlipbook", {0, 0}}};
  for (auto& [name, size] : atlas) {
    // Adds the file name to each failure in this round, since most checks below do not print it.
    SCOPED_TRACE(name);
    const DeckFile& d = deck(name);
    // Failing here ends the whole test, not just this round, so the files after it in the map are
    // not checked.
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.texture, name + ".fla.png");
    // Opens the image under the name given in the deck file, so a wrong texture entry shows up
    // here as well as in the comparison above.
    auto png = pngSize(kRoot + "/resources/" + d.texture);
    ASSERT_TRUE(png.has_value()) << "missing atlas image";
    if (size.first) {
      EXPECT_EQ(png->first, static_cast<uint32_t>(size.first));
      EXPECT_EQ(png->second, static_cast<uint32_t>(size.second));
    }
    // n & (n - 1) clears the lowest set bit, which leaves 0 for a power of two: 1024 & 1023 is 0,
    // while 1000 & 999 is 992.
    EXPECT_EQ(png->first & (png->first - 1), 0u) << "atlas width is not a power of two";
    EXPECT_EQ(png->second & (png->second - 1), 0u) << "atlas height is not a power of two";
    // The strict comparisons between opposite corners rule out rectangles that are flipped or have
    // no area, and the outer ones keep them within the atlas.
    for (auto& r : d.uv) {
      EXPECT_TRUE(0 <= r.x0 && r.x0 < r.x1 && r.x1 <= 1 && 0 <= r.y0 && r.y0 < r.y1 && r.y1 <= 1);
    }
    // Both references count from 1, so the size of each list is itself a valid value. A member
    // missing from the file was read as 0 and fails here.
    for (auto& [uv, q] : d.primRefs) {
      EXPECT_TRUE(uv >= 1 && uv <= static_cast<int>(d.uv.size()));
      EXPECT_TRUE(q >= 1 && q <= d.quads);
    }
    // The prim at which the coming sprite must start. Together the sprites have to cover the prim
    // list once, without gaps or overlaps: sizes 2, 0 and 3 need bases 1, 3 and 3, and next ends
    // at 6, one past 5 prims. An empty sprite takes no prims but still carries the current
    // position as its base.
    int next = 1;
    for (auto& [base, n] : d.sprites) {
      EXPECT_EQ(base, next) << "sprites do not take the prims in order";
      // Continues from the base in the file rather than the expected one, so a single wrong base
      // does not make all later sprites fail too.
      next = base + n;
    }
    EXPECT_EQ(next, d.prims + 1) << "prims left over after the last sprite";
  }
}

// Checks the timing side of the flipbooks: rate, frame count and a plain one-to-one sequence in
// which frame i shows sprite i for one unit of time.
TEST_F(SpriteIndexContract, FlipbookRatesAndFrames) {
  struct Book {
    std::string name;
    // minFrames is a lower bound for books that may grow; exactFrames pins the count, and 0 there
    // means that it is not pinned.
    int fps, minFrames, exactFrames;
  };
  const Book books[] = {{"PQCheatFlipbook", 24, 22, 22},
                        {"PQGameplayFlipbook", 12, 509, 0},
                        {"PQGameplayFlipbook2", 12, 1, 0},
                        {"PQMainMenuFlipbook", 12, 59, 59},
                        {"PQStoreSignFlipbook", 5, 17, 17},
                        {"PQWorldFlagFlipbook", 5, 17, 17},
                        {"PQWorldMapFlipbook", 5, 287, 0},
                        {"PQWorldMapFlipbookHats", 5, 1, 0},
                        {"PQWorldMapWolfSplatFlipbook", 15, 20, 20}};
  for (const Book& b : books) {
    SCOPED_TRACE(b.name);
    const DeckFile& d = deck(b.name);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.fps, b.fps);
    int n = static_cast<int>(d.frames.size());
    EXPECT_GE(n, b.minFrames);
    if (b.exactFrames) {
      EXPECT_EQ(n, b.exactFrames);
    }
    // length is counted in frames, not seconds, and each frame takes one unit of it.
    EXPECT_EQ(d.length, n);
    for (int i = 1; i <= n; ++i) {
      // Starts count from 0 and ids from 1: the third frame has start 2 and id 3. A frame held for
      // longer or a sprite shown twice breaks this pattern.
      EXPECT_EQ(d.frames[i - 1].first, i - 1);
      EXPECT_EQ(d.frames[i - 1].second, i);
    }
    // The ids were just checked to be 1 to n, so having at least n sprites is enough for each
    // frame to find its picture.
    EXPECT_GE(static_cast<int>(d.sprites.size()), n) << "a frame names a sprite that the deck lacks";
  }
}

// The atlas texels of a sprite's first prim, row by row (empty for a sprite without prims).
std::vector<std::uint8_t> spriteTexels(const DeckFile& d, const eng::Image& atlas, int sprite) {
  std::vector<std::uint8_t> out;
  // Each link from sprite to prim to rectangle is checked before it is followed. A broken link
  // returns an empty list, which the costume test reports as a sprite that draws nothing instead
  // of reading out of bounds.
  if (sprite < 1 || sprite > static_cast<int>(d.sprites.size()) || d.sprites[sprite - 1].second == 0) return out;
  const int prim = d.sprites[sprite - 1].first;
  if (prim < 1 || prim > static_cast<int>(d.primRefs.size())) return out;
  const int uv = d.primRefs[prim - 1].first;
  if (uv < 1 || uv > static_cast<int>(d.uv.size())) return out;
  const Rect& r = d.uv[uv - 1];
  // Fractions are rounded to the nearest texel border, because a stored decimal may land just
  // beside it: 255.9998 has to become 256, and plain truncation would give 255 and pull in a
  // neighbouring column.
  const int x0 = static_cast<int>(std::lround(r.x0 * atlas.width)),
            x1 = static_cast<int>(std::lround(r.x1 * atlas.width));
  const int y0 = static_cast<int>(std::lround(r.y0 * atlas.height)),
            y1 = static_cast<int>(std::lround(r.y1 * atlas.height));
  // The right and bottom borders are excluded, so a rectangle from 256 to 320 gives 64 columns.
  // Clamping to the image keeps a rectangle that sticks out from reading beyond it. Four bytes are
  // copied per texel.
  for (int y = std::max(0, y0); y < std::min(atlas.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(atlas.width, x1); ++x)
      out.insert(out.end(), atlas.at(x, y), atlas.at(x, y) + 4);
  return out;
}

// Each costume looks like itself wherever the wolf wears it: on the wear shop's rows, in the
// gameplay deck's stills, in the cannon's and the flying wolf's frames and on the map wolf's
// layer, every costume's picture shows something and no two costumes share a picture.
TEST_F(SpriteIndexContract, EveryCostumeHasPicturesOfItsOwn) {
  struct Run {
    std::string deck, what;
    std::vector<int> sprites;  // one per costume, in the shop's order
  };
  // Each run lists the same costumes in one place where they appear. Pictures are compared within
  // a run only, so the same picture may appear in two different runs.
  std::vector<Run> runs;
  Run shop{"PQNewShop", "shop rows", {}};
  // The shop's rows lie in two blocks, 34 to 48 with 15 sprites and 58 to 66 with 9, which makes
  // the 24 costumes that the other runs count on.
  for (int i = 34; i <= 48; ++i) shop.sprites.push_back(i);
  for (int i = 58; i <= 66; ++i) shop.sprites.push_back(i);
  runs.push_back(shop);
  // Five stills per costume, stored as five blocks of 24 side by side: 233 + 24 = 257 and so on,
  // the last block ending at 329 + 23 = 352. Within a block, costume k is at first + k.
  for (int first : {233, 257, 281, 305, 329}) {
    Run still{"PQGameplayDeck", "stills from " + std::to_string(first), {}};
    for (int k = 0; k < 24; ++k) still.sprites.push_back(first + k);
    runs.push_back(still);
  }
  Run cannon{"PQGameplayFlipbook2", "first cannon frames", {}};
  // Here the frames of one costume lie together, 26 at a time, so the same frame of the next
  // costume is 26 further on: 7, 33, 59 and finally 7 + 26 * 23 = 605.
  for (int k = 0; k < 24; ++k) cannon.sprites.push_back(7 + 26 * k);
  runs.push_back(cannon);
  Run map{"PQWorldMapFlipbookHats", "map layers (no layer for the plain wolf)", {}};
  // Layers of 37 sprites each, of which the first is taken: 1, 38, 75 up to 37 * 22 + 1 = 815.
  // There are 23 instead of 24 because the plain wolf has none.
  for (int k = 0; k < 23; ++k) map.sprites.push_back(37 * k + 1);
  runs.push_back(map);
  for (const Run& run : runs) {
    SCOPED_TRACE(run.deck + ", " + run.what);
    const DeckFile& d = deck(run.deck);
    ASSERT_TRUE(d.ok);
    std::string error;
    const auto atlas = eng::loadImage(kRoot + "/resources/" + d.texture, &error);
    // Must stop the test on failure, since the image is dereferenced below.
    ASSERT_TRUE(atlas) << error;
    // Maps the complete texel bytes of a picture to the first sprite that had them, so equality is
    // exact and a single differing byte makes two pictures distinct.
    std::map<std::vector<std::uint8_t>, int> seen;
    for (int sprite : run.sprites) {
      const auto texels = spriteTexels(d, *atlas, sprite);
      bool shows = false;
      // Byte 3 of each group of four is the alpha value, so the loop starts there and steps by 4,
      // stopping at the first texel that is not fully transparent. An empty list never enters the
      // loop and counts as showing nothing.
      for (std::size_t i = 3; i < texels.size() && !shows; i += 4) shows = texels[i] > 0;
      EXPECT_TRUE(shows) << "sprite " << sprite << " draws nothing";
      // emplace keeps an existing entry, so when the picture is already known, it->second is the
      // earlier sprite to name in the message. A second sprite without texels is reported here as
      // well, as a repeat of the first.
      const auto [it, fresh] = seen.emplace(texels, sprite);
      EXPECT_TRUE(fresh) << "sprite " << sprite << " is the same picture as sprite " << it->second;
    }
  }
}

// The C++ constants come from the same manifests as the Lua ones.
TEST_F(SpriteIndexContract, HeaderMatchesLuaIndices) {
  // Pairs the name, looked up in the Lua file at run time, with the constant compiled in from the
  // generated header. A header and a Lua file from different builds disagree here as soon as one
  // of these values has moved. SD_CHEAT_LIGHT5 brings in a constant that is 0, which value() must
  // keep apart from the -1 of an undefined name.
  const std::pair<const char*, int> samples[] = {{"SD_GAMEPLAY_WOLFHEAD", SD_GAMEPLAY_WOLFHEAD},
                                                 {"SD_GAMEPLAY_BRICK", SD_GAMEPLAY_BRICK},
                                                 {"SD_GAMEPLAY_COIN", SD_GAMEPLAY_COIN},
                                                 {"SD_GAMEPLAY2_TNT", SD_GAMEPLAY2_TNT},
                                                 {"SD_CHEAT_LIGHT5", SD_CHEAT_LIGHT5},
                                                 {"SD_STORE_CONFETTI_LAST", SD_STORE_CONFETTI_LAST},
                                                 {"SD_OVERWORLD_MANSION_STRAWFRONT", SD_OVERWORLD_MANSION_STRAWFRONT},
                                                 {"SD_MENU_CLOSE_DOWN", SD_MENU_CLOSE_DOWN},
                                                 {"SD_WORLDSELECT_WOLF_FLY", SD_WORLDSELECT_WOLF_FLY}};
  for (auto& [name, v] : samples) EXPECT_EQ(value(name), v) << name;
}

}  // namespace
