-- The cave: eighteen level nodes in one chain. Nodes 6, 12 and 18 are the straw, stick and brick
-- mansions; the others hold an easy, a medium and a hard level.

local WORLD = "cave"

local LOCKED = LEVEL_STATE_LOCKED
local UNLOCKED = LEVEL_STATE_UNLOCKED
local EASY = LEVEL_STATE_COMPLETED_EASY
local MEDIUM = LEVEL_STATE_COMPLETED_MEDIUM
local HARD = LEVEL_STATE_COMPLETED_HARD
local LEVEL = OVERWORLD_NODE_TYPE_LEVEL
local setAnyNodeGameState = setAnyNodeGameState

-- Every unlock callback of this file goes through here, so it only ever changes cave nodes.
local function setNodeState(node, state, destroy)
  setAnyNodeGameState(WORLD, node, state, destroy)
end

local function threeLevels(n)
  local stem = "game-levels/new-" .. WORLD .. "-" .. n
  return { easy = stem .. "-easy.lua", medium = stem .. "-med.lua", hard = stem .. "-hard.lua" }
end

-- A three-level node: completed by the difficulty played, and the next node opens.
local function levelWin(k)
  local function win(state)
    return function()
      setNodeState(k, state)
      setNodeState(k + 1, UNLOCKED)
    end
  end
  return { easy = win(EASY), medium = win(MEDIUM), hard = win(HARD) }
end

-- A mansion: completed with the destroy flag (it collapses at the next visit); the next node
-- opens unless this is the last one.
local function mansionWin(k, last)
  return function()
    setNodeState(k, EASY, true)
    if not last then setNodeState(k + 1, UNLOCKED) end
  end
end

setClearColor(0, 0, 0, 1)

