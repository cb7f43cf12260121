/*
 * Builds a row of wolf-head sprites under one group and lets a refresh choose which are visible
 * and which are crossed out. The row keeps no count of its own, so its look is that of the last
 * refresh.
 */
#include "rigs/gameplay/hud_lives.hpp"

#include "code/elements/registry.hpp"
#include "generated/sprite_indices.hpp"
#include "rigs/menu/menu_kit.hpp"

namespace game {
namespace {
constexpr const char* kLivesRowTag = "LivesRow";
constexpr double kHeadStep = 64;
}  // namespace

// With six heads, a total of 5 and 3 left: heads 1 to 3 are plain, 4 and 5 crossed out, 6 hidden.
// A total above the number of heads shows them all and adds none.
void LivesRow::refresh(int total, int left) {
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const int n = static_cast<int>(i) + 1;
    heads[i]->setVisible(n <= total);
    heads[i]->setIndex(n > left ? SD_GAMEPLAY_WOLFHEAD_X : SD_GAMEPLAY_WOLFHEAD);
  }
}

std::shared_ptr<LivesRow> loadLivesRow(Environment& env, const LivesRowDef& def) {
  auto row = std::make_shared<LivesRow>();
  row->group = menu::group(env, def.x, def.y);
  for (int i = 0; i < def.heads; ++i) {
    auto head = menu::picture(env, def.layer, "gameplay", SD_GAMEPLAY_WOLFHEAD, i * kHeadStep, 0, 1, row->group);
    // Nothing shows until the first `refresh` supplies the real numbers.
    head->setVisible(false);
    row->heads.push_back(head);
  }
  return row;
}

lua::Value livesRowHandle(const std::shared_ptr<LivesRow>& row) {
  return lua::Value(lua::Handle::of(kLivesRowTag, row));
}

std::shared_ptr<LivesRow> livesRowOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<LivesRow>(kLivesRowTag);
}

namespace {
const bool registered = [] {
  // gameplay-hud-lives(layer, x, y, heads)
  Registry::instance().addRig("gameplay-hud-lives", [](Environment& env, const Args& a) -> Results {
    LivesRowDef d;
    d.layer = menu::layerArg(a, 0);
    d.x = menu::numberArg(a, 1);
    d.y = menu::numberArg(a, 2);
    // Without a fourth argument the row gets 6 heads.
    d.heads = static_cast<int>(menu::numberArg(a, 3, 6));
    return {livesRowHandle(loadLivesRow(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
