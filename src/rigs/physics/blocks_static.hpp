#pragma once
// The static blocks: one rig class for the body rows of kStaticBlocks (beams, girders, rgirders,
// triangles) and one for the solid blocks and bar, which are plain pictures; every row is
// registered under its name.
#include <memory>

#include "code/kinds/sprite.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "rigs/physics/block_actor.hpp"
#include "rigs/physics/blocks_static_table.hpp"

namespace game {

class StaticBlock : public BlockActor {
 public:
  const StaticBlockDef* def = nullptr;  // the body row built (a turned row's base)
  void hit(const Hit& h, eng::Contact* contact);
};

// A solid block or the solid bar: a picture on the layer at the spawn point, no body, no reset.
class SolidBlock : public Sprite, public LevelObject {
 public:
  Element& element() override { return *this; }
  void setShader(const std::shared_ptr<eng::Shader>& shader) override { Sprite::setShader(shader); }
};

std::shared_ptr<StaticBlock> loadStaticBlock(Environment& env, const StaticBlockDef& row, const LevelRigArgs& args);
std::shared_ptr<SolidBlock> loadSolidBlock(Environment& env, const StaticBlockDef& row, const LevelRigArgs& args);

}  // namespace game
