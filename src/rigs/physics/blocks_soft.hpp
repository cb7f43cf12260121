#pragma once
// The soft blocks: one rig class for the 10 rows of kSoftBlocks, registered under each row's name.
#include <memory>

#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/block_actor.hpp"
#include "rigs/physics/blocks_soft_table.hpp"

namespace game {

class SoftBlock : public BlockActor {
 public:
  const SoftBlockDef* def = nullptr;  // the row built (a variant's base row)
  void hit(const Hit& h, eng::Contact* contact);
};

std::shared_ptr<SoftBlock> loadSoftBlock(Environment& env, const SoftBlockDef& row, const LevelRigArgs& args);

}  // namespace game
