/*
 * Computes a target framing from the anchors or the manual values, limits it to the bounds and
 * eases the camera toward it. wanted() does the computing without changing anything, so update()
 * can store its result while getFitDistance() just measures against it. The stored target is also
 * the starting point of the next computation, which is how it holds when no anchor is alive.
 */
#include "engine/camera/camera_fitter.hpp"

#include <algorithm>
#include <cmath>

namespace eng {

CameraFitter::CameraFitter(Engine& engine) : engine_(engine) {
  // The hook captures this and stays registered while stopped, so the destructor has to remove it.
  hook_ = engine_.addHook(Phase::Actions, [this](double dt) {
    if (running_) update(dt);
  });
}

CameraFitter::~CameraFitter() { engine_.removeHook(hook_); }

void CameraFitter::setViewport(double width, double height) {
  // Keeps the divisions by the viewport size away from zero.
  viewW_ = std::max(width, 1e-9);
  viewH_ = std::max(height, 1e-9);
}

void CameraFitter::insertAnchor(const std::shared_ptr<CameraAnchor>& a) {
  if (!a) return;
  // Inserting an anchor twice keeps one entry; the removal also sweeps out anchors that have
  // expired.
  removeAnchor(a);
  anchors_.push_back(a);
}

void CameraFitter::removeAnchor(const std::shared_ptr<CameraAnchor>& a) {
  std::erase_if(anchors_, [&](const std::weak_ptr<CameraAnchor>& w) {
    auto p = w.lock();
    return !p || p == a;
  });
}

std::size_t CameraFitter::anchorCount() const {
  return static_cast<std::size_t>(
      std::count_if(anchors_.begin(), anchors_.end(), [](const auto& w) { return !w.expired(); }));
}

void CameraFitter::setFitLoc(double x, double y) {
  mode_ = FitMode::Manual;
  target_.loc = {x, y};
}

void CameraFitter::setFitScale(double s) {
  mode_ = FitMode::Manual;
  target_.scale = s;
}

CameraFitter::Framing CameraFitter::wanted() const {
  Framing f = target_;
  if (mode_ == FitMode::Anchors) {
    std::optional<Rect> box;
    for (const auto& w : anchors_)
      if (auto a = w.lock()) box = box ? box->united(a->worldRect()) : a->worldRect();
    if (box) {
      const double w = std::max(box->width(), minSize_);
      const double h = std::max(box->height(), minSize_);
      f.loc = {box->centerX(), box->centerY()};
      // The larger ratio makes both directions fit: a 1920 by 640 box in a 960 by 640 viewport
      // needs max(2, 1) = 2.
      f.scale = std::max(w / viewW_, h / viewH_);
    }
  }
  keepInBounds(f);
  return f;
}

void CameraFitter::keepInBounds(Framing& f) const {
  if (!bounds_) return;
  const Rect& b = *bounds_;
  // The scale is limited first because the half sizes below depend on it.
  f.scale = std::min(f.scale, std::min(b.width() / viewW_, b.height() / viewH_));
  const double hw = viewW_ * f.scale / 2, hh = viewH_ * f.scale / 2;
  // std::clamp is undefined when lo exceeds hi, which rounding can cause when the view just fills
  // the bounds. For bounds 0 to 1000 and a view 960 wide, the centre stays within 480 to 520.
  auto clampAxis = [](double v, double lo, double hi) { return lo <= hi ? std::clamp(v, lo, hi) : (lo + hi) / 2; };
  f.loc.x = clampAxis(f.loc.x, b.x0 + hw, b.x1 - hw);
  f.loc.y = clampAxis(f.loc.y, b.y0 + hh, b.y1 - hh);
}

CameraFitter::Framing CameraFitter::cameraFraming() const {
  Framing f;
  if (auto cam = camera_.lock()) {
    f.loc = cam->getLoc();
    f.scale = cam->getScl().x;
  }
  return f;
}

void CameraFitter::update(double dt) {
  // The target is refreshed even without a camera. The limited value is what gets stored, so
  // clearing the bounds later does not bring back a manual target they cut down.
  target_ = wanted();
  auto cam = camera_.lock();
  if (!cam) return;
  const Framing now = cameraFraming();
  // Makes the easing independent of the step length: damping 0.9 keeps 0.9 of the way after 1/60 s
  // and 0.81 after 1/30 s. At 0 the camera jumps to the target, at 1 it stays put.
  const double keep = std::pow(std::clamp(damping_, 0.0, 1.0), dt * 60.0);
  auto toward = [keep](double from, double to) { return to + (from - to) * keep; };
  cam->setLoc(toward(now.loc.x, target_.loc.x), toward(now.loc.y, target_.loc.y));
  const double s = toward(now.scale, target_.scale);
  cam->setScl(s, s);
}

double CameraFitter::getFitDistance() const {
  const Framing now = cameraFraming();
  const Framing target = wanted();
  const double dx = target.loc.x - now.loc.x, dy = target.loc.y - now.loc.y;
  const double ds = target.scale - now.scale;
  // A corner moves by the centre's shift plus or minus half the change in view size: a scale
  // change of 0.1 on a 960 by 640 viewport adds 48 and 32.
  const double dhx = ds * viewW_ / 2, dhy = ds * viewH_ / 2;
  double far = 0;
  for (double sx : {-1.0, 1.0})
    for (double sy : {-1.0, 1.0}) far = std::max(far, std::hypot(dx + sx * dhx, dy + sy * dhy));
  return far;
}

}  // namespace eng
