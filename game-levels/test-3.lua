-- A test level that previews cannon 1 alone.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/test-3.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = {
    { cannons = { 1 } },
  },
  queue = {},
  previewGroup = 1,
  previewDuration = 0.5,
}
