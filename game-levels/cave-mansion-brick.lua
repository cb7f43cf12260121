-- The brick mansion of the cave world.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
-- The gradient is left out on low-end devices; the flag is read once, when this file runs.
local showGradient = LOW_END_DEVICE == false

return {
  levelType = LEVEL_TYPE_BIG,
  tiledFile = "resources/build/tilemap-lua-files/levels-big/cave-mansion-brick.lua",
  backgroundData = {
    xOffset = 0,
    yOffset = -300,
    musicFile = "resources/sound/musicMansion.ogg",
    layers = {
      { name = "bgWindows", xRepeat = true, yRepeat = false, xParallax = 0.3, yParallax = 1 },
      { name = "mg", xRepeat = true, yRepeat = false, xParallax = 0.4, yParallax = 1 },
      { name = "fg", xRepeat = true, yRepeat = false, xParallax = 1, yParallax = 1 },
      { main = true },
    },
    script = function(layers)
      loadRig("background-torch", layers[2], 400, 640)
      loadRig("background-torch", layers[2], 1060, 2000)
      loadRig("background-torch", layers[2], -220, 2075)
      local grid = newGrid(1, 9, 256, 512)
      grid:setRow(1, 3)
      grid:setRow(2, 3)
      grid:setRow(3, 2)
      for row = 4, 9 do
        grid:setRow(row, 1)
      end
      grid:setRepeat(true, false)
      local a = 1 / 64
      local deck = newQuadDeck(resTexture("resources/mansion_gradient.png"), 3)
      for i = 1, 3 do
        deck:setRect(i, 0, 0, 256, 512)
      end
      deck:setUVRect(1, 0, a, 1, 2 * a)
      deck:setUVRect(2, 0, 1 - a, 1, a)
      deck:setUVRect(3, 0, 1 - 2 * a, 1, 1 - a)
      local gradient = makeSprite()
      gradient:setDeck(deck)
      gradient:setGrid(grid)
      gradient:setLayer(layers[1])
      gradient:setColor(1, 1, 1, 1)
      gradient:setPriority(10)
      gradient:setLoc(0, -1049.6)
      gradient:setVisible(showGradient)
    end,
  },
  groups = {
    { anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1 },
  },
  queue = {},
  cheatMode = "mansion",
  previewGroup = 1,
  previewDuration = 3,
  clearColor = { 126 / 255, 127 / 255, 135 / 255, 1 },
}
