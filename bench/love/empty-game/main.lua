-- LÖVE's empty game, as the start-up bench runs it: the framework's defaults, nothing of its own
-- but leaving after its first frame is shown (the quit is handled at the start of the next frame).
function love.draw()
  love.event.quit()
end