return {
  name = WORLD,
  tiledFile = "resources/build/tilemap-lua-files/worlds/cave.lua",
  nodeLayerIndex = 15,
  musicFile = "resources/sound/musicOverworld.ogg",

  ambientSounds = {
    { "resources/sound/Amb_Drops_1.L.ogg", "resources/sound/Amb_Drops_2.L.ogg" },
    { "resources/sound/Amb_Drops_3.L.ogg", "resources/sound/Amb_Drops_4.L.ogg" },
    { "resources/sound/Bat_Chirp_1.L.ogg", "resources/sound/Bat_Chirp_2.L.ogg",
      "resources/sound/Bat_Flyby_1.L.ogg", "resources/sound/Bat_Flyby_2.L.ogg" },
  },

  -- Runs in the world map's environment: the bats, then the three mansions (straw, stick, brick).
  initObjects = function(layer)
    local bats = { { 1500, 1050 }, { 900, 900 }, { 1800, 250 }, { 350, 480 }, { 500, 1300 }, { 1200, 1600 } }
    for _, p in ipairs(bats) do
      loadRig("overworld-bats", layer, p[1], p[2])
    end
    local straw = loadRig("overworld-strawmansion", layer, 0, 0, WORLD, 6)
    local stick = loadRig("overworld-stickmansion", layer, 0, 0, WORLD, 12)
    local brick = loadRig("overworld-brickmansion", layer, 0, 0, WORLD, 18)
    return { straw, stick, brick }
  end,

  -- Runs in the world map's environment. Each loop is one anim with a link per slot; a key
  -- { t, n } draws tile n in the slot from t seconds on, and the loop repeats at its latest key.
  initTileAnimation = function(remapper)
    local function startLoop(slots)
      local anim = makeAnim()
      for _, s in ipairs(slots) do
        local curve = makeAnimCurve()
        for _, key in ipairs(s.keys) do
          curve:addKey(key[1], key[2], EASE_FLAT)
        end
        anim:addLink(curve, remapper, s.slot)
      end
      anim:setMode(PLAY_MODE_LOOP)
      anim:start()
    end

    startLoop({
      { slot = 172, keys = { { 0, 172 }, { 2, 84 }, { 2.3, 101 }, { 2.6, 103 }, { 2.9, 105 }, { 3.2, 172 }, { 3.5, 172 } } },
      { slot = 173, keys = { { 0, 173 }, { 2, 85 }, { 2.3, 102 }, { 2.6, 104 }, { 2.9, 106 }, { 3.2, 173 }, { 3.5, 173 } } },
    })
  end,

  nodes = {
    { -- 1
      type = LEVEL, defaultState = UNLOCKED, name = "Disappearing Oink", level = threeLevels(1),
      right = { goto = 2 },
      onWin = levelWin(1),
    },
    { -- 2
      type = LEVEL, defaultState = LOCKED, name = "Pulled Pork", level = threeLevels(2),
      left = { goto = 1 }, right = { goto = 3 },
      onWin = levelWin(2),
    },
    { -- 3
      type = LEVEL, defaultState = LOCKED, name = "Pigs In Zen", level = threeLevels(3),
      left = { goto = 2 }, right = { goto = 4 },
      onWin = levelWin(3),
    },
    { -- 4
      type = LEVEL, defaultState = LOCKED, name = "Hock Star", level = threeLevels(4),
      left = { goto = 3 }, right = { goto = 5 },
      onWin = levelWin(4),
    },
    { -- 5
      type = LEVEL, defaultState = LOCKED, name = "Shot Through the Hock", level = threeLevels(5),
      left = { goto = 4 }, right = { goto = 6 },
      onWin = levelWin(5),
    },
    { -- 6
      type = LEVEL, defaultState = LOCKED, name = "Cave Straw Mansion",
      level = "game-levels/cave-mansion-straw.lua", price = 250,
      left = { goto = 5 }, right = { goto = 7 },
      onWin = mansionWin(6),
    },
    { -- 7
      type = LEVEL, defaultState = LOCKED, name = "Suey Sudio", level = threeLevels(6),
      left = { goto = 6 }, right = { goto = 8 },
      onWin = levelWin(7),
    },
    { -- 8
      type = LEVEL, defaultState = LOCKED, name = "Pot Bellied", level = threeLevels(7),
      left = { goto = 7 }, right = { goto = 9 },
      onWin = levelWin(8),
    },
    { -- 9
      type = LEVEL, defaultState = LOCKED, name = "This Little Piggy", level = threeLevels(8),
      left = { goto = 8 }, right = { goto = 10 },
      onWin = levelWin(9),
    },
    { -- 10
      type = LEVEL, defaultState = LOCKED, name = "Pigs in a Blanket", level = threeLevels(9),
      left = { goto = 9 }, right = { goto = 11 },
      onWin = levelWin(10),
    },
    { -- 11
      type = LEVEL, defaultState = LOCKED, name = "Baconference Room", level = threeLevels(10),
      left = { goto = 10 }, right = { goto = 12 },
      onWin = levelWin(11),
    },
    { -- 12
      type = LEVEL, defaultState = LOCKED, name = "Cave Stick Mansion",
      level = "game-levels/cave-mansion-stick.lua", price = 500,
      left = { goto = 11 }, right = { goto = 13 },
      onWin = mansionWin(12),
    },
    { -- 13
      type = LEVEL, defaultState = LOCKED, name = "Bacon All Over", level = threeLevels(11),
      left = { goto = 12 }, right = { goto = 14 },
      onWin = levelWin(13),
    },
    { -- 14
      type = LEVEL, defaultState = LOCKED, name = "Hock and Roll", level = threeLevels(12),
      left = { goto = 13 }, right = { goto = 15 },
      onWin = levelWin(14),
    },
    { -- 15
      type = LEVEL, defaultState = LOCKED, name = "One Hoggy Morning", level = threeLevels(13),
      left = { goto = 14 }, right = { goto = 16 },
      onWin = levelWin(15),
    },
    { -- 16
      type = LEVEL, defaultState = LOCKED, name = "Assaulted Pork", level = threeLevels(14),
      left = { goto = 15 }, right = { goto = 17 },
      onWin = levelWin(16),
    },
    { -- 17
      type = LEVEL, defaultState = LOCKED, name = "Cave of Piggy Wonders", level = threeLevels(15),
      left = { goto = 16 }, right = { goto = 18 },
      onWin = levelWin(17),
    },
    { -- 18
      type = LEVEL, defaultState = LOCKED, name = "Cave Brick Mansion",
      level = "game-levels/cave-mansion-brick.lua", price = 750,
      left = { goto = 17 },
      onWin = mansionWin(18, true),
    },
  },
}
