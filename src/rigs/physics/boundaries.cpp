/*
 * Builds the level's fixed collision edges, either rectangles or checked polygons, and exposes
 * both as rigs. A polygon's points are cleaned, then tested for area and crossing edges, before
 * the shared builder creates one static body with its fixtures. Each fixture's handler reacts to
 * the wolf after the solver has run: a killing boundary publishes its event, another one raises
 * dust and plays a sound on a hard landing.
 */
#include "rigs/physics/boundaries.hpp"

#include <cmath>
#include <string>

#include "code/elements/environment.hpp"
#include "code/elements/registry.hpp"
#include "code/elements/scene.hpp"
#include "code/error.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/physics/body.hpp"
#include "engine/physics/polygon_outline.hpp"
#include "rigs/level/gameplay_level.hpp"
#include "rigs/level/gameplay_world.hpp"
#include "rigs/level/level_rig_args.hpp"
#include "shell/constants/game_constants.hpp"

namespace game {
namespace {

constexpr const char* kBoundaryTag = "Boundary";
constexpr const char* kLandingSound = "resources/sound/Wolf_Land_Ground_3.L.wav";
constexpr const char* kDustKey = "dustcloud";

// Each segment's ends must lie strictly on opposite sides of the other. For (0,0)-(2,2) and
// (0,2)-(2,0) the products are -4, 4, 4 and -4, so they cross. A shared end point gives a zero,
// which is why neighbouring edges of an outline do not count as crossing.
bool segmentsCross(eng::Vec2 a, eng::Vec2 b, eng::Vec2 c, eng::Vec2 d) {
  auto cross = [](eng::Vec2 o, eng::Vec2 p, eng::Vec2 q) {
    return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
  };
  const double d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

}  // namespace

Boundary::Boundary() : Element("boundary") {
  // The body is created outside the element, so clean-up has to destroy it explicitly; it may
  // still be null if building stopped early.
  addCleanUpPart([this] {
    clearListeners();
    if (body_) body_->destroy();
  });
}

void Boundary::ceilingFilter() {
  // 65535 sets all 16 low mask bits. This replaces the boundary filter that the builder gave each
  // fixture.
  for (auto& f : fixtures_) f->setFilter(PHYSICS_CATEGORY_CEILING, 65535);
}

// Drops points that exactly repeat their predecessor, and closing points that repeat the first.
// The points (0,0), (0,0), (4,0), (4,4), (0,0) become (0,0), (4,0), (4,4). Equal points that are
// not neighbours stay. Raises on an odd count or when fewer than three points remain.
std::vector<double> cleanOutline(const std::vector<double>& v) {
  if (v.size() % 2 != 0)
    raise("a polygon needs x and y for every point (" + std::to_string(v.size()) + " numbers given)");
  std::vector<double> out;
  for (std::size_t i = 0; i + 1 < v.size(); i += 2) {
    const std::size_t n = out.size();
    if (n >= 2 && out[n - 2] == v[i] && out[n - 1] == v[i + 1]) continue;
    out.push_back(v[i]);
    out.push_back(v[i + 1]);
  }
  while (out.size() >= 4 && out[0] == out[out.size() - 2] && out[1] == out[out.size() - 1]) out.resize(out.size() - 2);
  if (out.size() < 6) raise("a polygon needs 3 distinct points (" + std::to_string(out.size() / 2) + " given)");
  return out;
}

std::shared_ptr<Boundary> buildBoundary(Environment& env, const std::shared_ptr<Layer>& layer,
                                        const std::shared_ptr<GameplayWorld>& world, bool kill,
                                        const std::vector<std::vector<double>>& shapes, bool isRect) {
  if (!world) raise("a boundary needs the level's physics world");
  auto b = env.add(Element::make<Boundary>());
  b->kill_ = kill;
  b->layer_ = layer;
  b->landing_ = makeSound(env, kLandingSound);
  auto* level = gameplayLevelOf(env);
  // The dust effect is set up per level under one key, so this call names the layer for that key
  // rather than for this boundary alone.
  if (level && layer) level->setEffectLayer(kDustKey, layer);

  b->body_ = world->createBody(eng::BodyType::Static);
  for (const auto& s : shapes) {
    std::vector<std::shared_ptr<eng::Fixture>> made;
    // A rectangle shape must hold four numbers, as loadBoundary passes them; the indexes are not
    // checked here.
    if (isRect) {
      made.push_back(b->body_->addRect(s[0], s[1], s[2], s[3]));
    } else {
      std::vector<eng::Vec2> pts;
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) pts.push_back({s[i], s[i + 1]});
      // A concave outline may yield several fixtures, and each one gets the same filter, friction
      // and handler.
      made = b->body_->addConcavePolygon(pts);
    }
    for (auto& f : made) {
      if (!f) continue;
      auto pf = PhysicsFixture::adopt(f, b);
      pf->fixedType = PHYSICS_TYPE_BOUNDARY;
      pf->setFilter(PHYSICS_CATEGORY_BOUNDARY, PHYSICS_MASK_BOUNDARY);
      f->setFriction(1);
      // The boundary holds its fixtures and their handlers, so the handler refers back weakly and
      // does nothing once the boundary is gone.
      std::weak_ptr<Element> weak = b;
      std::weak_ptr<Scene> scene = env.scene();
      f->setHandler(
          [weak, scene](eng::ContactPhase, eng::Fixture&, eng::Fixture& other, eng::Contact& c) {
            auto self = std::static_pointer_cast<Boundary>(weak.lock());
            auto theirs = PhysicsFixture::of(other);
            if (!self || !theirs || theirs->isType(PHYSICS_TYPE_WOLF) != true) return;
            // Tested before the impulse, so even the lightest wolf contact publishes the kill
            // event, and no dust or sound follows.
            if (self->kill_) {
              self->publish(Boundary::EVENT_KILL);
              return;
            }
            // An impulse exactly at the threshold still counts as soft and stays silent.
            if (c.normalImpulse() <= Boundary::kLandingImpulse) return;
            auto body = other.getBody();
            if (!body) return;
            const auto at = body->getLoc();
            auto sc = scene.lock();
            if (auto* gameplay = sc ? dynamic_cast<GameplayLevel*>(sc.get()) : nullptr)
              gameplay->emitEffect(kDustKey, at.x, at.y - 30);
            if (self->landing_) self->landing_->play();
          },
          eng::ContactPhase::PostSolve);
      b->fixtures_.push_back(pf);
    }
  }
  b->body_->setAwake(false);
  return b;
}

std::shared_ptr<Boundary> loadBoundary(Environment& env, const BoundaryDef& d) {
  return buildBoundary(env, d.layer, d.world, d.kill, {{d.x1, d.y1, d.x2, d.y2}}, true);
}

std::shared_ptr<Boundary> loadPolygon(Environment& env, const PolygonDef& d) {
  const std::vector<double> pts = cleanOutline(d.vertices);
  std::vector<eng::Vec2> outline;
  for (std::size_t i = 0; i + 1 < pts.size(); i += 2) outline.push_back({pts[i], pts[i + 1]});
  // Compares the doubled area by size alone, so either winding order is accepted.
  if (std::abs(eng::signedArea2(outline)) < 1e-9) raise("a polygon's points lie on one line");
  const std::size_t n = outline.size();
  // Compares each pair of edges once; the modulo joins the last point to the first. The points
  // (0,0), (4,4), (4,0), (0,2) fail, reported as edges 1 and 3.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 1; j < n; ++j)
      if (segmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
        raise("a polygon's edges cross (edges " + std::to_string(i + 1) + " and " + std::to_string(j + 1) + ")");
  return buildBoundary(env, d.layer, d.world, d.kill, {pts}, false);
}

lua::Value boundaryHandle(const std::shared_ptr<Boundary>& b) { return lua::Value(lua::Handle::of(kBoundaryTag, b)); }

// Gives null for a value that is not a handle; the tag is the same one boundaryHandle attaches.
std::shared_ptr<Boundary> boundaryOf(const lua::Value& v) {
  if (v.kind() != lua::Value::Kind::Handle) return nullptr;
  return v.asHandle().as<Boundary>(kBoundaryTag);
}

namespace {
// A missing or non-numeric argument counts as 0 instead of raising.
double numberAt(const Args& a, std::size_t i) { return i < a.size() && a[i].isNumber() ? a[i].asNumber() : 0; }

const bool registered = [] {
  // physics-boundary(layer, world, x1, y1, x2, y2, kill)
  Registry::instance().addRig("physics-boundary", [](Environment& env, const Args& a) -> Results {
    BoundaryDef d;
    d.layer = a.size() > 0 ? layerOf(a[0]) : nullptr;
    d.world = a.size() > 1 ? gameplayWorldOf(a[1]) : nullptr;
    d.x1 = numberAt(a, 2);
    d.y1 = numberAt(a, 3);
    d.x2 = numberAt(a, 4);
    d.y2 = numberAt(a, 5);
    d.kill = a.size() > 6 && a[6].truthy();
    return {boundaryHandle(loadBoundary(env, d))};
  });
  // physics-polygon(layer, world, {x1, y1, ...}, kill)
  Registry::instance().addRig("physics-polygon", [](Environment& env, const Args& a) -> Results {
    PolygonDef d;
    d.layer = a.size() > 0 ? layerOf(a[0]) : nullptr;
    // A missing world becomes null here and is rejected later, in buildBoundary.
    d.world = a.size() > 1 ? gameplayWorldOf(a[1]) : nullptr;
    // A non-number is kept as 0 rather than skipped, because dropping it would shift the x and y
    // pairing of the points after it.
    if (a.size() > 2 && a[2].isTable())
      for (const auto& v : a[2].asTable().array) d.vertices.push_back(v.isNumber() ? v.asNumber() : 0);
    d.kill = a.size() > 3 && a[3].truthy();
    return {boundaryHandle(loadPolygon(env, d))};
  });
  return true;
}();
}  // namespace

}  // namespace game
