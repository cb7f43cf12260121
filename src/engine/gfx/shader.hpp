#pragma once
// GLSL ES 3.00 shader programs. Every shader reads the vertex attributes `position` (vec4; the
// renderer hands positions already in clip space), `uv` (vec2) and `color` (vec4, the prop's
// premultiplied colour), in that order, and samples its texture through `sampler`.
//
// Uniforms are named and bound to what fills them: a transform uniform (mat4) gets the
// world-view-projection matrix, which is the identity since positions arrive transformed; a colour
// uniform (vec4) follows a ColorNode and takes the node's value each frame it is drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/color.hpp"

namespace eng {

// The vertex stage every shader of the renderer shares (attributes position, uv, color; outputs
// vUV, vColor): custom shaders bring only their fragment stage and use this one.
extern const char* const kDefaultVertexSource;

class Shader {
 public:
  Shader(std::string vertexSource, std::string fragmentSource, std::string name = "shader");
  ~Shader();
  Shader(const Shader&) = delete;
  Shader& operator=(const Shader&) = delete;

  // The plain textured shader: texel times vertex colour.
  static std::shared_ptr<Shader> makeDefault();

  void declareTransform(const std::string& uniform);
  void linkColor(const std::string& uniform, std::shared_ptr<ColorNode> node);

  // Declares that the output is opaque wherever the texel and the vertex colour are, as long as
  // every linked colour's alpha is at least 0 (texel times vertex colour, plus linked colours
  // times texel alpha). The renderer then skips what such a shader's opaque cover hides.
  void declareKeepsOpacity() { keepsOpacity_ = true; }
  // Whether the promise holds now: declared, built for the current context, and no linked colour
  // with a negative alpha.
  bool keepsOpacity() const;

  // Makes this the current program with its uniforms filled; compiles on first use. False when it
  // did not compile or link (logged once, with the GL message).
  bool use();
  const std::string& name() const { return name_; }

 private:
  bool build();
  struct ColorUniform {
    std::string name;
    std::shared_ptr<ColorNode> node;
    int location = -1;
  };
  std::string vertex_, fragment_, name_;
  std::vector<std::string> transforms_;
  std::vector<int> transformLocations_;
  std::vector<ColorUniform> colors_;
  unsigned program_ = 0;
  std::uint64_t generation_ = 0;
  bool failed_ = false;
  bool keepsOpacity_ = false;
};

}  // namespace eng
