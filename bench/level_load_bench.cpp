// Loading a level: the map loader on a 200 x 160-cell small map, against the stock Lua 5.1
// interpreter merely running the same chunk (the loader should stay within 1.5 times of it); the
// biggest exported level map and the biggest mansion map, each loaded and run by stock Lua in turn
// (goal: the counter `ratio` at most 1.1); and the cost of one frame of the gameplay scene with a
// fixture level loaded and nothing moving.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <lua.hpp>
#include <sstream>
#include <string>

#include "code/content/content_factories.hpp"
#include "code/context.hpp"
#include "code/elements/navigator.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "code/res/tiled.hpp"
#include "engine/anim/action_manager.hpp"
#include "engine/engine.hpp"
#include "lua/runtime.hpp"
#include "scenes/gameplay/scene_gameplay.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/shell_context.hpp"
#include "shell/start/dev_switches.hpp"

namespace {

// A small map as the content ships them: 200 x 160 cells of 16, the six tilesets with the marker
// kinds, a full terrain layer, a second terrain layer, a sparse marker layer and 120 objects.
std::string bigMapChunk() {
  const int W = 200, H = 160;
  std::ostringstream o;
  o << "return {\n version = \"1.1\", luaversion = \"5.1\", orientation = \"orthogonal\", width = " << W
    << ", height = " << H << ", tilewidth = 16, tileheight = 16, properties = {},\n tilesets = {\n";
  const struct {
    const char* name;
    int first, size;
    bool kinds;
  } sets[] = {{"cannons", 1, 1024, true},          {"objects", 4097, 512, true},
              {"objects2", 5121, 1024, true},      {"cave_terrain_tileset", 9217, 512, false},
              {"city_terrain", 10241, 512, false}, {"forest_terrain_tileset", 11265, 512, false}};
  for (const auto& s : sets) {
    o << "  { name = \"" << s.name << "\", firstgid = " << s.first << ", tilewidth = 16, tileheight = 16, spacing = 0, "
      << "margin = 0, image = \"resources/" << s.name << ".png\", imagewidth = " << s.size
      << ", imageheight = " << s.size << ", properties = {}, tiles = {";
    if (s.kinds)
      for (int i = 0; i < 40; ++i) o << " { id = " << i * 8 << ", properties = { [\"type\"] = \"brick\" } },";
    o << " } },\n";
  }
  o << " },\n layers = {\n";
  auto layer = [&](const char* name, auto cell) {
    o << "  { type = \"tilelayer\", name = \"" << name << "\", x = 0, y = 0, width = " << W << ", height = " << H
      << ", visible = true, opacity = 1, properties = {}, encoding = \"lua\", data = {\n";
    for (int r = 0; r < H; ++r) {
      for (int c = 0; c < W; ++c) o << cell(r, c) << ",";
      o << "\n";
    }
    o << "  } },\n";
  };
  layer("Terrain Layer", [](int r, int c) { return r < 60 ? 0u : 11265u + static_cast<unsigned>((r * 7 + c) % 1024); });
  layer("terrain 2", [](int r, int c) { return (r + c) % 3 ? 0u : 9217u + static_cast<unsigned>(c % 512); });
  layer("markers",
        [](int r, int c) { return (r % 12 == 0 && c % 10 == 0) ? 4097u + 8u * static_cast<unsigned>(c % 40) : 0u; });
  o << "  { type = \"objectgroup\", name = \"Object Layer 1\", visible = true, opacity = 1, properties = {}, objects = "
       "{\n";
  for (int i = 0; i < 120; ++i)
    o << "   { name = \"\", type = \"collision\", x = " << (i % 40) * 64 << ", y = " << 1600 + (i / 40) * 64
      << ", width = 64, height = 64, properties = { [\"id\"] = \"" << i << "\" } },\n";
  o << "  } },\n },\n}\n";
  return o.str();
}

std::string writeBigMap() {
  const std::string path = (std::filesystem::temp_directory_path() / "pelloquin-bench-map-200x160.lua").string();
  std::ofstream(path, std::ios::binary) << bigMapChunk();
  return path;
}

void BM_MapLoad200x160(benchmark::State& state) {
  const std::string path = writeBigMap();
  lua::Runtime rt;
  for (auto _ : state) {
    auto m = game::tiled::loadFile(rt, path);
    benchmark::DoNotOptimize(m.propertyTiles.size());
    rt.collectGarbage();
  }
}
BENCHMARK(BM_MapLoad200x160)->Unit(benchmark::kMillisecond);

void BM_StockLuaRunsTheSameChunk(benchmark::State& state) {
  const std::string path = writeBigMap();
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  for (auto _ : state) {
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
  }
  lua_close(L);
}
BENCHMARK(BM_StockLuaRunsTheSameChunk)->Unit(benchmark::kMillisecond);

// The largest exported map under the folders whose names start with `prefix`.
std::string largestMap(const std::string& prefix) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(PELLOQUIN_SOURCE_DIR) / "resources/build/tilemap-lua-files";
  std::string best;
  std::uintmax_t bestSize = 0;
  if (fs::is_directory(root))
    for (const auto& dir : fs::directory_iterator(root))
      if (dir.is_directory() && dir.path().filename().string().rfind(prefix, 0) == 0)
        for (const auto& f : fs::directory_iterator(dir.path()))
          if (f.path().extension() == ".lua" && f.file_size() > bestSize)
            best = f.path().string(), bestSize = f.file_size();
  return best;
}

