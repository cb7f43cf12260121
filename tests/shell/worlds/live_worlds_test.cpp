// The three shipped world files, read by the real reader on the real interpreter: their nodes,
// links and levels, what their unlock callbacks record, their map objects and tile loops, and the
// game state built from them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/log.hpp"
#include "lua/runtime.hpp"
#include "shell/constants/game_constants.hpp"
#include "shell/constants/game_constants_lua.hpp"
#include "shell/worlds/game_state_worlds.hpp"
#include "shell/worlds/world_definition.hpp"

namespace {

using game::worlds::LevelSet;
using game::worlds::NodeLevel;
using game::worlds::WorldDefinition;
using lua::Value;

// Reads the shipped forest, cave and city files into world definitions on a Lua runtime and checks
// what they hold and what their callbacks do. The fixture's bindings append to calls and
// clearColours, so a win run from a node shows up as a list of Call values, which the tests empty
// before each run they compare. One test binds the setter of a game state store instead and
// follows the same callbacks into the state. SceneRecord adds a Lua environment whose loadRig and
// makeAnim write down what the set-up functions ask for, and its tests read those tables back.
struct Call {
  std::string world;
  int node, state;
  bool destroy;
  bool operator==(const Call&) const = default;
};

// Gives a failed comparison readable calls: a mansion win on forest node 6 prints as (forest, 6,
// its state number, destroy), and the last part is left out when the flag is false.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << "(" << c.world << ", " << c.node << ", " << c.state << (c.destroy ? ", destroy)" : ")");
}

struct LiveWorld {
  const char* name;
  int prices[3];  // nodes 6, 12, 18
};
const LiveWorld kWorlds[] = {{"forest", {100, 300, 500}}, {"cave", {250, 500, 750}}, {"city", {250, 500, 750}}};

std::string fileOf(const std::string& world) { return "game-worlds/" + world + ".lua"; }

struct LiveWorlds : ::testing::Test {
  lua::Runtime rt;
  std::vector<Call> calls;
  std::vector<std::tuple<double, double, double, double>> clearColours;
  game::worlds::WorldBindings bindings;

  // Puts the game constants into the runtime before a test reads its first world file. The lambdas
  // hold this, so callbacks run long after the reading still append to this fixture's lists.
  LiveWorlds() {
    game::installGameConstants(rt);
    bindings.setAnyNodeGameState = [this](const std::string& w, int n, int s, bool d) {
      calls.push_back({w, n, s, d});
    };
    bindings.setClearColor = [this](double r, double g, double b, double a) { clearColours.emplace_back(r, g, b, a); };
  }
  // Runs the world file anew on every call, which records one more clear colour; a test that
  // counts colours has to empty the list first.
  WorldDefinition read(const std::string& world) {
    return game::worlds::readWorldDefinition(rt, fileOf(world), bindings, {PELLOQUIN_SOURCE_DIR});
  }
};

