-- The forest background: the forest world's levels, its tutorials, the tropics set and test-3.
return {
  tiledFile = "resources/build/tilemap-lua-files/backgrounds/forest.lua",
  xOffset = 0,
  yOffset = -420,
  musicFile = "resources/sound/musicForest.ogg",
  FXLayerInsert = 3,
  ambientSounds = {
    { "resources/sound/Amb_Bird_1.L.ogg", "resources/sound/Amb_Bird_2.L.ogg", "resources/sound/Amb_Bird_3.L.ogg",
      "resources/sound/Amb_Bird_4.L.ogg" },
    { "resources/sound/Amb_TreeLimbs_1.L.ogg", "resources/sound/Amb_TreeLimbs_2.L.ogg",
      "resources/sound/Amb_TreeLimbs_3.L.ogg", "resources/sound/Amb_TreeLimbs_4.L.ogg" },
    { "resources/sound/Amb_Bird_5.L.ogg", "resources/sound/Amb_Bird_6.L.ogg", "resources/sound/Amb_Bird_7.L.ogg" },
  },
  layers = {
    { name = "bg", xParallax = 0.4, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "mg", xParallax = 0.7, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "stage", xParallax = 1, yParallax = 1, xRepeat = true, yRepeat = false, foreShade = true },
    { main = true },
    { name = "fg", xParallax = 1.3, yParallax = 1, xRepeat = true, yRepeat = false },
  },
  -- Clouds bobbing in the sky of the "bg" layer: two large ones that only bob, and small ones that
  -- bob and squash.
  script = function(layers)
    local clear = newColor(78 / 255, 205 / 255, 252 / 255, 1)
    local clouds = {}
    local count = math.random(5, 8)
    for i = 1, count do
      local tier = (i <= 2 and 1) or (i <= 4 and 2) or 3
      local r = math.random(1, 50) / 100 + 0.5
      local s = tier == 1 and 2 * r or r / 2
      local cloud = makeSprite()
      cloud:setDeck(res.spritedeck.gameplay2)
      cloud:setIndex(SD_GAMEPLAY2_FOREST_CLOUD)
      cloud:setScl(s, s)
      cloud:setPriority(1)
      cloud:setLayer(layers[1])
      if i % 2 == 0 then
        cloud:setLoc(math.random(240, 1060), math.random(920, 970))
      else
        cloud:setLoc(math.random(-480, 240), math.random(700, 850))
      end
      local p = (math.random(1, 50) / 100 + 0.75) * (4 - tier)
      local anim = makeAnim()
      local bob = makeAnimCurve()
      local eases = { EASE_SOFT_IN, EASE_SOFT_OUT, EASE_SOFT_IN, EASE_SOFT_OUT, EASE_SOFT_IN }
      local values = { 2 * tier, 4 * tier, 2 * tier, 0, 2 * tier }
      for k = 1, 5 do bob:addKey((k - 1) * p, values[k], eases[k]) end
      anim:addLink(bob, cloud, ATTR_Y_LOC, true)
      if tier > 1 then
        local sx, sy = makeAnimCurve(), makeAnimCurve()
        local wide = { 0, 0.05 * s, 0, 0.05 * s, 0 }
        local flat = { 0.05 * s, 0, 0.05 * s, 0, 0.05 * s }
        for k = 1, 5 do
          sx:addKey((k - 1) * p, wide[k], EASE_FLAT)
          sy:addKey((k - 1) * p, flat[k], EASE_FLAT)
        end
        anim:addLink(sx, cloud, ATTR_X_SCL, true)
        anim:addLink(sy, cloud, ATTR_Y_SCL, true)
      end
      anim:setMode(PLAY_MODE_LOOP)
      local delay = makeTimer()
      delay:setSpan(math.random() * 1)
      delay:setListener(EVENT_TIMER_END_SPAN, function() anim:start() end)
      delay:start()
      clouds[i] = cloud
    end
    return nil, clouds, clear
  end,
}
