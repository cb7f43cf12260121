-- City level 1, easy.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-city-1-easy.lua",
  backgroundDataFile = "game-backgrounds/city.lua",
  groups = {
    { anchors = { 1, 2 } },
  },
  cannons = {
    { default = 1, shoot = 1 },
    { default = 1, shoot = 1 },
  },
  queue = {
    { powerup = "fire", amount = 1 },
    { powerup = "powerball", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 2.5,
}
