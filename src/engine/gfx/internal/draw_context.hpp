#pragma once
// What a prop and its deck draw with: the batch (none when drawing is off and only the scene graph
// is walked), the model-to-clip matrix of the prop being drawn, and its colour, blend and shader.
#include <optional>

#include "engine/gfx/color.hpp"
#include "engine/gfx/cover_mask.hpp"
#include "engine/gfx/internal/batch.hpp"
#include "engine/rect.hpp"
#include "engine/transform.hpp"

namespace eng {

class Texture;
class Shader;

struct DrawContext {
  Batch* batch = nullptr;  // null: traversal only
  Affine layerToClip;      // world of the current layer to clip space
  Affine toClip;           // model of the current prop to clip space
  Color color;             // premultiplied vertex colour of the current prop
  BlendMode blend = BlendMode::Normal;
  Shader* shader = nullptr;  // the current prop's shader
  Shader* layerShader = nullptr;
  Shader* defaultShader = nullptr;
  std::optional<Rect> clip;  // in clip space: the current prop's clip box, when it has one
  int propsVisited = 0;
  PixelRect viewport;                 // the current viewport in window pixels
  const CoverMask* hidden = nullptr;  // what draws after the current prop paint opaquely
  // The current grid prop paints its opaque tiles opaquely (normal blending, full alpha, a shader
  // that keeps opacity), and the quad being drawn is one of them: it is drawn without blending,
  // which gives the same pixels and lets the rasteriser drop what it covers.
  bool opaqueProp = false;
  bool opaqueQuad = false;

  // A model-space box through toClip and the viewport, as window pixels; false when toClip
  // turns or shears it (the box would not stay a box).
  bool pixelBox(const Rect& model, PixelRect& out) const;

  // The part of the model plane that can show (the clip square seen through toClip), as a box;
  // empty when toClip is degenerate.
  Rect visibleModelRect() const;

  // One textured quad: corners in model space and their texture coordinates, pairwise.
  void quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4]) { quad(texture, pos, uv, color); }
  void quad(Texture* texture, const Vec2 pos[4], const Vec2 uv[4], const Color& c);
};

// Cuts a quad in clip space to the box: false when nothing of it is left to draw.
bool clipQuad(Vertex v[4], const Rect& box);

}  // namespace eng
