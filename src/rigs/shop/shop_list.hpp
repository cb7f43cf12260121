#pragma once
// The shops' scrolling list: one group that holds every row, moved by a finger (a vertical move of
// more than 8 units from the last remembered point is a drag) and eased back into its limits over
// 0.15 s when the finger lifts beyond either end. A release after a drag is no tap.
#include <memory>
#include <optional>

#include "code/kinds/group.hpp"
#include "engine/task.hpp"
#include "engine/transform.hpp"

namespace game {
class Environment;
class Layer;
}  // namespace game

namespace game::shop {

// Rows stand 135 design units apart, the first 86 above the screen's centre.
constexpr double kFirstRowY = 86, kRowPitch = 135;
constexpr double kDragThreshold = 8, kSpringSeconds = 0.15;

// The design y of row k (from 0).
constexpr double rowY(int k) { return kFirstRowY - kRowPitch * k; }

class ShopList {
 public:
  std::shared_ptr<Group> group;
  int n = 0;  // rows built
  bool dragged = false;
  std::optional<eng::Vec2> last;  // the point the drag measures from

  // How far up the list may be left, in logical units: |(n - 3) * -135 + 86 - 25| * UI_SCALE_Y.
  double limit() const;
  // This frame's drag: remembers a touch that went down, moves the group by a held touch's
  // vertical move once it exceeds the threshold.
  void drag(const Layer& layer);
};

std::shared_ptr<ShopList> loadShopList(Environment& env);

// On release: eases the group back to 0 or to the limit when it is beyond one, and returns once
// it is there; inside the limits it returns at once.
eng::Task<> springBack(std::shared_ptr<Group> group, double limit);

}  // namespace game::shop