TEST_F(LiveWorlds, EachWorldIsAChainOfEighteenLevelNodes) {
  const std::string kinds[] = {"straw", "stick", "brick"};
  for (const LiveWorld& lw : kWorlds) {
    SCOPED_TRACE(lw.name);
    const std::string name = lw.name;
    clearColours.clear();
    const WorldDefinition w = read(name);
    EXPECT_EQ(w.file, fileOf(name));
    EXPECT_EQ(w.name, name);
    EXPECT_EQ(w.tiledFile, "resources/build/tilemap-lua-files/worlds/" + name + ".lua");
    EXPECT_EQ(w.nodeLayerIndex, 15);
    EXPECT_EQ(w.musicFile, "resources/sound/musicOverworld.ogg");
    EXPECT_TRUE(w.initObjects.valid());
    EXPECT_TRUE(w.initTileAnimation.valid());
    ASSERT_EQ(clearColours.size(), 1u);  // opaque black, once per run of the file
    EXPECT_EQ(clearColours[0], std::make_tuple(0.0, 0.0, 0.0, 1.0));

    ASSERT_EQ(w.nodeCount(), 18);
    for (int k = 1; k <= 18; ++k) {
      SCOPED_TRACE("node " + std::to_string(k));
      // Node numbers count from 1 here, unlike the nodes vector of the game state, where node 1
      // sits at index 0.
      const auto& n = *w.node(k);
      EXPECT_EQ(n.type, game::OVERWORLD_NODE_TYPE_LEVEL);
      EXPECT_EQ(n.defaultState, k == 1 ? game::LEVEL_STATE_UNLOCKED : game::LEVEL_STATE_LOCKED);
      ASSERT_TRUE(n.name.has_value());
      // The chain: left to k - 1, right to k + 1, walking; never up or down.
      EXPECT_EQ(n.left.has_value(), k > 1);
      EXPECT_EQ(n.right.has_value(), k < 18);
      if (n.left) {
        EXPECT_EQ(n.left->goto_, k - 1);
        EXPECT_EQ(n.left->anim, game::OVERWORLD_MOVE_TYPE_WALK);
      }
      if (n.right) {
        EXPECT_EQ(n.right->goto_, k + 1);
        EXPECT_EQ(n.right->anim, game::OVERWORLD_MOVE_TYPE_WALK);
      }
      EXPECT_FALSE(n.up || n.down);
      EXPECT_EQ(n.onSecret.present(), name == "forest" && k == 10);

      ASSERT_TRUE(n.level.has_value());
      // Every sixth node is a mansion, with one level file, a price and a win that is not a table.
      // k / 6 - 1 picks both the kind and the price: node 12 gives 1, so "stick", at 300 in the
      // forest and 500 in the cave and the city.
      if (k % 6 == 0) {
        const std::string kind = kinds[k / 6 - 1];
        EXPECT_EQ(*n.level, NodeLevel("game-levels/" + name + "-mansion-" + kind + ".lua"));
        EXPECT_EQ(n.price, lw.prices[k / 6 - 1]);
        EXPECT_FALSE(n.onWin.isTable());
      } else if (name == "forest" && k == 1) {
        // The tutorial is a single level file like a mansion, but has no price. Only the forest
        // has one; node 1 of the cave and the city falls through to the three-level case.
        EXPECT_EQ(*n.level, NodeLevel("game-levels/new-forest-new-tutorial.lua"));
        EXPECT_FALSE(n.price.has_value());
        EXPECT_FALSE(n.onWin.isTable());
      } else {
        // Takes off the mansions already passed, so that level numbers run on without a gap: node
        // 5 is level 5, node 7 is 7 - 1 = 6 and node 13 is 13 - 2 = 11. The forest's sets begin at
        // 2, since its node 1 was handled above.
        const int L = k - k / 6;  // 1..5, 6..10, 11..15 on nodes 1..5, 7..11, 13..17
        const std::string stem = "game-levels/new-" + name + "-" + std::to_string(L);
        EXPECT_EQ(*n.level, NodeLevel(LevelSet{stem + "-easy.lua", stem + "-med.lua", stem + "-hard.lua"}));
        EXPECT_FALSE(n.price.has_value());
        EXPECT_TRUE(n.onWin.isTable());
      }
    }
  }
}

TEST_F(LiveWorlds, TitlesAndAmbientChannels) {
  struct Title {
    const char* world;
    int node;
    const char* title;
  };
  for (Title t : {Title{"forest", 1, "Learning to Pelloquin"}, Title{"forest", 13, "That'll do, Pig"},
                  Title{"forest", 18, "Forest Brick Mansion"}, Title{"cave", 7, "Suey Sudio"},
                  Title{"cave", 17, "Cave of Piggy Wonders"}, Title{"city", 9, "Wrath of Ba-khan"},
                  Title{"city", 11, "Wolf'em Down"}, Title{"city", 17, "Days Of Swine And Roses"}})
    EXPECT_EQ(read(t.world).node(t.node)->name, t.title) << t.world << " " << t.node;

  const auto city = read("city");
  ASSERT_TRUE(city.ambientSounds.has_value());
  ASSERT_EQ(city.ambientSounds->size(), 3u);
  // The first channel sets its own volume, while the third is the one that shows the values used
  // when a channel gives none.
  const auto& pigeons = (*city.ambientSounds)[0];
  EXPECT_EQ(pigeons.clips,
            (std::vector<std::string>{"resources/sound/Amb_Pigeon_1.L.ogg", "resources/sound/Amb_Pigeon_2.L.ogg"}));
  EXPECT_EQ(pigeons.volume, 0.2);
  EXPECT_FALSE(pigeons.nodelay);
  const auto& traffic = (*city.ambientSounds)[2];
  EXPECT_EQ(traffic.clips, std::vector<std::string>{"resources/sound/Amb_Traffic_1.L.ogg"});
  EXPECT_TRUE(traffic.nodelay);
  EXPECT_EQ(traffic.volume, 0.1);  // the defaults
  EXPECT_EQ(traffic.mindelay, 300);
  EXPECT_EQ(traffic.maxdelay, 1500);
  const auto forest = read("forest");
  ASSERT_EQ(forest.ambientSounds->size(), 3u);
  EXPECT_EQ((*forest.ambientSounds)[2].clips.back(), "resources/sound/Amb_Insects_2.L.ogg");
  EXPECT_EQ(read("cave").ambientSounds->at(2).clips.size(), 4u);
}

