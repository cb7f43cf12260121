-- Cave level 2, hard.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-cave-2-hard.lua",
  backgroundDataFile = "game-backgrounds/cave.lua",
  groups = {
    { anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {
    { powerup = "powerball", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 2.5,
}
