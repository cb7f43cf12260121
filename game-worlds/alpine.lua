-- A prototype world in the earlier key set: its map and its branching nodes, each with its level
-- (level nodes only) and links. Nothing in the game reads it.

return {
  tiledMapFile = "../tilemaps/worlds/alpine.lua",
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
      level = "forest-1.lua", up = { goto = 3 }, right = { goto = 5 },
    },
    { -- 5
      level = "forest-1.lua", left = { goto = 4 }, right = { goto = 6 },
    },
    { -- 6
      up = { goto = 7, anim = OVERWORLD_MOVE_TYPE_JUMP }, left = { goto = 5 },
    },
    { -- 7
      up = { goto = 8 }, down = { goto = 6, anim = OVERWORLD_MOVE_TYPE_JUMP },
    },
    { -- 8
      down = { goto = 7 }, right = { goto = 9 },
    },
    { -- 9
      level = "forest-1.lua", down = { goto = 10 }, left = { goto = 8 },
    },
    { -- 10
      level = "forest-1.lua", up = { goto = 9 }, right = { goto = 11 },
    },
    { -- 11
      level = "forest-1.lua", up = { goto = 12 }, left = { goto = 10 },
    },
    { -- 12
      down = { goto = 11 }, left = { goto = 16 }, right = { goto = 13 },
    },
    { -- 13
      up = { goto = 14 }, left = { goto = 12 },
    },
    { -- 14
      level = "forest-1.lua", down = { goto = 13 }, left = { goto = 15 },
    },
    { -- 15
      down = { goto = 16 }, right = { goto = 14 },
    },
    { -- 16
      up = { goto = 15 }, right = { goto = 12 },
    },
  },
}
