-- The city: eighteen level nodes in one chain. Nodes 6, 12 and 18 are the straw, stick and brick
-- mansions; the others hold an easy, a medium and a hard level.

local WORLD = "city"

local LOCKED = LEVEL_STATE_LOCKED
local UNLOCKED = LEVEL_STATE_UNLOCKED
local EASY = LEVEL_STATE_COMPLETED_EASY
local MEDIUM = LEVEL_STATE_COMPLETED_MEDIUM
local HARD = LEVEL_STATE_COMPLETED_HARD
local LEVEL = OVERWORLD_NODE_TYPE_LEVEL
local setAnyNodeGameState = setAnyNodeGameState

-- Every unlock callback of this file goes through here, so it only ever changes city nodes.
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
  tiledFile = "resources/build/tilemap-lua-files/worlds/city.lua",
  nodeLayerIndex = 15,
  musicFile = "resources/sound/musicOverworld.ogg",

  ambientSounds = {
    { "resources/sound/Amb_Pigeon_1.L.ogg", "resources/sound/Amb_Pigeon_2.L.ogg", volume = 0.2 },
    { "resources/sound/Amb_TreeLimbs_2.L.ogg", "resources/sound/Amb_TreeLimbs_3.L.ogg" },
    { "resources/sound/Amb_Traffic_1.L.ogg", nodelay = true },
  },

  -- Runs in the world map's environment: the three mansions (straw, stick, brick).
  initObjects = function(layer)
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
      { slot = 126, keys = { { 0, 126 }, { 0.6, 124 }, { 1.2, 126 } } },
      { slot = 127, keys = { { 0, 127 }, { 0.6, 125 }, { 1.2, 127 } } },
    })
    startLoop({
      { slot = 93, keys = { { 0, 93 }, { 0.5, 74 }, { 1.1, 93 } } },
    })
    startLoop({
      { slot = 92, keys = { { 0, 92 }, { 0.7, 73 }, { 1.4, 92 } } },
    })
    startLoop({
      { slot = 68, keys = { { 0, 68 }, { 2, 110 }, { 4, 94 }, { 5, 68 } } },
    })
    startLoop({
      { slot = 106, keys = { { 0, 106 }, { 0.75, 109 }, { 1.5, 106 } } },
    })

    -- A sixth set over slots 222, 223, 238 and 239 is kept here but not started: those four
    -- slots draw their own tiles.
    local notStarted = {
      { slot = 222, keys = { { 0, 222 }, { 1.25, 189 }, { 1.5, 221 }, { 1.75, 189 }, { 2, 221 }, { 2.25, 222 } } },
      { slot = 223, keys = { { 0, 137 }, { 0.15, 136 }, { 0.3, 223 }, { 1.5, 136 }, { 1.65, 137 }, { 1.8, 136 } } },
      { slot = 238, keys = { { 0, 238 }, { 1.25, 205 }, { 1.5, 237 }, { 1.75, 205 }, { 2, 237 }, { 2.25, 238 } } },
      { slot = 239, keys = { { 0, 138 }, { 0.75, 139 }, { 0.9, 138 }, { 2.05, 239 }, { 2.2, 239 }, { 2.35, 138 } } },
    }
  end,

  nodes = {
    { -- 1
      type = LEVEL, defaultState = UNLOCKED, name = "Pigs in the City", level = threeLevels(1),
      right = { goto = 2 },
      onWin = levelWin(1),
    },
    { -- 2
      type = LEVEL, defaultState = LOCKED, name = "When Wolves Fly", level = threeLevels(2),
      left = { goto = 1 }, right = { goto = 3 },
      onWin = levelWin(2),
    },
    { -- 3
      type = LEVEL, defaultState = LOCKED, name = "Hamhock Gridlock", level = threeLevels(3),
      left = { goto = 2 }, right = { goto = 4 },
      onWin = levelWin(3),
    },
    { -- 4
      type = LEVEL, defaultState = LOCKED, name = "Swine and Cheese", level = threeLevels(4),
      left = { goto = 3 }, right = { goto = 5 },
      onWin = levelWin(4),
    },
    { -- 5
      type = LEVEL, defaultState = LOCKED, name = "Bacon The Law", level = threeLevels(5),
      left = { goto = 4 }, right = { goto = 6 },
      onWin = levelWin(5),
    },
    { -- 6
      type = LEVEL, defaultState = LOCKED, name = "City Straw Mansion",
      level = "game-levels/city-mansion-straw.lua", price = 250,
      left = { goto = 5 }, right = { goto = 7 },
      onWin = mansionWin(6),
    },
    { -- 7
      type = LEVEL, defaultState = LOCKED, name = "Sty-Scraper", level = threeLevels(6),
      left = { goto = 6 }, right = { goto = 8 },
      onWin = levelWin(7),
    },
    { -- 8
      type = LEVEL, defaultState = LOCKED, name = "Welcome Back Trotter", level = threeLevels(7),
      left = { goto = 7 }, right = { goto = 9 },
      onWin = levelWin(8),
    },
    { -- 9
      type = LEVEL, defaultState = LOCKED, name = "Wrath of Ba-khan", level = threeLevels(8),
      left = { goto = 8 }, right = { goto = 10 },
      onWin = levelWin(9),
    },
    { -- 10
      type = LEVEL, defaultState = LOCKED, name = "Six Degrees of Bacon", level = threeLevels(9),
      left = { goto = 9 }, right = { goto = 11 },
      onWin = levelWin(10),
    },
    { -- 11
      type = LEVEL, defaultState = LOCKED, name = "Wolf'em Down", level = threeLevels(10),
      left = { goto = 10 }, right = { goto = 12 },
      onWin = levelWin(11),
    },
    { -- 12
      type = LEVEL, defaultState = LOCKED, name = "City Stick Mansion",
      level = "game-levels/city-mansion-stick.lua", price = 500,
      left = { goto = 11 }, right = { goto = 13 },
      onWin = mansionWin(12),
    },
    { -- 13
      type = LEVEL, defaultState = LOCKED, name = "Pancetta Watch Out", level = threeLevels(11),
      left = { goto = 12 }, right = { goto = 14 },
      onWin = levelWin(13),
    },
    { -- 14
      type = LEVEL, defaultState = LOCKED, name = "Ham Handed", level = threeLevels(12),
      left = { goto = 13 }, right = { goto = 15 },
      onWin = levelWin(14),
    },
    { -- 15
      type = LEVEL, defaultState = LOCKED, name = "Hungry Like The Wolf", level = threeLevels(13),
      left = { goto = 14 }, right = { goto = 16 },
      onWin = levelWin(15),
    },
    { -- 16
      type = LEVEL, defaultState = LOCKED, name = "Rind Over Matter", level = threeLevels(14),
      left = { goto = 15 }, right = { goto = 17 },
      onWin = levelWin(16),
    },
    { -- 17
      type = LEVEL, defaultState = LOCKED, name = "Days Of Swine And Roses", level = threeLevels(15),
      left = { goto = 16 }, right = { goto = 18 },
      onWin = levelWin(17),
    },
    { -- 18
      type = LEVEL, defaultState = LOCKED, name = "City Brick Mansion",
      level = "game-levels/city-mansion-brick.lua", price = 750,
      left = { goto = 17 },
      onWin = mansionWin(18, true),
    },
  },
}
