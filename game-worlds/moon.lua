-- A prototype world in the earlier key set: its map and its branching nodes, each with its level
-- (level nodes only) and links. Nothing in the game reads it.

return {
  tiledMapFile = "../tilemaps/worlds/moon.lua",
  nodes = {
    { -- 1
      up = { goto = 2, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 2
      down = { goto = 1, anim = OVERWORLD_MOVE_TYPE_FLOAT }, left = { goto = 12, anim = OVERWORLD_MOVE_TYPE_FLOAT }, right = { goto = 3, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 3
      up = { goto = 4, anim = OVERWORLD_MOVE_TYPE_FLOAT }, left = { goto = 2, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 4
      up = { goto = 5, anim = OVERWORLD_MOVE_TYPE_FLOAT }, down = { goto = 3, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 5
      up = { goto = 6, anim = OVERWORLD_MOVE_TYPE_FLOAT }, down = { goto = 4, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 6
      down = { goto = 5, anim = OVERWORLD_MOVE_TYPE_FLOAT }, left = { goto = 7, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 7
      up = { goto = 8, anim = OVERWORLD_MOVE_TYPE_FLOAT }, left = { goto = 9, anim = OVERWORLD_MOVE_TYPE_FLOAT }, right = { goto = 6, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 8
      down = { goto = 7, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 9
      down = { goto = 10, anim = OVERWORLD_MOVE_TYPE_FLOAT }, right = { goto = 7, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 10
      up = { goto = 9, anim = OVERWORLD_MOVE_TYPE_FLOAT }, down = { goto = 11, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 11
      up = { goto = 10, anim = OVERWORLD_MOVE_TYPE_FLOAT }, down = { goto = 12, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
    { -- 12
      up = { goto = 11, anim = OVERWORLD_MOVE_TYPE_FLOAT }, right = { goto = 2, anim = OVERWORLD_MOVE_TYPE_FLOAT },
    },
  },
}
