-- The forest tutorial, node 1.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-forest-new-tutorial.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = {
    { anchors = { 2, 3 } },
    { cannons = { 4 }, anchors = { 1 } },
    { cannons = { 3 }, anchors = { 3 } },
  },
  queue = {
    { powerup = "fire", amount = 1 },
    { powerup = "bomb", amount = 1 },
    { powerup = "powerball", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 2.5,
  cheatMode = "special",
}
