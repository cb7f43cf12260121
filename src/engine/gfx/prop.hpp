#pragma once
// A prop: a transform that layers draw. It shows picture `index` of its deck (1-based; 0 draws
// nothing), or, with a grid, the grid's cells drawn with the deck. Its colour (premultiplied: see
// color.hpp) multiplies whatever it draws; with a colour source it is further multiplied by the
// source's value, so many props can follow one colour node.
//
// Attributes: those of Transform, plus Red, Green, Blue, Alpha and Index.
#include <memory>
#include <optional>

#include "engine/gfx/blend_mode.hpp"
#include "engine/gfx/color.hpp"
#include "engine/rect.hpp"
#include "engine/transform.hpp"

namespace eng {

class Deck;
class DeckRemapper;
class Grid;
class CoverMask;
class Shader;
struct DrawContext;

class Prop : public Transform {
 public:
  void setDeck(std::shared_ptr<Deck> d) { deck_ = std::move(d); }
  const std::shared_ptr<Deck>& deck() const { return deck_; }
  void setIndex(unsigned i) { index_ = i; }
  unsigned index() const { return index_; }
  void setRemapper(std::shared_ptr<DeckRemapper> r) { remapper_ = std::move(r); }
  const std::shared_ptr<DeckRemapper>& remapper() const { return remapper_; }
  void setGrid(std::shared_ptr<Grid> g) { grid_ = std::move(g); }
  const std::shared_ptr<Grid>& grid() const { return grid_; }

  void setColor(float r, float g, float b, float a = 1) { color_ = {r, g, b, a}; }
  void setColor(const Color& c) { color_ = c; }
  const Color& color() const { return color_; }
  void setColorSource(std::shared_ptr<ColorNode> n) { colorSource_ = std::move(n); }
  const std::shared_ptr<ColorNode>& colorSource() const { return colorSource_; }
  // The colour drawn with: own colour times the source's value.
  Color drawColor() const;

  void setPriority(int p) { priority_ = p; }
  int priority() const { return priority_; }
  void setBlendMode(BlendMode m) { blend_ = m; }
  BlendMode blendMode() const { return blend_; }
  void setVisible(bool v) { visible_ = v; }
  bool visible() const { return visible_; }
  // Without a shader the layer's shader, else the default one, draws the prop.
  void setShader(std::shared_ptr<Shader> s) { shader_ = std::move(s); }
  const std::shared_ptr<Shader>& shader() const { return shader_; }

  // An explicit frame for hit tests and bounds, in model space (props with no deck use it).
  void setFrame(const Rect& r) { frame_ = r; }
  void clearFrame() { frame_.reset(); }

  // The model-space box: the frame when set, else the grid's extent, else the bounds of the
  // (remapped) picture; nullopt when there is nothing.
  virtual std::optional<Rect> getBounds() const;
  // Whether a world point falls inside the bounds (taken through the world transform, parents
  // included); pad widens the bounds on every side.
  bool inside(double worldX, double worldY, double pad = 0) const;

  // Draws into the context (dc.layerToClip set by the layer). Invisible props draw nothing.
  virtual void draw(DrawContext& dc) const;
  // Adds to the mask what drawing would paint opaquely whatever lay below: the opaque tiles of a
  // visible grid drawn in normal blending at full alpha with a shader that keeps opacity.
  virtual void addCover(DrawContext& dc, CoverMask& mask) const;

  bool getAttr(Attr a, double& out) const override;
  bool setAttr(Attr a, double v) override;

 protected:
  // Sets up dc for this prop (matrix, colour, blend, shader); false when it draws nothing.
  bool beginDraw(DrawContext& dc) const;

 private:
  std::shared_ptr<Deck> deck_;
  unsigned index_ = 1;
  std::shared_ptr<DeckRemapper> remapper_;
  std::shared_ptr<Grid> grid_;
  Color color_{};
  std::shared_ptr<ColorNode> colorSource_;
  int priority_ = 0;
  BlendMode blend_ = BlendMode::Normal;
  bool visible_ = true;
  std::shared_ptr<Shader> shader_;
  std::optional<Rect> frame_;
};

}  // namespace eng
