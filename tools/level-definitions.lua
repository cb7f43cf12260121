-- Writes every level definition file under game-levels/ from the tables below.
--   lua5.1 tools/level-definitions.lua [ROOT]
-- The output is committed; edit these tables and run the tool again rather than the files.
-- A queue is written as a flat list of name, amount pairs: { "fire", 1, "bomb", 1 }.

local root = arg and arg[1] or "."

local SMALL_MAPS = "resources/build/tilemap-lua-files/levels-small/"
local BIG_MAPS = "resources/build/tilemap-lua-files/levels-big/"

-- ---- the world levels --------------------------------------------------------------------------

-- Forest levels 2 to 15: queue on easy, on medium and hard, and the number of cannon entries
-- (0: the key is not written).
local forest = {
  [2] = { easy = { "fire", 1, "bomb", 1 }, other = { "fire", 1 }, cannons = 0 },
  [3] = { easy = { "fire", 1, "bomb", 1 }, other = { "fire", 1 }, cannons = 0 },
  [4] = { easy = { "fire", 1 }, other = { "fire", 1 }, cannons = 3 },
  [5] = { easy = { "fire", 1, "bomb", 1 }, other = { "fire", 1 }, cannons = 3 },
  [6] = { easy = { "fire", 1 }, other = { "fire", 1 }, cannons = 3 },
  [7] = { easy = {}, other = {}, cannons = 3 },
  [8] = { easy = { "fire", 1 }, other = { "fire", 1 }, cannons = 3 },
  [9] = { easy = { "fire", 1 }, other = { "fire", 1 }, cannons = 3 },
  [10] = { easy = {}, other = {}, cannons = 1 },
  [11] = { easy = { "bomb", 2 }, other = { "bomb", 2 }, cannons = 2 },
  [12] = { easy = { "fire", 1, "bomb", 1 }, other = { "fire", 1, "bomb", 1 }, cannons = 1 },
  [13] = { easy = { "fire", 1, "bomb", 1 }, other = { "fire", 1, "bomb", 1 }, cannons = 1 },
  [14] = { easy = { "fire", 2 }, other = { "fire", 2 }, cannons = 3 },
  [15] = { easy = { "bomb", 2, "fire", 1 }, other = { "bomb", 3 }, cannons = 3 },
}

-- Cave levels 1 to 15: easy, medium, hard queues; two cannon entries (four in level 15).
local cave = {
  { { "fire", 1 }, { "fire", 1 }, { "bomb", 1 } },
  { { "powerball", 3 }, { "powerball", 2 }, { "powerball", 1 } },
  { { "fire", 1, "bomb", 1 }, { "fire", 1, "bomb", 1 }, {} },
  { { "powerball", 3 }, { "powerball", 3 }, { "powerball", 2 } },
  { { "powerball", 2, "fire", 1, "bomb", 1 }, { "powerball", 2, "fire", 1, "bomb", 1 }, { "powerball", 2 } },
  { { "multibomb", 2, "fire", 1 }, { "multibomb", 2 }, { "multibomb", 2 } },
  { { "powerball", 1, "fire", 1 }, { "powerball", 1, "fire", 1 }, { "powerball", 1 } },
  { { "multibomb", 2 }, { "multibomb", 2 }, { "multibomb", 2 } },
  { { "powerball", 1 }, { "powerball", 1 }, { "powerball", 2 } },
  { { "fire", 1, "powerball", 2 }, { "powerball", 2 }, { "powerball", 2 } },
  { { "powerball", 2 }, { "powerball", 2 }, { "powerball", 2 } },
  { { "teleport", 2, "powerball", 1, "multibomb", 1 }, { "teleport", 2, "powerball", 1, "multibomb", 1 },
    { "teleport", 1, "powerball", 1, "bomb", 1 } },
  { { "teleport", 3 }, { "teleport", 3 }, { "teleport", 3 } },
  { { "fire", 1, "powerball", 1, "multibomb", 1 }, { "fire", 1, "powerball", 1, "multibomb", 1, "teleport", 2 },
    { "multibomb", 1, "teleport", 2 } },
  { { "powerball", 2, "teleport", 3 }, { "powerball", 2, "teleport", 3 }, { "powerball", 2, "teleport", 3 } },
}

