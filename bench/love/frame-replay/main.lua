-- One frame of the game replayed by LÖVE: the quads the game's batch recorded for it, drawn every
-- frame as a LÖVE game draws prepared geometry, run by run in the game's order, each run a static
-- mesh with its texture, under its scissor box, shader and blend mode. Every quad is drawn and
-- blended: what the game skips or draws unblended because it is hidden or opaque is the game's
-- own saving.
-- Arguments: the dump folder (frame.lua, vertices.bin, written by bench/love_bench.cpp), warm-up
-- frames, timed frames, and optionally a PNG path to write the last frame to.
local timer = dofile(love.filesystem.getSource() .. "/../frame_timer.lua")

-- The game's shaders, as LÖVE pixel shaders. "mask-modulate" adds a colour where the texel is.
local shaderCode = {
  ["mask-modulate"] = [[
    uniform vec4 maskColor;
    vec4 effect(vec4 color, Image tex, vec2 uv, vec2 px) {
      vec4 s = Texel(tex, uv);
      return s * color + maskColor * s.a;
    }
  ]],
}

local function readFile(path)
  local f = assert(io.open(path, "rb"))
  local bytes = f:read("*a")
  f:close()
  return bytes
end

-- A picture as the game keeps it: colours premultiplied by alpha.
local function loadTexture(t)
  local data = love.image.newImageData(love.filesystem.newFileData(readFile(t.path), t.path))
  data:mapPixel(function(_, _, r, g, b, a) return r * a, g * a, b * a, a end)
  local image = love.graphics.newImage(data, {mipmaps = t.filter == "trilinear"})
  local f = t.filter == "nearest" and "nearest" or "linear"
  image:setFilter(f, f)
  if t.filter == "trilinear" then image:setMipmapFilter("linear") end
  image:setWrap(t.wrap and "repeat" or "clamp")
  return image
end

-- The game's blend modes (colours premultiplied): normal is src + dst * (1 - src.a); add is
-- src * src.a + dst.
local blends = {normal = {"alpha", "premultiplied"}, add = {"add", "alphamultiply"}}

function love.run()
  local a = timer.args()
  local dir, warm, frames, png = a[1], a[2] or 10, a[3] or 100, a[4]
  local frame = dofile(dir .. "/frame.lua")
  if love.graphics.getWidth() ~= frame.width or love.graphics.getHeight() ~= frame.height then
    love.window.setMode(frame.width, frame.height, {vsync = 0})
  end
  local images = {}
  for i, t in ipairs(frame.textures) do images[i] = loadTexture(t) end
  local shaders = {}
  local vertices = love.data.newByteData(readFile(dir .. "/vertices.bin"))
  local format = {{"VertexPosition", "float", 2}, {"VertexTexCoord", "float", 2}, {"VertexColor", "float", 4}}
  local runs = {}
  for i, r in ipairs(frame.runs) do
    local mesh = love.graphics.newMesh(format, r.count, "triangles", "static")
    mesh:setVertices(love.data.newDataView(vertices, r.first * 32, r.count * 32))
    local map = {}
    for q = 0, r.count / 4 - 1 do
      local b = q * 4
      map[#map + 1], map[#map + 2], map[#map + 3] = b + 1, b + 2, b + 3
      map[#map + 1], map[#map + 2], map[#map + 3] = b + 1, b + 3, b + 4
    end
    mesh:setVertexMap(map)
    mesh:setTexture(images[r.texture])
    local shader = nil
    if r.shader ~= "default" then
      shader = shaders[r.shader] or love.graphics.newShader((assert(shaderCode[r.shader], r.shader)))
      shaders[r.shader] = shader
      if r.mask then shader:send("maskColor", r.mask) end
    end
    local s = r.scissor
    runs[i] = {mesh = mesh, shader = shader, blend = (assert(blends[r.blend], r.blend)), scissor = s,
               scissorKey = table.concat(s, " ")}
  end
  local g = love.graphics
  local function draw()
    local scissor, shader, blend
    for _, r in ipairs(runs) do
      if r.scissorKey ~= scissor then
        scissor = r.scissorKey
        g.setScissor(r.scissor[1], r.scissor[2], r.scissor[3], r.scissor[4])
      end
      if r.shader ~= shader then
        shader = r.shader
        g.setShader(shader)
      end
      if r.blend ~= blend then
        blend = r.blend
        g.setBlendMode(blend[1], blend[2])
      end
      g.draw(r.mesh)
    end
    g.setScissor()
    g.setShader()
    g.setBlendMode("alpha")
  end
  -- The last frame shown can be written out, to compare with the game's.
  local function writePng(image)
    local f = assert(io.open(png, "wb"))
    f:write(image:encode("png"):getString())
    f:close()
  end
  return timer.loop(draw, frame.clear, warm, frames, png and writePng)
end
