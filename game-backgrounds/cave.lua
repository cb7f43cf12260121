-- The cave background of every cave level: painted walls far behind, flickering torches through the
-- shared tile remapper.
return {
  tiledFile = "resources/build/tilemap-lua-files/backgrounds/cave.lua",
  xOffset = 0,
  yOffset = -320,
  musicFile = "resources/sound/musicCave.ogg",
  FXLayerInsert = 4,
  hasCeiling = true,
  ambientSounds = {
    { "resources/sound/Amb_Cave_1.L.ogg", "resources/sound/Amb_Cave_2.L.ogg" },
  },
  layers = {
    { name = "Paintings", xParallax = 0.1, yParallax = 1, xRepeat = true, yRepeat = true, backShade = true },
    { name = "BGObjects2", xParallax = 0.3, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "MidgroundTiles", xParallax = 0.5, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "ForegroundTiles", xParallax = 1, yParallax = 1, xRepeat = true, yRepeat = false, foreShade = true },
    { main = true },
  },
  script = function(layers, remapper)
    local clear = newColor(0, 0, 0, 1)
    -- Tile 231 flickers through 229 and 230.
    local torch = makeAnim()
    local c = makeAnimCurve()
    local keys = { { 0, 231 }, { 2, 231 }, { 2.25, 229 }, { 2.5, 230 }, { 2.75, 230 }, { 4, 229 }, { 4.35, 231 } }
    for _, k in ipairs(keys) do c:addKey(k[1], k[2], EASE_FLAT) end
    torch:addLink(c, remapper, 231)
    torch:setMode(PLAY_MODE_LOOP)
    -- The two-by-two block 12, 13 over 28, 29 plays three frames, then rests.
    local block = makeAnim()
    local times = { 0, 0.2, 0.4, 0.65, 0.9, 2.2 }
    local frames = {
      [12] = { 12, 220, 232, 222, 12, 12 },
      [13] = { 13, 221, 233, 223, 13, 13 },
      [28] = { 28, 236, 234, 238, 28, 28 },
      [29] = { 29, 237, 235, 239, 29, 29 },
    }
    for slot, values in pairs(frames) do
      local curve = makeAnimCurve()
      for k = 1, 6 do curve:addKey(times[k], values[k], EASE_FLAT) end
      block:addLink(curve, remapper, slot)
    end
    block:setMode(PLAY_MODE_LOOP)
    torch:start()
    block:start()
    return nil, nil, clear
  end,
}