// CPU time of this thread: on a loaded machine a wall clock mostly measures the other processes.
struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  static std::chrono::time_point<ThreadCpuClock, duration> now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::time_point<ThreadCpuClock, duration>(duration(t.tv_sec * 1'000'000'000LL + t.tv_nsec));
  }
};

// The map loader and stock Lua running the same chunk, alternately, on one content map; `ratio`
// compares the CPU time of the two.
void mapLoadAgainstStockLua(benchmark::State& state, const std::string& prefix) {
  using Clock = ThreadCpuClock;
  const std::string path = largestMap(prefix);
  if (path.empty()) {
    state.SkipWithError("no exported maps; build the content first");
    return;
  }
  lua::Runtime rt;
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  double loader = 0, stock = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    {
      auto m = game::tiled::loadFile(rt, path);
      benchmark::DoNotOptimize(m.propertyTiles.size());
    }
    rt.collectGarbage();
    const auto t1 = Clock::now();
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) state.SkipWithError(lua_tostring(L, -1));
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
    const auto t2 = Clock::now();
    loader += std::chrono::duration<double>(t1 - t0).count();
    stock += std::chrono::duration<double>(t2 - t1).count();
  }
  lua_close(L);
  state.SetLabel(std::filesystem::path(path).filename().string());
  state.counters["ratio"] = stock > 0 ? loader / stock : 0;
}
BENCHMARK_CAPTURE(mapLoadAgainstStockLua, biggest_level, std::string("levels-"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(mapLoadAgainstStockLua, biggest_mansion, std::string("levels-big"))->Unit(benchmark::kMillisecond);

// One frame of the engine with the fixture small level loaded, its world running, nothing moving.
void BM_LoadedLevelFrame(benchmark::State& state) {
  if (chdir(PELLOQUIN_SOURCE_DIR) != 0) state.SkipWithError("no source folder");
  eng::Engine engine;
  eng::ActionManager actions{engine};
  lua::Runtime lua;
  game::ShellContext ctx;
  auto nav = std::make_shared<game::Navigator>();
  eng::Engine::setInstance(&engine);
  engine.clock().setMode(eng::StepMode::Fixed60);
  ctx.engine = &engine;
  ctx.actions = &actions;
  ctx.lua = &lua;
  ctx.nav = nav;
  ctx.screen.logical.unitsY = 640;
  game::GameContext::setCurrent(&ctx);
  ctx.config = std::make_shared<game::DevSwitches>();
  game::installGameConstants(lua);
  game::installContentGlobals(lua);
  game::registerFontsAndSpriteDecks();
  game::installSpriteIndices(lua);
  {
    auto scene = std::static_pointer_cast<game::GameplayScene>(
        nav->loadScene("scene-gameplay", {lua::Value("tests/fixtures/levels/small-level.lua")}));
    nav->gotoScene(scene);
    scene->world->start();
    for (int i = 0; i < 240; ++i) engine.step();  // everything comes to rest
    for (auto _ : state) engine.step();
    nav->clearStack();
  }
  game::res().runGarbageCollector();
  game::GameContext::setCurrent(nullptr);
  eng::Engine::setInstance(nullptr);
}
BENCHMARK(BM_LoadedLevelFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
