// The marker catalogue: every marker names a kind of the catalogue, ids are unique and inside their
// sheet, and the cannon markers at the two tile sizes share their top-left corners.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>

#include "code/content/tile_kinds.hpp"

namespace {

using namespace game::tilekinds;

TEST(TileKinds, EveryMarkerNamesAKindAndHasAnIdOfItsSheet) {
  struct Sheet {
    const char* name;
    std::span<const Marker> markers;
    MarkerSet set;
  };
  const Sheet sheets[] = {{"cannons16", kCannons16, kCannonsSmall},
                          {"cannons64", kCannons64, kCannonsBig},
                          {"cannons64 straw", kStrawMansionCannons64, kCannonsBig},
                          {"objects", kObjects, kObjectsSet},
                          {"objects2", kObjects2, kObjects2Set},
                          {"straw-objects", kStrawObjects, kStrawObjectsSet}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.name);
    std::set<int> ids;
    const int across = s.set.imageSize / s.set.tileSize;
    for (const auto& m : s.markers) {
      EXPECT_NE(findKind(m.kind), nullptr) << m.kind;
      EXPECT_TRUE(ids.insert(m.id).second) << m.id;
      EXPECT_LT(m.id, across * across);
      EXPECT_GE(m.id, 0);
    }
  }
  std::set<std::string_view> kinds;
  for (const auto& k : kKinds) EXPECT_TRUE(kinds.insert(k.kind).second) << k.kind;
  EXPECT_EQ(kObjects2.front().id, 0);
  EXPECT_EQ(kObjects2.back().id, 3868);
  EXPECT_EQ(kStrawObjects.back().id, 201);
}

TEST(TileKinds, CannonMarkersOfBothSizesShareTheirCorner) {
  std::map<std::string_view, std::set<int>> small;
  for (const auto& m : kCannons16) small[m.kind].insert(m.id);
  int shared = 0;
  for (const auto& m : kCannons64) {
    if (!small.count(m.kind)) continue;
    int expected = 256 * (m.id / 16) + 4 * (m.id % 16);
    if (m.id == 80) continue;  // the second marker of "cannon-float" exists only at 64 pixels
    EXPECT_TRUE(small[m.kind].count(expected)) << m.kind << " " << m.id;
    ++shared;
  }
  EXPECT_EQ(shared, 18);
}

}  // namespace
