#pragma once
// The layer mask shader (`shader-mask-modulate`): draws a textured prop in its own colour and adds
// a mask colour wherever the texture is opaque,
//   out = texel * colour + mask * texel.a     (each channel, alpha included; saturated)
// The mask follows a colour node: whatever it holds when a frame is drawn is that frame's mask, so
// one node flashes every layer drawn with its shader. The shader is no element of the scene; it
// lives as long as the props that use it.
#include <memory>

#include "engine/gfx/color.hpp"
#include "engine/gfx/shader.hpp"
#include "engine/task.hpp"

namespace eng {
class ActionManager;
}

namespace game {

class Environment;

// The fragment stage (the vertex stage is the renderer's shared one).
extern const char* const kMaskModulateFragment;

// A new shader whose `maskColor` uniform is linked to the node (it makes no element, so loading
// it needs no environment; loadMaskShader is the rig's form).
std::shared_ptr<eng::Shader> makeMaskShader(std::shared_ptr<eng::ColorNode> mask);
std::shared_ptr<eng::Shader> loadMaskShader(Environment& env, std::shared_ptr<eng::ColorNode> mask);

// The tag of the handle that loadRig("shader-mask-modulate", node) returns.
inline constexpr const char* kShaderHandle = "Shader";

// The mask values the cheat effects flash (near, back, sky), and the ease back to none.
struct MaskFlash {
  eng::Color nearMask, backMask, skyMask;
};
inline constexpr MaskFlash kLightningMask{{0.5f, 0.5f, 0.55f, 0}, {0.2f, 0.2f, 0.25f, 0}, {1, 1, 1, 0}};
inline constexpr MaskFlash kDeathMask{{0.7f, 0.5f, 0, 0}, {0.35f, 0.25f, 0, 0}, {0.1f, 0.05f, 0, 0}};
inline constexpr double kMaskFadeSeconds = 0.4;       // eased back to (0, 0, 0, 0), soft ease-out
inline constexpr double kLightningHoldSeconds = 0.2;  // before the lightning's fade starts

// The scene's three mask nodes (of the near, back and sky shaders).
struct MaskNodes {
  std::shared_ptr<eng::ColorNode> nearMask, backMask, skyMask;
};
// A flash: sets the three masks, waits holdSeconds (0: none), then eases them back to
// (0, 0, 0, 0) over kMaskFadeSeconds with a soft ease-out and waits for that.
eng::Task<> flashMasks(eng::ActionManager& actions, MaskNodes masks, MaskFlash flash, double holdSeconds);

}  // namespace game