-- City levels 1 to 15: the number of cannon entries, the queue, and the difficulties whose queue
-- differs.
local city = {
  { cannons = 2, queue = { "fire", 1, "powerball", 1 } },
  { cannons = 3, queue = { "multibomb", 1, "teleport", 1 }, easy = { "multibomb", 2, "teleport", 1 } },
  { cannons = 2, queue = { "powerball", 1, "balloon", 3 }, hard = { "balloon", 3 } },
  { cannons = 2, queue = { "fire", 1, "bomb", 1, "balloon", 1 } },
  { cannons = 2, queue = { "powerball", 2, "balloon", 2 } },
  { cannons = 2, queue = { "rocket", 3 } },
  { cannons = 3, queue = { "multibomb", 2, "rocket", 2 } },
  { cannons = 3, queue = { "teleport", 2, "balloon", 2 } },
  { cannons = 3, queue = { "fire", 1, "powerball", 1, "teleport", 1, "balloon", 1, "rocket", 1 } },
  { cannons = 3, queue = { "balloon", 2, "rocket", 2 } },
  { cannons = 2, queue = { "steering", 4 } },
  { cannons = 2, queue = { "balloon", 1, "rocket", 1, "steering", 2 } },
  { cannons = 4, queue = { "balloon", 1, "rocket", 1, "steering", 2 } },
  { cannons = 2, queue = { "powerball", 1, "multibomb", 1, "balloon", 1, "steering", 2 } },
  { cannons = 3, queue = { "powerball", 1, "multibomb", 1, "portal", 1, "rocket", 1, "steering", 2 } },
}

-- ---- the sets outside the worlds ---------------------------------------------------------------

local moon = {
  { "fire", 1 }, { "fire", 1 }, { "powerball", 2 }, { "powerball", 3, "rocket", 1 }, { "bomb", 3 },
  { "bomb", 3 }, { "steering", 4 }, { "balloon", 2, "fire", 1, "rocket", 1 }, { "balloon", 2, "multibomb", 2 },
  { "multibomb", 3 }, { "multibomb", 3, "teleport", 2 }, { "rocket", 3 }, { "teleport", 3 },
  { "teleport", 1, "powerball", 1, "steering", 1 }, { "multibomb", 1, "rocket", 1, "steering", 1 },
  { "fire", 1, "bomb", 1, "steering", 1 }, { "powerball", 4 },
}

local newMoon = {
  { "bomb", 1, "fire", 1 }, { "bomb", 2 }, { "rocket", 3 }, { "powerball", 1, "rocket", 1 },
  { "bomb", 1, "powerball", 1, "rocket", 1 }, { "powerball", 3 }, { "multibomb", 1, "teleport", 1 },
  { "multibomb", 1, "rocket", 1 }, { "bomb", 1, "rocket", 1, "steering", 1 },
  { "powerball", 1, "rocket", 1, "steering", 1 }, { "fire", 1, "powerball", 1, "teleport", 1 },
  { "rocket", 1, "steering", 1, "teleport", 1 }, { "powerball", 3 }, { "fire", 1, "multibomb", 1, "rocket", 1 },
  { "powerball", 1, "rocket", 1, "teleport", 1 },
}

local tropics = {
  { "fire", 1, "powerball", 1 }, { "fire", 1, "bomb", 1 }, { "powerball", 1, "rocket", 1 },
  { "fire", 1, "rocket", 1 }, { "powerball", 1, "multibomb", 1 }, { "fire", 1, "bomb", 1, "rocket", 1 },
  { "fire", 1, "multibomb", 1, "steering", 1 }, { "fire", 3 }, { "rocket", 3 },
  { "fire", 1, "rocket", 1, "steering", 1 }, { "rocket", 1, "steering", 1, "teleport", 1 },
  { "fire", 1, "steering", 1, "teleport", 1 },
}

