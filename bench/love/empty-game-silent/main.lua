-- LÖVE's empty game without its sound modules, like the game's headless run, which opens no sound
-- device: it leaves after its first frame is shown.
function love.draw()
  love.event.quit()
end
