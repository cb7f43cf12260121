#pragma once
// A texture: an image kept premultiplied, uploaded to GL on first use (so textures can be made
// before the window, and without one in tests that never draw). A missing or unreadable image is
// logged with its path and gives an empty texture, which draws nothing.
//
// A PNG file is decoded only when the texture is first drawn (or asked about its texels): its size
// comes from the file's header, so a run that never draws never decodes a picture.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/gfx/image.hpp"

namespace eng {

enum class TextureFilter { Nearest, Linear, Trilinear };  // Trilinear: linear, with linear mipmaps

class Texture {
 public:
  // Loads the image at path. Never fails: on error the texture is empty and the log says why.
  static std::shared_ptr<Texture> fromFile(const std::string& path);
  // Takes an image with straight (not premultiplied) alpha.
  static std::shared_ptr<Texture> fromImage(Image image, std::string name = "");

  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();

  bool empty() const { return width_ == 0 || height_ == 0; }
  // Whether the picture has been decoded yet (a file's pixels wait until first needed).
  bool decoded() const { return !deferredPath_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::string& name() const { return name_; }

  void setFilter(TextureFilter f);
  TextureFilter filter() const { return filter_; }
  // Repeat in both directions (true) or clamp to the edge (false, the default).
  void setWrap(bool repeat);
  bool wrap() const { return wrap_; }

  // Binds to texture unit 0, uploading first when needed; false when there is nothing to draw.
  bool bind();
  // Whether the uploaded texture has its mipmaps (made only for Trilinear sampling).
  bool hasMipmaps() const { return mipmaps_; }

  // Whether every texel that sampling the texel rectangle [x0, x1) x [y0, y1) can read is fully
  // opaque (alpha 255), so a quad showing it hides what lies below. Decodes a deferred picture.
  // False for an empty texture, for mipmapped sampling, and for a rectangle that leaves a
  // repeating texture (a clamped one reads its edge texels there).
  bool opaque(int x0, int y0, int x1, int y1);
  // The smallest texel rectangle inside [x0, x1) x [y0, y1) that holds every texel with some
  // alpha; nullopt when all of them are clear (or the texture is empty). Decodes a deferred picture.
  struct TexelBox {
    int x0, y0, x1, y1;
  };
  std::optional<TexelBox> paintedBox(int x0, int y0, int x1, int y1);

 private:
  Texture() = default;
  // Takes a decoded image: premultiplies it and notes which texels are opaque.
  void adopt(Image image);
  void decode();
  void upload();
  std::string name_;
  int width_ = 0, height_ = 0;
  std::unique_ptr<std::string> deferredPath_;  // a file not decoded yet
  Image pending_;                              // pixels not yet uploaded
  // One bit per texel, row by row (each row a whole number of words): set where alpha is 255.
  std::vector<std::uint64_t> opaqueBits_;
  std::vector<std::uint64_t> paintedBits_;  // the same, set where alpha is above 0
  int opaqueWords_ = 0;
  unsigned id_ = 0;
  std::uint64_t generation_ = 0;
  TextureFilter filter_ = TextureFilter::Linear;
  bool wrap_ = false;
  bool paramsDirty_ = true;
  bool mipmaps_ = false;
};

}  // namespace eng
