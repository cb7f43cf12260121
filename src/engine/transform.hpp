#pragma once
// A 2D transform node: location, rotation (degrees), scale and pivot, optionally under a parent.
// The parent link is weak: a child never keeps its parent alive.
#include <memory>

#include "engine/attr.hpp"

namespace eng {

// Affine 2D matrix: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  static Affine identity() { return {}; }
  Affine operator*(const Affine& o) const;  // this after o
  void apply(double& x, double& y) const;
  Affine inverse() const;
};

struct Vec2 {
  double x = 0, y = 0;
};

class Transform : public AttrTarget, public std::enable_shared_from_this<Transform> {
 public:
  Transform() = default;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;
  ~Transform() override = default;

  void setLoc(double x, double y) { loc_ = {x, y}; }
  Vec2 getLoc() const { return loc_; }
  void setRot(double degrees) { rot_ = degrees; }
  double getRot() const { return rot_; }
  void setScl(double sx, double sy) { scl_ = {sx, sy}; }
  Vec2 getScl() const { return scl_; }
  void setPiv(double px, double py) { piv_ = {px, py}; }
  Vec2 getPiv() const { return piv_; }

  void setParent(const std::shared_ptr<Transform>& p) { parent_ = p; }
  std::shared_ptr<Transform> getParent() const { return parent_.lock(); }

  // Local matrix: translate(loc) * rotate(rot) * scale(scl) * translate(-piv).
  Affine localMatrix() const;
  // Local matrix under every parent.
  Affine worldMatrix() const;
  Vec2 modelToWorld(double x, double y) const;
  Vec2 worldToModel(double x, double y) const;
  // The world location of the model origin.
  Vec2 getWorldLoc() const { return modelToWorld(0, 0); }

  bool getAttr(Attr a, double& out) const override;
  bool setAttr(Attr a, double v) override;

 private:
  Vec2 loc_{};
  double rot_ = 0;
  Vec2 scl_{1, 1};
  Vec2 piv_{};
  std::weak_ptr<Transform> parent_;
};

}  // namespace eng
