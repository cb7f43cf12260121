-- A forest tutorial with the free cheat wheel.
-- Written by tools/level-definitions.lua: change the tables there, not this file.
return {
  levelType = LEVEL_TYPE_SMALL,
  tiledFile = "resources/build/tilemap-lua-files/levels-small/new-forest-tutorial-3.lua",
  backgroundDataFile = "game-backgrounds/forest.lua",
  groups = {
    { anchors = { 1, 2 } },
  },
  queue = {},
  previewGroup = 1,
  previewDuration = 2.5,
  cheatMode = "special",
  cheatMode = "special",
}
