/*
 * Makes a shader that adds a node's colour to whatever is drawn with it, and a coroutine that
 * flashes up to three such nodes. The two meet only in the colour nodes: makeMaskShader links a
 * node to the uniform, and flashMasks later changes that node's value. The shader is also
 * registered as a rig that returns it in a handle.
 */
#include "rigs/effects/shader_mask_modulate.hpp"

#include "code/content/content_factories.hpp"
#include "code/elements/registry.hpp"
#include "code/error.hpp"
#include "engine/anim/attr_tween.hpp"

namespace game {

const char* const kMaskModulateFragment = R"(#version 300 es
precision mediump float;
in mediump vec2 vUV;
in lowp vec4 vColor;
uniform vec4 maskColor;
uniform sampler2D sampler;
out vec4 fragColor;
void main() {
  vec4 s = texture(sampler, vUV);
  fragColor = s * vColor + maskColor * s.a;
}
)";

std::shared_ptr<eng::Shader> loadMaskShader(Environment&, std::shared_ptr<eng::ColorNode> mask) {
  return makeMaskShader(std::move(mask));
}

std::shared_ptr<eng::Shader> makeMaskShader(std::shared_ptr<eng::ColorNode> mask) {
  auto shader = std::make_shared<eng::Shader>(eng::kDefaultVertexSource, kMaskModulateFragment, "mask-modulate");
  shader->declareTransform("transform");
  shader->linkColor("maskColor", std::move(mask));
  shader->declareKeepsOpacity();  // s * vColor + maskColor * s.a
  return shader;
}

eng::Task<> flashMasks(eng::ActionManager& actions, MaskNodes masks, MaskFlash flash, double holdSeconds) {
  // Null nodes are allowed and skipped, both here and in the fade.
  const std::pair<std::shared_ptr<eng::ColorNode>, eng::Color> set[] = {
      {masks.nearMask, flash.nearMask}, {masks.backMask, flash.backMask}, {masks.skyMask, flash.skyMask}};
  for (const auto& [node, c] : set)
    if (node) node->set(c);
  if (holdSeconds > 0) co_await eng::waitSeconds(holdSeconds);
  std::shared_ptr<eng::AttrTween> last;
  for (const auto& [node, c] : set) {
    if (!node) continue;
    last = std::make_shared<eng::AttrTween>(
        actions, node, eng::AttrTween::Kind::Seek,
        std::vector<eng::AttrValue>{
            {eng::Attr::Red, 0}, {eng::Attr::Green, 0}, {eng::Attr::Blue, 0}, {eng::Attr::Alpha, 0}},
        kMaskFadeSeconds, eng::Ease::SoftEaseOut);
    last->start();
  }
  // The fades start together and have equal length, so waiting for the last covers them all. With
  // the lightning hold of 0.2 s, the flash takes about 0.6 s. If all nodes are null there is
  // nothing to wait for.
  if (last) co_await eng::waitFor(last);
}

namespace {

// loadRig("shader-mask-modulate", colourNode): the shader as a handle.
const bool registered = [] {
  Registry::instance().addRig("shader-mask-modulate", [](Environment& env, const Args& args) -> Results {
    std::shared_ptr<eng::ColorNode> node;
    if (!args.empty() && args[0].kind() == lua::Value::Kind::Handle)
      node = args[0].asHandle().as<eng::ColorNode>(content::kColor);
    // Also reached when the argument is missing or is not a handle, since node then stays null.
    if (!node) raise("shader-mask-modulate: expected a colour node as its argument");
    return {lua::Handle::of(kShaderHandle, loadMaskShader(env, node))};
  });
  return true;
}();

}  // namespace
}  // namespace game
