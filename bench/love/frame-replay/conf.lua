-- The frame-replay bench's window: the game's 960 x 640, no vsync, no sound (nothing plays).
function love.conf(t)
  t.window.width, t.window.height = 960, 640
  t.window.vsync = 0
  t.modules.audio, t.modules.sound = false, false
end
