-- The first forest map over the moon background.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-forest-1-easy.lua",
  backgroundDataFile = "game-backgrounds/moon.lua",
  groups = {
    { cannons = { 1 }, anchors = { 1, 2 } },
  },
  queue = {
    { powerup = "fire", amount = 1 },
  },
  previewGroup = 1,
  previewDuration = 1.5,
}
