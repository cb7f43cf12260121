#pragma once
// The play camera (`gameplay-camera`): the camera of a level and the fitter that moves it, and
// what the fitter frames at each moment of play: the preview group, the current cannon, the flying
// wolf, the wolf again at a win, and temporary anchors (a falling bomb, a pig that just died).
// The player pans with one finger and zooms with two, or on desktop hosts with "q" and "a", never
// closer than 0.7.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "code/elements/element.hpp"
#include "engine/transform.hpp"
#include "lua/value.hpp"
#include "rigs/level/camera_zoom.hpp"

namespace game {

class Camera;
class CameraAnchor;
class CameraFitter;
class Environment;
class Layer;

// What the camera reads of the wolf.
class CameraFollowed {
 public:
  virtual ~CameraFollowed() = default;
  virtual std::shared_ptr<CameraAnchor> getAnchor() = 0;
  virtual void scaleAnchor(double s) = 0;
  virtual eng::Vec2 getLoc() const = 0;
};

// What the camera reads of a cannon.
class CameraCannon {
 public:
  virtual ~CameraCannon() = default;
  virtual std::shared_ptr<CameraAnchor> getAnchor() = 0;
  virtual void expandAnchor(double s) = 0;
  virtual std::optional<int> cannonId() const = 0;
};

struct PreviewGroup {
  std::vector<int> cannons;  // cannon ids
  std::vector<int> anchors;  // map anchor ids
};

struct GameplayCameraDef {
  std::weak_ptr<CameraFollowed> wolf;
  // The scene's cannons and map anchors, filled after the camera is made: read when used.
  std::function<std::vector<std::shared_ptr<CameraCannon>>()> cannons;
  std::function<std::shared_ptr<CameraAnchor>(int id)> mapAnchor;
  std::vector<PreviewGroup> groups;
  std::optional<int> previewGroup;  // 1-based into groups
  double minSize = 640;             // SCREEN_UNITS_Y
  double viewWidth = 960, viewHeight = 640;
  bool desktopKeys = true;  // no device host: "q" and "a" zoom
};

class GameplayCamera : public Element {
 public:
  GameplayCamera();

  std::shared_ptr<Camera> camera;
  std::shared_ptr<CameraFitter> fitter;
  double curScale = 1;  // the zoom the player chose last

  void setCurCannon(const std::shared_ptr<CameraCannon>& c) { current_ = c; }
  void onPreview();
  void onEnterCannon();
  void onReEnterCannon() { onEnterCannon(); }
  void onShootCannon(double launchAngle);
  void onReset();
  void onVictory();
  // Starts a pan thread for the touch that just went down, over the layer's world.
  void update(const std::shared_ptr<Layer>& layer);

  // A new zoom from the pinch or the keys: the fitter's target, the wolf's anchor, curScale.
  void zoomTo(double scale);

  // Every anchor off and out of the fitter (current cannon, wolf, cannons, map anchors 1, 2, ...).
  void allAnchorsOff();

 private:
  friend std::shared_ptr<GameplayCamera> loadGameplayCamera(Environment& env, const GameplayCameraDef& def);
  void anchorOn(const std::shared_ptr<CameraAnchor>& a);
  void anchorOff(const std::shared_ptr<CameraAnchor>& a);
  GameplayCameraDef def_;
  std::weak_ptr<CameraCannon> current_;
  std::optional<PreviewGroup> group_;
};

std::shared_ptr<GameplayCamera> loadGameplayCamera(Environment& env, const GameplayCameraDef& def);

// The fitter's two additions: an anchor switched on and framed, or switched off and let go.
void insertTempAnchor(CameraFitter& fitter, const std::shared_ptr<CameraAnchor>& anchor);
void removeTempAnchor(CameraFitter& fitter, const std::shared_ptr<CameraAnchor>& anchor);

inline constexpr const char* kCameraFitterTag = "CameraFitter";
lua::Value fitterHandle(const std::shared_ptr<CameraFitter>& f);
std::shared_ptr<CameraFitter> fitterOf(const lua::Value& v);

}  // namespace game
