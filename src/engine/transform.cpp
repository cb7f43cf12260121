/*
 * Builds matrices from a node's location, rotation, scale and pivot, and converts points between
 * model and world space. Nothing is cached: each call recomputes the matrices, so a changed
 * attribute or parent counts at once. Point conversion goes through worldMatrix(), which
 * multiplies local matrices up the parent chain.
 */
#include "engine/transform.hpp"

#include <cmath>
#include <numbers>

namespace eng {

Affine Affine::operator*(const Affine& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

void Affine::apply(double& x, double& y) const {
  // Both results are computed before either is stored, because ny needs the old x.
  const double nx = a * x + c * y + tx;
  const double ny = b * x + d * y + ty;
  x = nx;
  y = ny;
}

Affine Affine::inverse() const {
  const double det = a * d - b * c;
  // A zero scale on either axis gives det 0; every point then maps to (0, 0).
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Affine Transform::localMatrix() const {
  const double r = rot_ * std::numbers::pi / 180.0;
  const double cs = std::cos(r), sn = std::sin(r);
  Affine m;
  m.a = cs * scl_.x;
  m.b = sn * scl_.x;
  m.c = -sn * scl_.y;
  m.d = cs * scl_.y;
  // Puts the pivot on loc: unrotated, with scale 2, pivot 3 and loc 10, tx is 10 - 6 = 4, so model
  // x 3 lands on 10.
  m.tx = loc_.x - (m.a * piv_.x + m.c * piv_.y);
  m.ty = loc_.y - (m.b * piv_.x + m.d * piv_.y);
  return m;
}

Affine Transform::worldMatrix() const {
  Affine m = localMatrix();
  // Bounded walk: a parent cycle (a caller's mistake) must not hang the frame.
  int depth = 0;
  // The parent multiplies from the left so the child's matrix applies first; ancestors past the
  // 64th are ignored.
  for (auto p = parent_.lock(); p && depth < 64; p = p->parent_.lock(), ++depth) m = p->localMatrix() * m;
  return m;
}

Vec2 Transform::modelToWorld(double x, double y) const {
  worldMatrix().apply(x, y);
  return {x, y};
}

Vec2 Transform::worldToModel(double x, double y) const {
  worldMatrix().inverse().apply(x, y);
  return {x, y};
}

// Leaves out untouched when it returns false.
bool Transform::getAttr(Attr a, double& out) const {
  switch (a) {
    case Attr::XLoc: out = loc_.x; return true;
    case Attr::YLoc: out = loc_.y; return true;
    case Attr::ZRot: out = rot_; return true;
    case Attr::XScl: out = scl_.x; return true;
    case Attr::YScl: out = scl_.y; return true;
    case Attr::XPiv: out = piv_.x; return true;
    case Attr::YPiv: out = piv_.y; return true;
    default: return false;
  }
}

bool Transform::setAttr(Attr a, double v) {
  switch (a) {
    case Attr::XLoc: loc_.x = v; return true;
    case Attr::YLoc: loc_.y = v; return true;
    case Attr::ZRot: rot_ = v; return true;
    case Attr::XScl: scl_.x = v; return true;
    case Attr::YScl: scl_.y = v; return true;
    case Attr::XPiv: piv_.x = v; return true;
    case Attr::YPiv: piv_.y = v; return true;
    default: return false;
  }
}

}  // namespace eng
