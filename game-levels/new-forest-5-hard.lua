-- Forest level 5, hard.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-forest-5-hard.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = {
    { anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {
    { powerup = "fire", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 2.5,
}
