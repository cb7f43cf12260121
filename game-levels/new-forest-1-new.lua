-- The first forest level without a preview.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-forest-1-new.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = {
    { cannons = { 1 }, anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {
    { powerup = "fire", amount = 1 },
  },
}
