-- 16,000 sprites of 4 x 4 pixels showing one 8 x 8 texture, drawn each frame the way a LÖVE game
-- draws sprites: love.graphics.draw per sprite (LÖVE batches them itself). The places are the
-- game bench's (bench/support/tiny_sprites.hpp): sprite i centred (i*37 % 470 - 235,
-- i*53 % 310 - 155) from the window's centre, y up.
-- Arguments: warm-up frames, timed frames.
local timer = dofile(love.filesystem.getSource() .. "/../frame_timer.lua")

function love.run()
  local a = timer.args()
  local data = love.image.newImageData(8, 8)
  data:mapPixel(function() return 1, 200 / 255, 100 / 255, 1 end)
  local image = love.graphics.newImage(data)
  local w, h = love.graphics.getDimensions()
  local xs, ys = {}, {}
  for i = 0, 15999 do
    xs[i + 1] = w / 2 + (i * 37) % 470 - 235 - 2
    ys[i + 1] = h / 2 - ((i * 53) % 310 - 155) - 2
  end
  local draw = love.graphics.draw
  return timer.loop(function()
    for i = 1, 16000 do draw(image, xs[i], ys[i], 0, 0.5, 0.5) end
  end, {0, 0, 0, 1}, a[1] or 30, a[2] or 200)
end
