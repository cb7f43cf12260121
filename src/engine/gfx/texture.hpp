#pragma once
// A texture: an image kept premultiplied, uploaded to GL on first use (so textures can be made
// before the window, and without one in tests that never draw). A missing or unreadable image is
// logged with its path and gives an empty texture, which draws nothing.
#include <memory>
#include <string>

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

 private:
  Texture() = default;
  void upload();
  std::string name_;
  int width_ = 0, height_ = 0;
  Image pending_;  // pixels not yet uploaded
  unsigned id_ = 0;
  std::uint64_t generation_ = 0;
  TextureFilter filter_ = TextureFilter::Linear;
  bool wrap_ = false;
  bool paramsDirty_ = true;
  bool mipmaps_ = false;
};

}  // namespace eng
