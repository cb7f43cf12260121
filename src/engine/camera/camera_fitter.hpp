#pragma once
// Eases a camera toward a target framing: a location (the point to centre) and a scale (the view
// shows the viewport size times the scale in world units, so a larger scale shows more).
//
// In the default fit mode (Anchors) the target frames the union of the anchors' world rectangles,
// grown about its centre to at least the minimum size in each direction; with no anchors the target
// holds where it was. Setting the target location or scale directly switches to Manual mode, in
// which the target holds until the mode is set back to Anchors. In both modes the target is kept
// within the bounds, when set: the view never shows more than the bounds and never leaves them (a
// bounds rectangle smaller than the view centres it).
//
// While started, each step of the engine's Actions phase moves the camera's location and scale
// toward the target: what remains of the way is multiplied by the damping once per 1/60 s of
// simulated time (damping^(60 dt) per step), so a larger damping moves the camera more slowly.
#include <memory>
#include <optional>
#include <vector>

#include "engine/camera/camera_anchor.hpp"
#include "engine/engine.hpp"

namespace eng {

enum class FitMode { Anchors, Manual };

class CameraFitter {
 public:
  explicit CameraFitter(Engine& engine);
  ~CameraFitter();
  CameraFitter(const CameraFitter&) = delete;
  CameraFitter& operator=(const CameraFitter&) = delete;

  void setCamera(std::weak_ptr<Transform> camera) { camera_ = std::move(camera); }
  // The size of the view in world units at scale 1.
  void setViewport(double width, double height);
  void setMinSize(double size) { minSize_ = size; }
  void setBounds(double x0, double y0, double x1, double y1) { bounds_ = Rect::spanning(x0, y0, x1, y1); }
  void clearBounds() { bounds_.reset(); }
  void setDamping(double d) { damping_ = d; }
  double getDamping() const { return damping_; }

  // Anchors are held weakly; one that goes away is no longer framed.
  void insertAnchor(const std::shared_ptr<CameraAnchor>& a);
  void removeAnchor(const std::shared_ptr<CameraAnchor>& a);
  void clearAnchors() { anchors_.clear(); }
  std::size_t anchorCount() const;

  void setFitMode(FitMode m) { mode_ = m; }
  FitMode getFitMode() const { return mode_; }
  // Set the target directly (Manual mode).
  void setFitLoc(double x, double y);
  void setFitScale(double s);
  Vec2 getFitLoc() const { return target_.loc; }
  double getFitScale() const { return target_.scale; }

  // How far the view still is from its target: the longest way any corner of the camera's view has
  // yet to travel, in world units.
  double getFitDistance() const;

  void start() { running_ = true; }
  void stop() { running_ = false; }
  bool isRunning() const { return running_; }

  // One step: updates the target and eases the camera (the hook calls it while started).
  void update(double dt);

 private:
  struct Framing {
    Vec2 loc{};
    double scale = 1;
  };
  // The target framing as the mode, the anchors and the bounds make it now.
  Framing wanted() const;
  void keepInBounds(Framing& f) const;
  Framing cameraFraming() const;

  Engine& engine_;
  Engine::HookId hook_;
  std::weak_ptr<Transform> camera_;
  std::vector<std::weak_ptr<CameraAnchor>> anchors_;
  std::optional<Rect> bounds_;
  Framing target_;
  double viewW_ = 960, viewH_ = 640;
  double minSize_ = 0;
  double damping_ = 0.9;
  FitMode mode_ = FitMode::Anchors;
  bool running_ = false;
};

}  // namespace eng
