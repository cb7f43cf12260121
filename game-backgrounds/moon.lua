-- The moon background: the moon, new-moon and scale-test level sets.
return {
  tiledFile = "resources/build/tilemap-lua-files/backgrounds/moon.lua",
  xOffset = 0,
  yOffset = -300,
  musicFile = "resources/sound/musicMoon.ogg",
  layers = {
    { name = "bg", xParallax = 0, yParallax = 1, xRepeat = true, yRepeat = true },
    { name = "mounts", xParallax = 0.1, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "rocks", xParallax = 0.3, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "mg", xParallax = 0.5, yParallax = 1, xRepeat = true, yRepeat = false },
    { name = "fg", xParallax = 1, yParallax = 1, xRepeat = true, yRepeat = false },
    { main = true },
    { name = "ffg", xParallax = 1.3, yParallax = 1, xRepeat = true, yRepeat = false },
  },
}
