-- New moon level 15.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-moon-15.lua",
  backgroundDataFile = "game-backgrounds/moon.lua",
  groups = {
    { anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {
    { powerup = "powerball", amount = 1 },
    { powerup = "rocket", amount = 1 },
    { powerup = "teleport", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 2.5,
}