// Every node's win, by every difficulty, against the unlock rule of the live worlds.
TEST_F(LiveWorlds, WinsRecordTheNodeStatesOfTheirWorld) {
  using game::LEVEL_STATE_COMPLETED_EASY, game::LEVEL_STATE_COMPLETED_MEDIUM, game::LEVEL_STATE_COMPLETED_HARD,
      game::LEVEL_STATE_UNLOCKED;
  // Pairs the key passed to run with the state that a win at this difficulty must leave on the
  // node.
  const std::pair<const char*, int> kDifficulties[] = {{"easy", LEVEL_STATE_COMPLETED_EASY},
                                                       {"medium", LEVEL_STATE_COMPLETED_MEDIUM},
                                                       {"hard", LEVEL_STATE_COMPLETED_HARD}};

  // The forest, written out node by node: one-path nodes (tutorial, mansions) win as a function.
  struct OnePath {
    int node;
    std::vector<Call> sets;
  };
  // The order inside a list counts, as whole vectors are compared: first the won node, then the
  // one it opens. A win without a difficulty is recorded as completed easy. The mansions set the
  // destroy flag on themselves and the tutorial does not; node 18 has no successor to open.
  const std::vector<OnePath> forestOnePath = {
      {1, {{"forest", 1, LEVEL_STATE_COMPLETED_EASY, false}, {"forest", 2, LEVEL_STATE_UNLOCKED, false}}},
      {6, {{"forest", 6, LEVEL_STATE_COMPLETED_EASY, true}, {"forest", 7, LEVEL_STATE_UNLOCKED, false}}},
      {12, {{"forest", 12, LEVEL_STATE_COMPLETED_EASY, true}, {"forest", 13, LEVEL_STATE_UNLOCKED, false}}},
      {18, {{"forest", 18, LEVEL_STATE_COMPLETED_EASY, true}}},
  };
  const auto forest = read("forest");
  for (const auto& c : forestOnePath) {
    calls.clear();
    // run answers whether there was a callback for its argument. A win written as a function
    // answers to no difficulty only, and a win written as a table answers to its keys only.
    EXPECT_TRUE(forest.node(c.node)->onWin.run(std::nullopt)) << c.node;
    EXPECT_EQ(calls, c.sets) << "forest node " << c.node;
    calls.clear();
    EXPECT_FALSE(forest.node(c.node)->onWin.run("easy")) << c.node;  // no entry by difficulty
    EXPECT_TRUE(calls.empty());
  }
  // The forest nodes left out here, 1, 6, 12 and 18, are the one-path nodes checked above. A win
  // on node 5 opens node 6, so a mansion is unlocked by the ordinary level before it.
  for (int k : {2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17})
    for (auto [difficulty, state] : kDifficulties) {
      calls.clear();
      EXPECT_TRUE(forest.node(k)->onWin.run(difficulty));
      EXPECT_EQ(calls, (std::vector<Call>{{"forest", k, state, false}, {"forest", k + 1, LEVEL_STATE_UNLOCKED, false}}))
          << "forest node " << k << " " << difficulty;
    }

  // Cave and city: the same rule without a tutorial.
  for (const char* name : {"cave", "city"}) {
    const auto w = read(name);
    for (int k = 1; k <= 18; ++k) {
      const auto& win = w.node(k)->onWin;
      if (k % 6 == 0) {
        calls.clear();
        EXPECT_TRUE(win.run(std::nullopt));
        std::vector<Call> expected{{name, k, LEVEL_STATE_COMPLETED_EASY, true}};
        // Node 18 ends the chain, so its win marks only itself. For node 6 the list holds two
        // calls: 6 completed with the destroy flag, then 7 unlocked without it.
        if (k < 18) expected.push_back({name, k + 1, LEVEL_STATE_UNLOCKED, false});
        EXPECT_EQ(calls, expected) << name << " node " << k;
        continue;
      }
      calls.clear();
      EXPECT_FALSE(win.run(std::nullopt));  // a three-level node has no win without difficulty
      EXPECT_TRUE(calls.empty());
      for (auto [difficulty, state] : kDifficulties) {
        calls.clear();
        EXPECT_TRUE(win.run(difficulty));
        EXPECT_EQ(calls, (std::vector<Call>{{name, k, state, false}, {name, k + 1, LEVEL_STATE_UNLOCKED, false}}))
            << name << " node " << k << " " << difficulty;
      }
    }
  }
}

