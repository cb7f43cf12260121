/*
 * Draws a physics world's shapes and joints as quads of one white texture, coloured per vertex set
 * by tint. PhysicsDebugDraw::draw locks the weak world pointer and lends a Drawer to the b2World
 * for a single DebugDraw call. Box2D calls back with points in metres, which at() scales to world
 * units before quad() passes them to the DrawContext. The Drawer counts shapes through a reference
 * to shapes_, so the count outlives it.
 */
#include "engine/physics/physics_debug_draw.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "engine/gfx/image.hpp"
#include "engine/gfx/internal/draw_context.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/physics/physics_world.hpp"

namespace eng {
namespace {

constexpr double kLine = 2;  // outline width, world units

// Box2D's debug callbacks, turned into quads of the prop's batch (metres to world units).
class Drawer : public b2Draw {
 public:
  Drawer(DrawContext& dc, Texture* white, double upm, int& shapes)
      : dc_(dc), white_(white), upm_(upm), shapes_(shapes) {
    SetFlags(e_shapeBit | e_jointBit);
  }

  void DrawPolygon(const b2Vec2* v, int32 n, const b2Color& c) override { outline(v, n, c); }
  void DrawSolidPolygon(const b2Vec2* v, int32 n, const b2Color& c) override {
    ++shapes_;
    const Color fill = tint(c, 0.25f);
    // A fan from v[0] fills a convex polygon with n - 2 triangles: four corners give (0, 1, 2) and
    // (0, 2, 3).
    for (int32 i = 1; i + 1 < n; ++i) triangle(at(v[0]), at(v[i]), at(v[i + 1]), fill);
    outline(v, n, c);
  }
  void DrawCircle(const b2Vec2& centre, float radius, const b2Color& c) override { circle(centre, radius, c, false); }
  void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& c) override {
    ++shapes_;
    circle(centre, radius, c, true);
  }
  void DrawSegment(const b2Vec2& a, const b2Vec2& b, const b2Color& c) override {
    ++shapes_;
    segment(at(a), at(b), tint(c, 1));
  }
  void DrawTransform(const b2Transform&) override {}
  void DrawPoint(const b2Vec2& p, float size, const b2Color& c) override {
    const Vec2 q = at(p);
    // The size is taken as world units, not metres, so it skips upm_.
    const double h = size / 2;
    const Vec2 pos[4] = {{q.x - h, q.y - h}, {q.x + h, q.y - h}, {q.x + h, q.y + h}, {q.x - h, q.y + h}};
    quad(pos, tint(c, 1));
  }

 private:
  Vec2 at(const b2Vec2& p) const { return {p.x * upm_, p.y * upm_}; }
  // The channels are premultiplied: red 0.8 at alpha 0.25 becomes 0.2.
  static Color tint(const b2Color& c, float alpha) { return {c.r * alpha, c.g * alpha, c.b * alpha, alpha}; }
  void quad(const Vec2 pos[4], const Color& c) {
    const Vec2 uv[4] = {{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}};
    dc_.quad(white_, pos, uv, c);
  }
  void triangle(Vec2 a, Vec2 b, Vec2 c, const Color& col) {
    // Repeating the last corner collapses one side, so a triangle can go through the quad path.
    const Vec2 pos[4] = {a, b, c, c};
    quad(pos, col);
  }
  void segment(Vec2 a, Vec2 b, const Color& c) {
    const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    // Coinciding points have no direction, and the division by len below would yield NaN.
    if (len <= 0) return;
    // The normal is half a line long: from (0, 0) to (10, 0) it is (0, 1), giving a strip from y =
    // -1 to y = 1.
    const double nx = -dy / len * kLine / 2, ny = dx / len * kLine / 2;
    const Vec2 pos[4] = {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}};
    quad(pos, c);
  }
  void outline(const b2Vec2* v, int32 n, const b2Color& c) {
    for (int32 i = 0; i < n; ++i) segment(at(v[i]), at(v[(i + 1) % n]), tint(c, 1));
  }
  void circle(const b2Vec2& centre, float radius, const b2Color& c, bool solid) {
    constexpr int kSides = 16;
    const Vec2 o = at(centre);
    const double r = radius * upm_;
    Vec2 prev{o.x + r, o.y};
    for (int i = 1; i <= kSides; ++i) {
      const double t = 2 * std::numbers::pi * i / kSides;
      const Vec2 p{o.x + r * std::cos(t), o.y + r * std::sin(t)};
      if (solid) triangle(o, prev, p, tint(c, 0.25f));
      segment(prev, p, tint(c, 1));
      prev = p;
    }
  }

  DrawContext& dc_;
  Texture* white_;
  double upm_;
  int& shapes_;
};

}  // namespace

PhysicsDebugDraw::PhysicsDebugDraw(std::weak_ptr<PhysicsWorld> world) : world_(std::move(world)) {
  Image img(2, 2);
  img.fill(255, 255, 255, 255);
  white_ = Texture::fromImage(std::move(img), "physics debug");
  setColor(1, 1, 1, 1);
}

PhysicsDebugDraw::~PhysicsDebugDraw() = default;

void PhysicsDebugDraw::draw(DrawContext& dc) const {
  // Cleared before the early return, so a vanished world reads as 0 shapes.
  shapes_ = 0;
  auto world = world_.lock();
  if (!world || !beginDraw(dc)) return;
  Drawer drawer(dc, white_.get(), world->unitsPerMetre(), shapes_);
  b2World& w = world->b2();
  w.SetDebugDraw(&drawer);
  w.DebugDraw();
  // The drawer dies with this call, so the world must not keep its address.
  w.SetDebugDraw(nullptr);
}

}  // namespace eng
