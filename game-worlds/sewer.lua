-- A prototype world in the earlier key set: its map and its branching nodes, each with its level
-- (level nodes only) and links. Nothing in the game reads it.

return {
  tiledMapFile = "../tilemaps/worlds/sewer.lua",
  nodes = {
    { -- 1
      up = { goto = 2 },
    },
    { -- 2
      level = "forest-1.lua", down = { goto = 1 }, right = { goto = 3 },
    },
    { -- 3
      level = "forest-1.lua", down = { goto = 4 }, left = { goto = 2 },
    },
    { -- 4
      level = "forest-1.lua", up = { goto = 3 }, down = { goto = 5 },
    },
    { -- 5
      level = "forest-1.lua", up = { goto = 4 }, down = { goto = 6 }, left = { goto = 9 },
    },
    { -- 6
      up = { goto = 5 }, right = { goto = 7 },
    },
    { -- 7
      up = { goto = 8 }, left = { goto = 6 },
    },
    { -- 8
      down = { goto = 7 },
    },
    { -- 9
      level = "forest-1.lua", down = { goto = 10 }, right = { goto = 5 },
    },
    { -- 10
      up = { goto = 9 }, down = { goto = 13 }, left = { goto = 11 },
    },
    { -- 11
      up = { goto = 12 }, right = { goto = 10 },
    },
    { -- 12
      down = { goto = 11 },
    },
    { -- 13
      level = "forest-1.lua", up = { goto = 10 }, down = { goto = 14 },
    },
    { -- 14
      up = { goto = 13 }, right = { goto = 15 },
    },
    { -- 15
      level = "forest-1.lua", left = { goto = 14 }, right = { goto = 16 },
    },
    { -- 16
      up = { goto = 17 }, left = { goto = 15 },
    },
    { -- 17
      level = "forest-1.lua", up = { goto = 1, anim = OVERWORLD_MOVE_TYPE_WARP }, down = { goto = 16 },
    },
  },
}
