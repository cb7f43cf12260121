return {
  version = "1.1", luaversion = "5.1", tiledversion = "1.9.2", orientation = "orthogonal", renderorder = "right-down",
  width = 2, height = 1, tilewidth = 16, tileheight = 16, nextlayerid = 3, nextobjectid = 2,  properties = {},
  tilesets = { { name = "tiles", firstgid = 1, tilewidth = 16, tileheight = 16, spacing = 0, margin = 0, columns = 4, image = "resources/tiles.png", imagewidth = 64, imageheight = 64, tilecount = 16, properties = {}, tiles = { { id = 2, properties = { ["type"] = "collision" } }, { id = 3, type = "spikes" } } } },
  layers = { { type = "group", name = "g", visible = true, opacity = 1, layers = { { type = "tilelayer", name = "inner", visible = true, opacity = 1, properties = {}, encoding = "lua", data = { 1, 4 } } } },
    { type = "objectgroup", name = "objects", visible = true, opacity = 1, properties = {}, objects = { { id = 1, name = "", type = "cannon", shape = "rectangle", x = 16, y = 16, width = 32, height = 32, rotation = 0, visible = true, properties = { ["id"] = "1" } } } }
  }
}
