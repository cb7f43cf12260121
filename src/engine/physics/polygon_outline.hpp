#pragma once
// Outlines for polygon fixtures: the physics engine takes convex, counter-clockwise outlines of at
// most 8 points, so other outlines are turned and cut into triangles here.
#include <vector>

#include "engine/transform.hpp"

namespace eng {

// Twice the signed area: positive when counter-clockwise.
double signedArea2(const std::vector<Vec2>& pts);
// The outline counter-clockwise (reversed when it runs clockwise).
std::vector<Vec2> counterClockwise(std::vector<Vec2> pts);
// Whether a counter-clockwise outline is strictly convex.
bool isConvex(const std::vector<Vec2>& ccw);
// Cuts a simple outline (either winding) into counter-clockwise triangles by ear clipping.
std::vector<std::vector<Vec2>> triangulate(const std::vector<Vec2>& outline);

}  // namespace eng
