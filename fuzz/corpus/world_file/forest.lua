-- The forest: eighteen level nodes in one chain. Node 1 is the tutorial, nodes 6, 12 and 18 are
-- the straw, stick and brick mansions; the others hold an easy, a medium and a hard level.

local WORLD = "forest"

local LOCKED = LEVEL_STATE_LOCKED
local UNLOCKED = LEVEL_STATE_UNLOCKED
local EASY = LEVEL_STATE_COMPLETED_EASY
local MEDIUM = LEVEL_STATE_COMPLETED_MEDIUM
local HARD = LEVEL_STATE_COMPLETED_HARD
local LEVEL = OVERWORLD_NODE_TYPE_LEVEL
local setAnyNodeGameState = setAnyNodeGameState

-- Every unlock callback of this file goes through here, so it only ever changes forest nodes.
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

-- The tutorial: completed, and the next node opens.
local function tutorialWin(k)
  return function()
    setNodeState(k, EASY)
    setNodeState(k + 1, UNLOCKED)
  end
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
  tiledFile = "resources/build/tilemap-lua-files/worlds/forest.lua",
  nodeLayerIndex = 15,
  musicFile = "resources/sound/musicOverworld.ogg",

  ambientSounds = {
    { "resources/sound/Amb_Bird_1.L.ogg", "resources/sound/Amb_Bird_2.L.ogg",
      "resources/sound/Amb_Bird_3.L.ogg", "resources/sound/Amb_Bird_4.L.ogg" },
    { "resources/sound/Amb_TreeLimbs_1.L.ogg", "resources/sound/Amb_TreeLimbs_2.L.ogg",
      "resources/sound/Amb_TreeLimbs_3.L.ogg", "resources/sound/Amb_TreeLimbs_4.L.ogg" },
    { "resources/sound/Amb_Bird_5.L.ogg", "resources/sound/Amb_Bird_6.L.ogg",
      "resources/sound/Amb_Insects_1.L.ogg", "resources/sound/Amb_Insects_2.L.ogg" },
  },

  -- Runs in the world map's environment: the bees, then the three mansions (straw, stick, brick).
  initObjects = function(layer)
    local bees = { { 150, 150 }, { 900, 900 }, { 600, 250 }, { 350, 250 }, { 500, 900 }, { 250, 600 } }
    for _, p in ipairs(bees) do
      loadRig("overworld-bees", layer, p[1], p[2])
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
      { slot = 90, keys = { { 0, 90 }, { 1, 89 }, { 2, 90 } } },
    })
    startLoop({
      { slot = 91, keys = { { 0, 91 }, { 1, 106 }, { 2, 91 } } },
    })
    startLoop({
      { slot = 165, keys = { { 0, 188 }, { 0.4, 220 }, { 0.8, 165 }, { 1.2, 165 } } },
      { slot = 166, keys = { { 0, 189 }, { 0.4, 221 }, { 0.8, 166 }, { 1.2, 166 } } },
      { slot = 167, keys = { { 0, 190 }, { 0.4, 222 }, { 0.8, 167 }, { 1.2, 167 } } },
      { slot = 181, keys = { { 0, 204 }, { 0.4, 236 }, { 0.8, 181 }, { 1.2, 181 } } },
      { slot = 182, keys = { { 0, 205 }, { 0.4, 237 }, { 0.8, 182 }, { 1.2, 182 } } },
      { slot = 183, keys = { { 0, 206 }, { 0.4, 238 }, { 0.8, 183 }, { 1.2, 183 } } },
    })
    startLoop({
      { slot = 107, keys = { { 0, 107 }, { 0.4, 225 }, { 1.2, 107 } } },
      { slot = 108, keys = { { 0, 108 }, { 0.4, 226 }, { 1.2, 108 } } },
      { slot = 109, keys = { { 0, 109 }, { 0.4, 227 }, { 1.2, 109 } } },
      { slot = 110, keys = { { 0, 110 }, { 0.4, 228 }, { 1.2, 110 } } },
      { slot = 111, keys = { { 0, 111 }, { 0.4, 229 }, { 1.2, 111 } } },
    })
    startLoop({
      { slot = 156, keys = { { 0, 156 }, { 0.5, 230 }, { 1, 156 } } },
      { slot = 157, keys = { { 0, 157 }, { 0.5, 231 }, { 1, 157 } } },
      { slot = 158, keys = { { 0, 158 }, { 0.5, 232 }, { 1, 158 } } },
    })
    startLoop({
      { slot = 13, keys = { { 0, 13 }, { 1, 15 }, { 2, 13 } } },
      { slot = 14, keys = { { 0, 14 }, { 1, 31 }, { 2, 14 } } },
    })
  end,

  nodes = {
    { -- 1
      type = LEVEL, defaultState = UNLOCKED, name = "Learning to Pelloquin",
      level = "game-levels/new-forest-new-tutorial.lua",
      right = { goto = 2 },
      onWin = tutorialWin(1),
    },
    { -- 2
      type = LEVEL, defaultState = LOCKED, name = "Pig Out", level = threeLevels(2),
      left = { goto = 1 }, right = { goto = 3 },
      onWin = levelWin(2),
    },
    { -- 3
      type = LEVEL, defaultState = LOCKED, name = "Hog Wild", level = threeLevels(3),
      left = { goto = 2 }, right = { goto = 4 },
      onWin = levelWin(3),
    },
    { -- 4
      type = LEVEL, defaultState = LOCKED, name = "Bring Home the Bacon", level = threeLevels(4),
      left = { goto = 3 }, right = { goto = 5 },
      onWin = levelWin(4),
    },
    { -- 5
      type = LEVEL, defaultState = LOCKED, name = "Hogwash", level = threeLevels(5),
      left = { goto = 4 }, right = { goto = 6 },
      onWin = levelWin(5),
    },
    { -- 6
      type = LEVEL, defaultState = LOCKED, name = "Forest Straw Mansion",
      level = "game-levels/forest-mansion-straw.lua", price = 100,
      left = { goto = 5 }, right = { goto = 7 },
      onWin = mansionWin(6),
    },
    { -- 7
      type = LEVEL, defaultState = LOCKED, name = "Swine and Dine", level = threeLevels(6),
      left = { goto = 6 }, right = { goto = 8 },
      onWin = levelWin(7),
    },
    { -- 8
      type = LEVEL, defaultState = LOCKED, name = "The Sty Is Falling", level = threeLevels(7),
      left = { goto = 7 }, right = { goto = 9 },
      onWin = levelWin(8),
    },
    { -- 9
      type = LEVEL, defaultState = LOCKED, name = "Porkmanteau", level = threeLevels(8),
      left = { goto = 8 }, right = { goto = 10 },
      onWin = levelWin(9),
    },
    { -- 10
      type = LEVEL, defaultState = LOCKED, name = "A Pig Day Out", level = threeLevels(9),
      left = { goto = 9 }, right = { goto = 11 },
      onWin = levelWin(10),
      -- The secret exit names node 19, which this world does not have: it opens nothing.
      onSecret = {
        easy = function()
          setNodeState(19, UNLOCKED)
        end,
      },
    },
    { -- 11
      type = LEVEL, defaultState = LOCKED, name = "Swine Field", level = threeLevels(10),
      left = { goto = 10 }, right = { goto = 12 },
      onWin = levelWin(11),
    },
    { -- 12
      type = LEVEL, defaultState = LOCKED, name = "Forest Stick Mansion",
      level = "game-levels/forest-mansion-stick.lua", price = 300,
      left = { goto = 11 }, right = { goto = 13 },
      onWin = mansionWin(12),
    },
    { -- 13
      type = LEVEL, defaultState = LOCKED, name = "That'll do, Pig", level = threeLevels(11),
      left = { goto = 12 }, right = { goto = 14 },
      onWin = levelWin(13),
    },
    { -- 14
      type = LEVEL, defaultState = LOCKED, name = "A Diverse Porkfolio", level = threeLevels(12),
      left = { goto = 13 }, right = { goto = 15 },
      onWin = levelWin(14),
    },
    { -- 15
      type = LEVEL, defaultState = LOCKED, name = "Porks And Recreation", level = threeLevels(13),
      left = { goto = 14 }, right = { goto = 16 },
      onWin = levelWin(15),
    },
    { -- 16
      type = LEVEL, defaultState = LOCKED, name = "The Swine Flew", level = threeLevels(14),
      left = { goto = 15 }, right = { goto = 17 },
      onWin = levelWin(16),
    },
    { -- 17
      type = LEVEL, defaultState = LOCKED, name = "Salami Dunk", level = threeLevels(15),
      left = { goto = 16 }, right = { goto = 18 },
      onWin = levelWin(17),
    },
    { -- 18
      type = LEVEL, defaultState = LOCKED, name = "Forest Brick Mansion",
      level = "game-levels/forest-mansion-brick.lua", price = 500,
      left = { goto = 17 },
      onWin = mansionWin(18, true),
    },
  },
}
