#pragma once
// The lives row (`gameplay-hud-lives`): a row of wolf heads, the lost ones crossed out. A dormant
// HUD part: no scene loads it.
#include <memory>
#include <vector>

#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "lua/value.hpp"

namespace game {

class Environment;
class Layer;

struct LivesRowDef {
  std::shared_ptr<Layer> layer;
  double x = 0, y = 0;
  int heads = 6;
};

class LivesRow {
 public:
  // Heads 1 to total shown, the others hidden; of the shown ones those above `left` crossed out.
  void refresh(int total, int left);

  std::shared_ptr<Group> group;
  std::vector<std::shared_ptr<Sprite>> heads;
};

std::shared_ptr<LivesRow> loadLivesRow(Environment& env, const LivesRowDef& def);

lua::Value livesRowHandle(const std::shared_ptr<LivesRow>& row);
std::shared_ptr<LivesRow> livesRowOf(const lua::Value& v);

}  // namespace game
