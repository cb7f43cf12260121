-- A prototype world in the earlier key set: its map and its branching nodes, each with its level
-- (level nodes only) and links. Nothing in the game reads it.

return {
  tiledMapFile = "../tilemaps/worlds/orchard.lua",
  nodes = {
    { -- 1
      right = { goto = 2 },
    },
    { -- 2
      up = { goto = 3 }, left = { goto = 1 },
    },
    { -- 3
      level = "forest-1.lua", down = { goto = 2 }, right = { goto = 4 },
    },
    { -- 4
      level = "forest-1.lua", left = { goto = 3 }, right = { goto = 5 },
    },
    { -- 5
      level = "forest-1.lua", down = { goto = 6 }, left = { goto = 4 },
    },
    { -- 6
      level = "forest-1.lua", up = { goto = 5 }, left = { goto = 7 }, right = { goto = 8 },
    },
    { -- 7
      right = { goto = 6 },
    },
    { -- 8
      level = "forest-1.lua", up = { goto = 9 }, left = { goto = 6 },
    },
    { -- 9
      level = "forest-1.lua", down = { goto = 8 }, right = { goto = 10 },
    },
    { -- 10
      level = "forest-1.lua", down = { goto = 11 }, left = { goto = 9 },
    },
    { -- 11
      level = "forest-1.lua", up = { goto = 10 }, down = { goto = 12 },
    },
    { -- 12
      up = { goto = 11 }, left = { goto = 13 },
    },
    { -- 13
      up = { goto = 1, anim = OVERWORLD_MOVE_TYPE_FLIP }, right = { goto = 12 },
    },
  },
}
