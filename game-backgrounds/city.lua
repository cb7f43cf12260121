-- The city background of every city level: a moon and three search lights swinging over the sky.
return {
  tiledFile = "resources/build/tilemap-lua-files/backgrounds/city.lua",
  xOffset = 0,
  yOffset = -350,
  musicFile = "resources/sound/musicCity.ogg",
  FXLayerInsert = 4,
  ambientSounds = {
    { "resources/sound/Amb_Bird_1.L.ogg", "resources/sound/Amb_Bird_2.L.ogg", "resources/sound/Amb_Bird_3.L.ogg",
      "resources/sound/Amb_Bird_4.L.ogg", "resources/sound/Amb_Car_1.L.ogg" },
    { "resources/sound/Amb_Bird_5.L.ogg", "resources/sound/Amb_Bird_6.L.ogg", "resources/sound/Amb_Bird_7.L.ogg",
      "resources/sound/Amb_Car_2.L.ogg" },
  },
  layers = {
    { name = "stars", xParallax = 0, yParallax = 1, xRepeat = true, yRepeat = true, backShade = true },
    { name = "sky", xParallax = 0, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "BGBuildings1", xParallax = 0.2, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "MidgroundBuildings", xParallax = 0.4, yParallax = 1, xRepeat = true, yRepeat = false, backShade = true },
    { name = "MidgroundTilesStreet", xParallax = 1, yParallax = 1, xRepeat = true, yRepeat = false, foreShade = true },
    { main = true },
  },
  script = function(layers, remapper)
    local clear = newColor(11 / 255, 20 / 255, 82 / 255, 1)
    local moon = makeSprite()
    moon:setDeck(res.spritedeck.gameplayCity)
    moon:setIndex(SD_GAMEPLAYCITY_MOON + math.random(0, 2))
    moon:setLoc(math.random(-100, 700), 800)
    moon:setLayer(layers[2])
    moon:setPriority(1)
    local lights = {}
    local swings = {
      { x = -300, keys = { { 0, -45 }, { 8, 45 }, { 16, -45 } }, ease = EASE_SOFT_IN },
      { x = 200, keys = { { 0, 45 }, { 8.5, -45 }, { 17, 45 } }, ease = EASE_SMOOTH },
      { x = 900, keys = { { 0, -45 }, { 9, 45 }, { 18, -45 } }, ease = EASE_SOFT_IN },
    }
    local anims = {}
    for i, sw in ipairs(swings) do
      local light = makeSprite()
      light:setDeck(res.spritedeck.gameplayCity)
      light:setIndex(SD_GAMEPLAYCITY_SPOTLIGHT)
      light:setLoc(sw.x, 300)
      light:setScl(1, 2)
      light:setBlendMode(BLEND_ADD)
      light:setPriority(100)
      light:setLayer(layers[2])
      local anim = makeAnim()
      local curve = makeAnimCurve()
      for _, k in ipairs(sw.keys) do curve:addKey(k[1], k[2], sw.ease) end
      anim:addLink(curve, light, ATTR_Z_ROT)
      anim:setMode(PLAY_MODE_LOOP)
      anims[i] = anim
      lights[i] = light
    end
    for _, anim in ipairs(anims) do anim:start() end
    return nil, nil, clear, lights
  end,
}