TEST_F(LiveWorlds, ForestSecretExitOpensNothingAndWarns) {
  const auto forest = read("forest");
  const auto& secret = forest.node(10)->onSecret;
  // Starts after the file has been read, so the single line counted below comes from running the
  // secret callback and not from the reading.
  eng::LogCapture log;
  calls.clear();
  // True means that a callback ran, not that a node was opened; the empty call list shows the
  // difference.
  EXPECT_TRUE(secret.run("easy"));
  EXPECT_TRUE(calls.empty());  // node 19 is not a forest node: the game state is never asked
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].find("warning"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("\"forest\", 19"), std::string::npos) << log.lines()[0];
  EXPECT_NE(log.lines()[0].find("game-worlds/forest.lua"), std::string::npos) << log.lines()[0];
  // Only the easy entry exists; a secret without a difficulty runs nothing.
  EXPECT_FALSE(secret.run("medium"));
  EXPECT_FALSE(secret.run(std::nullopt));
}

// The world files with the real game state: a new state from the files, wins recorded by the
// node rule, and the secret exit leaving the state as it was.
TEST_F(LiveWorlds, GameStateBuiltAndChangedThroughTheFiles) {
  game::GameStateStore store;  // nothing here saves
  game::worlds::WorldBindings b;
  // The setter is given the store and not a game state, because it is bound before InitGamestate
  // builds one. The wins below change the state that the store holds by then.
  b.setAnyNodeGameState = game::worlds::nodeStateSetter(store);
  // Must be set before InitGamestate, which builds the worlds of the new state from this source.
  store.services.worldDefinitions = game::worlds::worldFileSource(rt, b, {PELLOQUIN_SOURCE_DIR});
  game::InitGamestate(store, false);
  ASSERT_TRUE(store.gamestate);
  game::GameState& s = *store.gamestate;
  for (const LiveWorld& lw : kWorlds) {
    auto* w = s.world(lw.name);
    ASSERT_NE(w, nullptr) << lw.name;
    EXPECT_EQ(w->file, fileOf(lw.name));
    ASSERT_EQ(w->nodes.size(), 18u);
    EXPECT_EQ(w->nodes[0].state, game::LEVEL_STATE_UNLOCKED);
    EXPECT_TRUE(w->nodes[0].isNew);
    EXPECT_EQ(w->nodes[17].state, game::LEVEL_STATE_LOCKED);
    // Index 11 is node 12, the second mansion, hence prices[1]. Node 2, at index 1, has no price
    // in its file and comes out as 0 in the state.
    EXPECT_EQ(w->nodes[11].price, lw.prices[1]);
    EXPECT_EQ(w->nodes[1].price, 0);
  }

  // Callbacks keep working after the reading: the map's own run of the file.
  const auto forest = game::worlds::readWorldDefinition(rt, "game-worlds/forest.lua", b, {PELLOQUIN_SOURCE_DIR});
  auto* f = s.world("forest");
  // Only node 1 is unlocked in a new state, so node 5 is opened by hand to stand as it would when
  // a player wins it.
  f->nodes[4].state = game::LEVEL_STATE_UNLOCKED;
  forest.node(5)->onWin.run("medium");
  EXPECT_EQ(f->nodes[4].state, game::LEVEL_STATE_COMPLETED_MEDIUM);
  EXPECT_EQ(f->nodes[5].state, game::LEVEL_STATE_UNLOCKED);
  EXPECT_TRUE(f->nodes[5].isNew);
  // Node 6 was opened by the win on node 5 just above. As a mansion it is won without a
  // difficulty, and the destroy flag of its callback arrives in the state as destroyMe.
  forest.node(6)->onWin.run(std::nullopt);
  EXPECT_EQ(f->nodes[5].state, game::LEVEL_STATE_COMPLETED_EASY);
  EXPECT_TRUE(f->nodes[5].destroyMe);

  // Covers the nodes of all worlds and not just the forest, so a change that lands in the wrong
  // world shows up too. It holds s by reference, so the second call sees the state as it is after
  // the secret exit. Prices are not part of it.
  auto snapshot = [&s] {
    std::vector<std::tuple<std::string, std::size_t, std::optional<int>, bool, bool>> out;
    for (const auto& [name, w] : s.worlds)
      for (std::size_t i = 0; i < w.nodes.size(); ++i)
        out.emplace_back(name, i, w.nodes[i].state, w.nodes[i].isNew, w.nodes[i].destroyMe);
    return out;
  };
  const auto before = snapshot();
  eng::LogCapture log;
  EXPECT_TRUE(forest.node(10)->onSecret.run("easy"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_TRUE(log.contains("warning"));
}

// A scene environment that records what the set-up functions make: loadRig calls, and each
// loop's links, keys, ease, mode and start.
constexpr const char* kRecordingScene = R"(
rigs = {}
loops = {}
EASE_FLAT = "flat"
PLAY_MODE_LOOP = "loop"
function loadRig(name, ...)
  local r = { name = name, args = { ... } }
  rigs[#rigs + 1] = r
  return r
end
function makeAnimCurve()
  local c = { keys = {} }
  function c:addKey(t, v, ease) self.keys[#self.keys + 1] = { t, v, ease } end
  return c
end
function makeAnim()
  local a = { links = {} }
  function a:addLink(curve, target, slot) self.links[#self.links + 1] = { curve = curve, target = target, slot = slot } end
  function a:setMode(m) self.mode = m end
  function a:start() self.started = true end
  loops[#loops + 1] = a
  return a
end
)";

// The runtime belongs to the base class and is therefore ready when scene is initialised from it.
// The recording script runs with scene as its environment, so its globals rigs and loops are read
// back through scene.
struct SceneRecord : LiveWorlds {
  lua::TableRef scene = rt.newContentEnvironment();
  SceneRecord() { rt.runString(kRecordingScene, "recording-scene.lua", scene); }
};

TEST_F(SceneRecord, InitObjectsLoadsCrittersThenTheThreeMansions) {
  struct Case {
    const char* world;
    // Null for the city, which loads no critters; its empty position list keeps the loop that
    // compares this name from running.
    const char* critter;
    std::vector<std::pair<int, int>> positions;
  };
  const Case cases[] = {
      {"forest", "overworld-bees", {{150, 150}, {900, 900}, {600, 250}, {350, 250}, {500, 900}, {250, 600}}},
      {"cave", "overworld-bats", {{1500, 1050}, {900, 900}, {1800, 250}, {350, 480}, {500, 1300}, {1200, 1600}}},
      {"city", nullptr, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    // The three worlds share one scene. Without a fresh table the nine rigs of the forest, six
    // critters and three mansions, would still stand before those of the cave. The table is
    // fetched only after the run, because this line replaces it.
    rt.runString("rigs = {}", "reset.lua", scene);
    const auto w = read(c.world);
    // The layer is handed on to loadRig as it is, so a plain string is enough and can be looked
    // for among the recorded arguments.
    const auto mansions = game::worlds::runInitObjects(w, scene, Value("objectLayer"));
    const Value rigs = scene.get("rigs");
    const auto& list = rigs.asTable().array;
    ASSERT_EQ(list.size(), c.positions.size() + 3);
    for (std::size_t i = 0; i < c.positions.size(); ++i) {
      EXPECT_EQ(list[i].field("name").asString(), c.critter);
      const auto& args = list[i].field("args").asTable().array;
      ASSERT_EQ(args.size(), 3u);
      EXPECT_EQ(args[0].asString(), "objectLayer");
      EXPECT_EQ(args[1].asNumber(), c.positions[i].first);
      EXPECT_EQ(args[2].asNumber(), c.positions[i].second);
    }
    const char* kinds[] = {"overworld-strawmansion", "overworld-stickmansion", "overworld-brickmansion"};
    ASSERT_EQ(mansions.size(), 3u);
    for (int m = 0; m < 3; ++m) {
      // The mansions follow the critters in the list: in the forest the second one is at index 6 +
      // 1 = 7, in the city at index 1.
      const Value& rig = list[c.positions.size() + static_cast<std::size_t>(m)];
      EXPECT_EQ(rig.field("name").asString(), kinds[m]);
      const auto& args = rig.field("args").asTable().array;
      ASSERT_EQ(args.size(), 5u);
      EXPECT_EQ(args[0].asString(), "objectLayer");
      EXPECT_EQ(args[1].asNumber(), 0);
      EXPECT_EQ(args[2].asNumber(), 0);
      EXPECT_EQ(args[3].asString(), c.world);
      // The last argument ties the rig to its node: 6, 12 and 18 for m = 0, 1 and 2.
      EXPECT_EQ(args[4].asNumber(), 6 * (m + 1));
      EXPECT_EQ(mansions[static_cast<std::size_t>(m)].field("name").asString(), kinds[m]);  // returned in order
    }
  }
}

TEST_F(SceneRecord, TileLoopsStepThroughTheirTilesAndLoop) {
  const std::pair<const char*, std::size_t> kLoopCounts[] = {{"forest", 6}, {"cave", 1}, {"city", 5}};
  for (auto [world, count] : kLoopCounts) {
    SCOPED_TRACE(world);
    rt.runString("loops = {}", "reset.lua", scene);
    // The definition is a temporary that is gone after this statement; the recorded loops stay,
    // held by the scene's own table.
    game::worlds::runInitTileAnimation(read(world), scene, Value("remapper"));
    // Two ways of counting meet below. at takes a Lua index from 1, while array is a C++ vector
    // from 0, so loops.at(4) is array[3]. A recorded key is { t, v, ease }, which makes at(1) the
    // time, at(2) the tile and at(3) the ease.
    const Value loops = scene.get("loops");
    ASSERT_EQ(loops.asTable().array.size(), count);
    for (const Value& loop : loops.asTable().array) {
      EXPECT_TRUE(loop.field("started").truthy());
      EXPECT_EQ(loop.field("mode").asString(), "loop");
      for (const Value& link : loop.field("links").asTable().array) {
        EXPECT_EQ(link.field("target").asString(), "remapper");
        for (const Value& key : link.field("curve").field("keys").asTable().array)
          EXPECT_EQ(key.at(3).asString(), "flat");
      }
    }
    if (std::string(world) == "city") {
      // Loop 4: slot 68 changes at 2 s and 4 s and is back to its own tile at 5 s.
      const Value& link = loops.at(4).field("links").at(1);
      EXPECT_EQ(link.field("slot").asNumber(), 68);
      std::vector<std::pair<double, double>> keys;
      for (const Value& k : link.field("curve").field("keys").asTable().array)
        keys.emplace_back(k.at(1).asNumber(), k.at(2).asNumber());
      // The first and the last tile are both the slot's own, 68, so the loop starts over without a
      // jump.
      EXPECT_EQ(keys, (std::vector<std::pair<double, double>>{{0, 68}, {2, 110}, {4, 94}, {5, 68}}));
      // The prepared sixth set is not started: no loop touches slots 222, 223, 238, 239.
      for (const Value& loop : loops.asTable().array)
        for (const Value& l : loop.field("links").asTable().array) EXPECT_LT(l.field("slot").asNumber(), 222);
    }
    if (std::string(world) == "forest") {
      // Loop 3 drives six slots; loop 4's slots step to 225..229 at 0.4 s and back at 1.2 s.
      EXPECT_EQ(loops.at(3).field("links").asTable().array.size(), 6u);
      const Value& l4 = loops.at(4).field("links");
      ASSERT_EQ(l4.asTable().array.size(), 5u);
      for (int i = 1; i <= 5; ++i) {
        const Value& keys = l4.at(i).field("curve").field("keys");
        // For i = 1 this is slot 107, which shows tile 225 from 0.4 s and its own tile 107 again
        // at 1.2 s; for i = 5 it is slot 111 with tile 229.
        EXPECT_EQ(l4.at(i).field("slot").asNumber(), 106 + i);
        EXPECT_EQ(keys.at(2).at(1).asNumber(), 0.4);
        EXPECT_EQ(keys.at(2).at(2).asNumber(), 224 + i);
        EXPECT_EQ(keys.at(3).at(1).asNumber(), 1.2);
        EXPECT_EQ(keys.at(3).at(2).asNumber(), 106 + i);
      }
    }
  }
}

}  // namespace
