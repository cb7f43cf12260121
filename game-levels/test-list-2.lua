-- The default list of the gameplay test loop: a small level and a mansion of each world, and the moon.
return {
  "game-levels/new-forest-new-tutorial.lua",
  "game-levels/new-forest-2-easy.lua",
  "game-levels/forest-mansion-straw.lua",
  "game-levels/new-cave-3-med.lua",
  "game-levels/cave-mansion-stick.lua",
  "game-levels/new-city-6-hard.lua",
  "game-levels/city-mansion-brick.lua",
  "game-levels/moon-1.lua",
  "game-levels/moon-mansion-straw.lua",
}
