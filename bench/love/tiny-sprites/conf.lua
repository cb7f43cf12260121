-- The tiny-sprite bench's window: 480 x 320, no vsync, no sound (nothing plays).
function love.conf(t)
  t.window.width, t.window.height = 480, 320
  t.window.vsync = 0
  t.modules.audio, t.modules.sound = false, false
end