-- ---- mansions ----------------------------------------------------------------------------------

local materials = {
  brick = {
    layers = { { "bgWindows", 0.3 }, { "mg", 0.4 }, { "fg", 1 } },
    clear = { 126, 127, 135 },
    rows = 9,
    gradientY = -1049.6,
    torches = { layer = 2, { 400, 640 }, { 1060, 2000 }, { -220, 2075 } },
  },
  stick = {
    layers = { { "bgWindows", 0.3 }, { "wood panels", 0.4 }, { "trees", 1 }, { "levels", 1 } },
    clear = { 122, 132, 108 },
    rows = 8,
    gradientY = -768,
    torches = { layer = 2, { 125, 240 }, { 1200, 240 }, { 0, 1640 }, { 1225, 1640 } },
  },
  straw = {
    layers = { { "bgWindows", 0.3 }, { "mg", 0.4 }, { "pillars", 1 }, { "fg", 1 } },
    clear = { 88, 119, 111 },
    rows = 8,
    gradientY = -1203.2,
  },
}
-- The straw mansions light their halls in one of two ways.
local strawTorches = {
  caveCity = { layer = 3, { 400, 940 }, { 1090, 1800 }, { 1090, 940 } },
  forestMoon = { layer = 2, { 900, 1040 }, { 1100, 1760 }, { 120, 340 } },
}

