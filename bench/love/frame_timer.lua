-- The frame loop of the drawing benches' LÖVE games: `warm` frames, then `frames` timed frames,
-- each what a LÖVE game's own loop does to show one (events pumped, the transform reset, the
-- screen cleared, the game's draw, present) without the default loop's 1 ms sleep. The last
-- frame of each part reads the screen back, so every frame timed is finished when the clock
-- stops. Prints "frame_ms WALL CPU" (mean ms a frame; CPU counts every thread of the process)
-- and leaves. `lastFrame`, if given, is handed the last frame read back (an ImageData).
local timer = {}

-- An error ends the game with its message instead of LÖVE's error screen, which waits for a key.
function love.errorhandler(message)
  io.stderr:write("error: " .. tostring(message) .. "\n" .. debug.traceback() .. "\n")
end

function timer.loop(draw, clear, warm, frames, lastFrame)
  local done, t0, c0 = 0, 0, 0
  local function readBack()
    love.graphics.captureScreenshot(function(image)
      if lastFrame and done == warm + frames then lastFrame(image) end
    end)
  end
  return function()
    love.event.pump()
    for name in love.event.poll() do
      if name == "quit" then return 1 end
    end
    love.graphics.origin()
    love.graphics.clear(clear[1], clear[2], clear[3], clear[4])
    draw()
    done = done + 1
    if done == warm or done == warm + frames then readBack() end
    love.graphics.present()
    if done == warm then
      t0, c0 = love.timer.getTime(), os.clock()
    elseif done == warm + frames then
      local wall, cpu = love.timer.getTime() - t0, os.clock() - c0
      io.write(string.format("frame_ms %.6f %.6f\n", wall * 1000 / frames, cpu * 1000 / frames))
      io.flush()
      return 0
    end
  end
end

-- The game's arguments after its folder, as numbers where they are numbers.
function timer.args()
  local out = {}
  for i, a in ipairs(love.arg.parseGameArguments(arg)) do out[i] = tonumber(a) or a end
  return out
end

return timer
