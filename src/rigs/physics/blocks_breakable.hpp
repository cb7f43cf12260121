#pragma once
// The breakable blocks: one rig class for the 17 rows of kBreakableBlocks, registered under each
// row's name. Built with the level-object arguments (only the first four are read).
#include <memory>

#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/block_actor.hpp"
#include "rigs/physics/blocks_breakable_table.hpp"

namespace game {

class BreakableBlock : public BlockActor {
 public:
  const BreakableBlockDef* def = nullptr;  // the row built (a variant's base row)
  // The bricks: the cracked picture and state CRACKED; the big brick of the second deck also emits
  // its particles at the brick's location.
  void crack();
  // What a hit does now (the rule for this block's state).
  void hit(const Hit& h, eng::Contact* contact);
};

std::shared_ptr<BreakableBlock> loadBreakableBlock(Environment& env, const BreakableBlockDef& row,
                                                   const LevelRigArgs& args);

}  // namespace game