local function repeated(entry, n, out)
  out = out or {}
  for _ = 1, n do out[#out + 1] = entry end
  return out
end
local FOUR_AND_ONE = repeated({ 1 }, 1, repeated({ 1, 1 }, 4))

local mansions = {
  { world = "forest", mat = "straw", cannons = FOUR_AND_ONE, cheat = "special", torches = strawTorches.forestMoon },
  { world = "forest", mat = "stick", cannons = repeated({ 1, 1 }, 8) },
  { world = "forest", mat = "brick", cannons = repeated({ 1, 1 }, 5) },
  { world = "cave", mat = "straw", cannons = repeated({ 1, 1 }, 5), torches = strawTorches.caveCity },
  { world = "cave", mat = "stick", cannons = repeated({ 1, 1 }, 5), groups = { { anchors = { 1 } }, { anchors = { 3, 7 } } },
    previewGroup = 2 },
  { world = "cave", mat = "brick", cannons = FOUR_AND_ONE },
  { world = "city", mat = "straw", cannons = FOUR_AND_ONE, torches = strawTorches.caveCity },
  { world = "city", mat = "stick", cannons = repeated({ 9 }, 4, { { 1, 2 }, { 3, 4 }, { 5, 6 }, { 7, 8 } }) },
  { world = "city", mat = "brick", cannons = FOUR_AND_ONE, groups = { { cannons = { 1 }, anchors = { 1, 2 } } } },
  { world = "moon", mat = "straw", cannons = FOUR_AND_ONE, cheat = "special", torches = strawTorches.forestMoon },
  { world = "moon", mat = "stick", cannons = repeated({ 1, 1 }, 8) },
  { world = "moon", mat = "brick", cannons = repeated({ 1, 1 }, 5) },
}

-- ---- writing -----------------------------------------------------------------------------------

local function num(v)
  if v == math.floor(v) then return string.format("%d", v) end
  return string.format("%.10g", v)
end

local function list(t)
  local parts = {}
  for i, v in ipairs(t) do parts[i] = num(v) end
  return "{ " .. table.concat(parts, ", ") .. " }"
end

local function groupsText(groups)
  local out = { "  groups = {" }
  for _, g in ipairs(groups) do
    local fields = {}
    if g.cannons then fields[#fields + 1] = "cannons = " .. list(g.cannons) end
    if g.anchors then fields[#fields + 1] = "anchors = " .. list(g.anchors) end
    out[#out + 1] = "    { " .. table.concat(fields, ", ") .. " },"
  end
  out[#out + 1] = "  },"
  return table.concat(out, "\n")
end

local function queueText(q)
  if #q == 0 then return "  queue = {}," end
  local out = { "  queue = {" }
  for i = 1, #q, 2 do
    out[#out + 1] = string.format('    { powerup = "%s", amount = %d },', q[i], q[i + 1])
  end
  out[#out + 1] = "  },"
  return table.concat(out, "\n")
end

local function cannonsText(entries)
  local out = { "  cannons = {" }
  for _, c in ipairs(entries) do
    if c[2] then
      out[#out + 1] = string.format("    { default = %d, shoot = %d },", c[1], c[2])
    else
      out[#out + 1] = string.format("    { default = %d },", c[1])
    end
  end
  out[#out + 1] = "  },"
  return table.concat(out, "\n")
end

local written = {}
local function write(name, comment, body)
  local path = root .. "/game-levels/" .. name .. ".lua"
  local f = assert(io.open(path, "w"))
  f:write("-- " .. comment .. "\n-- Written by tools/level-definitions.lua: change the tables there, not this file.\n")
  f:write(body)
  f:close()
  written[#written + 1] = name
end

-- A small level: the keys in the order every small definition uses.
local function small(name, comment, d)
  local lines = { "return {", "  levelType = LEVEL_TYPE_SMALL,",
    string.format('  tiledFile = "%s%s.lua",', SMALL_MAPS, d.map or name),
    string.format('  backgroundDataFile = "game-backgrounds/%s.lua",', d.background) }
  if d.groups then lines[#lines + 1] = groupsText(d.groups) end
  if d.cannons and d.cannons > 0 then lines[#lines + 1] = cannonsText(repeated({ 1, 1 }, d.cannons)) end
  if d.queue then lines[#lines + 1] = queueText(d.queue) end
  if d.previewGroup then lines[#lines + 1] = "  previewGroup = " .. num(d.previewGroup) .. "," end
  if d.previewDuration then lines[#lines + 1] = "  previewDuration = " .. num(d.previewDuration) .. "," end
  for _, mode in ipairs(d.cheatModes or {}) do lines[#lines + 1] = string.format('  cheatMode = "%s",', mode) end
  lines[#lines + 1] = "}\n"
  write(name, comment, table.concat(lines, "\n"))
end

local PREVIEW_12 = { { anchors = { 1, 2 } } }
local PREVIEW_C1_12 = { { cannons = { 1 }, anchors = { 1, 2 } } }

local function worldLevel(world, n, diff, queue, cannons)
  small(string.format("new-%s-%d-%s", world, n, diff), string.format("%s%s level %d, %s.",
    world:sub(1, 1):upper(), world:sub(2), n, diff == "med" and "medium" or diff),
    { background = world, groups = PREVIEW_12, cannons = cannons, queue = queue, previewGroup = 1,
      previewDuration = 2.5 })
end

local DIFFS = { "easy", "med", "hard" }

small("new-forest-new-tutorial", "The forest tutorial, node 1.", {
  background = "forest",
  groups = { { anchors = { 2, 3 } }, { anchors = { 1 }, cannons = { 4 } }, { anchors = { 3 }, cannons = { 3 } } },
  queue = { "fire", 1, "bomb", 1, "powerball", 1 }, previewGroup = 1, previewDuration = 2.5,
  cheatModes = { "special" } })
for n = 2, 15 do
  local l = forest[n]
  for _, diff in ipairs(DIFFS) do worldLevel("forest", n, diff, diff == "easy" and l.easy or l.other, l.cannons) end
end
for n = 1, 15 do
  for i, diff in ipairs(DIFFS) do worldLevel("cave", n, diff, cave[n][i], n == 15 and 4 or 2) end
end
for n = 1, 15 do
  local l = city[n]
  for _, diff in ipairs(DIFFS) do
    local key = diff == "med" and "medium" or diff
    worldLevel("city", n, diff, l[key] or l.queue, l.cannons)
  end
end

for n, q in ipairs(moon) do
  small("moon-" .. n, "Moon level " .. n .. ".",
    { background = "moon", groups = PREVIEW_12, cannons = 3, queue = q, previewGroup = 1, previewDuration = 2.5 })
end
for n, q in ipairs(newMoon) do
  small("new-moon-" .. n, "New moon level " .. n .. ".",
    { background = "moon", groups = PREVIEW_12, cannons = 3, queue = q, previewGroup = 1, previewDuration = 2.5 })
end
small("new-moon-test", "The first forest map over the moon background.", { map = "new-forest-1-easy",
  background = "moon", groups = PREVIEW_C1_12, queue = { "fire", 1 }, previewGroup = 1, previewDuration = 1.5 })
for n = 1, 4 do
  small("scale-test-" .. n, "Scale test " .. n .. ".", { background = "moon", groups = PREVIEW_12, cannons = 3,
    queue = { "powerball", 1, "rocket", 1, "teleport", 1 }, previewGroup = 1, previewDuration = 2.5 })
end
for n, q in ipairs(tropics) do
  small("tropics-" .. n, "Tropics level " .. n .. ".",
    { background = "forest", groups = PREVIEW_12, cannons = 3, queue = q, previewGroup = 1, previewDuration = 2.5 })
end
for _, diff in ipairs(DIFFS) do
  small("new-forest-1-" .. diff, "The first forest level, " .. (diff == "med" and "medium" or diff) .. ".",
    { background = "forest", groups = PREVIEW_C1_12, queue = { "fire", 1 }, previewGroup = 1, previewDuration = 1.5 })
end
small("new-forest-1-new", "The first forest level without a preview.",
  { background = "forest", groups = PREVIEW_C1_12, cannons = 2, queue = { "fire", 1 } })
small("new-forest-tutorial", "A forest tutorial without cheats.",
  { background = "forest", groups = PREVIEW_12, previewGroup = 1, previewDuration = 2.5, cheatModes = { "off" } })
small("new-forest-tutorial-2", "A forest tutorial with fire and without cheats.", { background = "forest",
  groups = PREVIEW_12, queue = { "fire", 1 }, previewGroup = 1, previewDuration = 2.5, cheatModes = { "off" } })
-- This tutorial has always named its cheat mode twice; both say the same.
small("new-forest-tutorial-3", "A forest tutorial with the free cheat wheel.", { background = "forest",
  groups = PREVIEW_12, queue = {}, previewGroup = 1, previewDuration = 2.5, cheatModes = { "special", "special" } })
small("test-3", "A test level that previews cannon 1 alone.",
  { background = "forest", groups = { { cannons = { 1 } } }, queue = {}, previewGroup = 1, previewDuration = 0.5 })

-- The mansion decoration script: torches in their layer, and a tall gradient behind the windows,
-- left out of its layer on low-end devices.
local function mansionScript(mat, torches)
  local m = materials[mat]
  local out = {
    "  script = function(layers)",
  }
  for _, t in ipairs(torches) do
    out[#out + 1] = string.format('    loadRig("background-torch", layers[%d], %s, %s)', torches.layer, num(t[1]), num(t[2]))
  end
  local rows = m.rows
  out[#out + 1] = string.format("    local grid = newGrid(1, %d, 256, 512)", rows)
  out[#out + 1] = "    grid:setRow(1, 3)"
  out[#out + 1] = "    grid:setRow(2, 3)"
  out[#out + 1] = "    grid:setRow(3, 2)"
  out[#out + 1] = string.format("    for row = 4, %d do", rows)
  out[#out + 1] = "      grid:setRow(row, 1)"
  out[#out + 1] = "    end"
  out[#out + 1] = "    grid:setRepeat(true, false)"
  out[#out + 1] = "    local a = 1 / 64"
  out[#out + 1] = '    local deck = newQuadDeck(resTexture("resources/mansion_gradient.png"), 3)'
  out[#out + 1] = "    for i = 1, 3 do"
  out[#out + 1] = "      deck:setRect(i, 0, 0, 256, 512)"
  out[#out + 1] = "    end"
  out[#out + 1] = "    deck:setUVRect(1, 0, a, 1, 2 * a)"
  out[#out + 1] = "    deck:setUVRect(2, 0, 1 - a, 1, a)"
  out[#out + 1] = "    deck:setUVRect(3, 0, 1 - 2 * a, 1, 1 - a)"
  out[#out + 1] = "    local gradient = makeSprite()"
  out[#out + 1] = "    gradient:setDeck(deck)"
  out[#out + 1] = "    gradient:setGrid(grid)"
  out[#out + 1] = "    gradient:setLayer(layers[1])"
  out[#out + 1] = "    gradient:setColor(1, 1, 1, 1)"
  out[#out + 1] = "    gradient:setPriority(10)"
  out[#out + 1] = string.format("    gradient:setLoc(0, %s)", num(m.gradientY))
  out[#out + 1] = "    gradient:setVisible(showGradient)"
  out[#out + 1] = "  end,"
  return table.concat(out, "\n")
end

for _, d in ipairs(mansions) do
  local m = materials[d.mat]
  local name = d.world .. "-mansion-" .. d.mat
  local torches = d.torches or m.torches
  local layerLines = {}
  for _, l in ipairs(m.layers) do
    layerLines[#layerLines + 1] = string.format(
      '      { name = "%s", xRepeat = true, yRepeat = false, xParallax = %s, yParallax = 1 },', l[1], num(l[2]))
  end
  layerLines[#layerLines + 1] = "      { main = true },"
  local body = table.concat({
    "-- The gradient is left out on low-end devices; the flag is read once, when this file runs.",
    "local showGradient = LOW_END_DEVICE == false",
    "",
    "return {",
    "  levelType = LEVEL_TYPE_BIG,",
    string.format('  tiledFile = "%s%s.lua",', BIG_MAPS, name),
    "  backgroundData = {",
    "    xOffset = 0,",
    "    yOffset = -300,",
    '    musicFile = "resources/sound/musicMansion.ogg",',
    "    layers = {",
    table.concat(layerLines, "\n"),
    "    },",
    (mansionScript(d.mat, torches):gsub("\n", "\n  "):gsub("^", "  ")),
    "  },",
    groupsText(d.groups or PREVIEW_12),
    cannonsText(d.cannons),
    "  queue = {},",
    string.format('  cheatMode = "%s",', d.cheat or "mansion"),
    "  previewGroup = " .. num(d.previewGroup or 1) .. ",",
    "  previewDuration = 3,",
    string.format("  clearColor = { %d / 255, %d / 255, %d / 255, 1 },", m.clear[1], m.clear[2], m.clear[3]),
    "}\n",
  }, "\n")
  write(name, string.format("The %s mansion of the %s.", d.mat, d.world == "moon" and "moon" or d.world .. " world"),
    body)
end

-- The lists of the gameplay test loop.
local function writeList(name, comment, paths)
  local out = { "return {" }
  for _, p in ipairs(paths) do out[#out + 1] = string.format('  "game-levels/%s.lua",', p) end
  out[#out + 1] = "}\n"
  local f = assert(io.open(root .. "/game-levels/" .. name .. ".lua", "w"))
  f:write("-- " .. comment .. "\n" .. table.concat(out, "\n"))
  f:close()
end
writeList("test-list", "The level list of the gameplay test loop that names one city level.", { "new-city-12-med" })
-- One level of each world and kind: small, big (a mansion of each material) and a moon level.
writeList("test-list-2", "The default list of the gameplay test loop: a small level and a mansion of each world, and the moon.",
  { "new-forest-new-tutorial", "new-forest-2-easy", "forest-mansion-straw", "new-cave-3-med", "cave-mansion-stick",
    "new-city-6-hard", "city-mansion-brick", "moon-1", "moon-mansion-straw" })

io.write(string.format("level-definitions: %d definitions and 2 test lists written\n", #written))
