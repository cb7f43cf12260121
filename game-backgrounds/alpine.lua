-- The older alpine background, in the older key set: no level names it and nothing reads it.
return {
  tiledMapFile = "resources/build/tilemap-lua-files/backgrounds/alpine.lua",
  loadingMusic = "resources/sound/musicAlpine.ogg",
  useBleed = true,
  xOffset = 0,
  yOffset = -350,
  layers = {
    { name = "sky", xParallax = 0.1, yParallax = 1, xRepeat = true, yRepeat = true },
    { name = "clouds", xParallax = 0.2, yParallax = 1, xRepeat = true, yRepeat = true },
    { name = "mountains", xParallax = 0.3, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "trees", xParallax = 0.4, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "bg props", xParallax = 0.5, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "bg grass", xParallax = 0.6, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "midground props", xParallax = 0.7, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "midground props 2", xParallax = 0.8, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "midground grass", xParallax = 0.9, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "foreground dirt", xParallax = 1, yParallax = 1, xRepeat = true, yRepeat = false },
    { main = true },
    { name = "foreground props", xParallax = 1.1, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "foreground props 2", xParallax = 1.2, yParallax = 1, xRepeat = true, yRepeat = false },
  },
}
