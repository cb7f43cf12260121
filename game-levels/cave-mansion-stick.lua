-- The stick mansion of the cave world.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
-- The gradient is left out on low-end devices; the flag is read once, when this file runs.
local showGradient = LOW_END_DEVICE == false

return {
  levelType = LEVEL_TYPE_BIG,
  tiledFile = "resources/build/tilemap-lua-files/levels-big/cave-mansion-stick.lua",
  backgroundData = {
    xOffset = 0,
    yOffset = -300,
    musicFile = "resources/sound/musicMansion.ogg",
    layers = {
      { name = "bgWindows", xRepeat = true, yRepeat = false, xParallax = 0.3, yParallax = 1 },
      { name = "wood panels", xRepeat = true, yRepeat = false, xParallax = 0.4, yParallax = 1 },
      { name = "trees", xRepeat = true, yRepeat = false, xParallax = 1, yParallax = 1 },
      { name = "levels", xRepeat = true, yRepeat = false, xParallax = 1, yParallax = 1 },
      { main = true },
    },
    script = function(layers)
      loadRig("background-torch", layers[2], 125, 240)
      loadRig("background-torch", layers[2], 1200, 240)
      loadRig("background-torch", layers[2], 0, 1640)
      loadRig("background-torch", layers[2], 1225, 1640)
      local grid = newGrid(1, 8, 256, 512)
      grid:setRow(1, 3)
      grid:setRow(2, 3)
      grid:setRow(3, 2)
      for row = 4, 8 do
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
      gradient:setLoc(0, -768)
      gradient:setVisible(showGradient)
    end,
  },
  groups = {
    { anchors = { 1 } },
    { anchors = { 3, 7 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {},
  cheatMode = "mansion",
  previewGroup = 2,
  previewDuration = 3,
  clearColor = { 122 / 255, 132 / 255, 108 / 255, 1 },
}
