#pragma once
// The play camera's zoom rules: a pinch divides the fitter's target scale by how far the fingers
// spread, the desktop keys step it by 0.1, and neither comes closer than 0.7.
namespace game::camera {

inline constexpr double kClosestZoom = 0.7;
inline constexpr double kVictoryScale = 0.75;
inline constexpr double kKeyStep = 0.1;
inline constexpr double kSmoothDamping = 0.972;
inline constexpr double kFastDamping = 0.92;
inline constexpr double kAnchorHalfSide = 512;

// The new target scale after a pinch step from a finger distance of `previous` to `distance`.
double pinchScale(double targetScale, double distance, double previous);
// The new target scale after a press of the zoom-in ("q") or zoom-out ("a") key.
double keyScale(double targetScale, bool zoomIn);

}  // namespace game::camera
