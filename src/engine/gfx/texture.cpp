/*
 * Takes a picture from file or memory to GL in stages: a PNG is at first known only by its header,
 * decode() loads its pixels, adopt() notes each texel's alpha and premultiplies, and bind()
 * uploads and then frees the pixels. The alpha bits stay behind, so opaque() and paintedBox()
 * still answer after the upload. A GL id counts only for the context generation it was made under,
 * and once the pixels are freed it cannot be made again for a later one.
 */
#include "engine/gfx/texture.hpp"

#include <algorithm>
#include <fstream>
#include <optional>
#include <utility>

#include "engine/gfx/internal/gl.hpp"
#include "engine/log.hpp"

namespace eng {

namespace {

// The size a PNG file's header gives (its first chunk must be IHDR); nullopt for anything else.
std::optional<std::pair<int, int>> pngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Eight bytes of signature, the chunk's length at 8, its type at 12, width at 16 and height at
  // 20; a shorter file fails the read.
  unsigned char h[24];
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!std::equal(sig, sig + 8, h) || !std::equal(h + 12, h + 16, "IHDR")) return std::nullopt;
  // PNG numbers are big-endian: bytes 0, 0, 1, 0 give 256. Each byte is widened to unsigned first,
  // as shifting a large one by 24 would overflow an int.
  auto be = [&](int at) {
    return (std::uint32_t{h[at]} << 24) | (std::uint32_t{h[at + 1]} << 16) | (std::uint32_t{h[at + 2]} << 8) |
           h[at + 3];
  };
  const std::uint32_t w = be(16), ht = be(20);
  if (w == 0 || ht == 0 || w > 1u << 16 || ht > 1u << 16) return std::nullopt;
  return std::make_pair(static_cast<int>(w), static_cast<int>(ht));
}

}  // namespace

std::shared_ptr<Texture> Texture::fromFile(const std::string& path) {
  if (auto size = pngSize(path)) {
    auto t = std::shared_ptr<Texture>(new Texture());
    t->name_ = path;
    t->width_ = size->first;
    t->height_ = size->second;
    // Only the header has been checked here. If the rest of the file turns out to be damaged,
    // decode() logs it and sets the size to 0, so width() and height() can change after the first
    // use.
    t->deferredPath_ = std::make_unique<std::string>(path);
    return t;
  }
  std::string error;
  auto img = loadImage(path, &error);
  if (!img) {
    logLine("texture: cannot load \"" + path + "\": " + error);
    auto t = std::shared_ptr<Texture>(new Texture());
    t->name_ = path;
    return t;
  }
  return fromImage(std::move(*img), path);
}

std::shared_ptr<Texture> Texture::fromImage(Image image, std::string name) {
  auto t = std::shared_ptr<Texture>(new Texture());
  t->name_ = std::move(name);
  t->adopt(std::move(image));
  return t;
}

void Texture::adopt(Image image) {
  width_ = image.width;
  height_ = image.height;
  // Rounds up to whole 64-bit words: a width of 64 takes one word per row, 65 takes two. Texel 70
  // of a row is then bit 6 of word 1.
  opaqueWords_ = (std::max(width_, 0) + 63) / 64;
  opaqueBits_.assign(static_cast<std::size_t>(opaqueWords_) * std::max(height_, 0), 0);
  paintedBits_.assign(opaqueBits_.size(), 0);
  for (int y = 0; y < height_; ++y) {
    const std::uint8_t* px = image.at(0, y);
    std::uint64_t* row = opaqueBits_.data() + static_cast<std::size_t>(y) * opaqueWords_;
    std::uint64_t* painted = paintedBits_.data() + static_cast<std::size_t>(y) * opaqueWords_;
    for (int x = 0; x < width_; ++x) {
      const std::uint8_t a = px[x * 4 + 3];
      if (a == 255) row[x >> 6] |= std::uint64_t{1} << (x & 63);
      if (a != 0) painted[x >> 6] |= std::uint64_t{1} << (x & 63);
    }
  }
  premultiplyAlpha(image);
  pending_ = std::move(image);
}

void Texture::decode() {
  if (!deferredPath_) return;
  // The path is given up before loading, so a file that fails is tried and logged once, not on
  // every draw.
  const std::string path = std::move(*deferredPath_);
  deferredPath_.reset();
  std::string error;
  auto img = loadImage(path, &error);
  if (!img) {
    logLine("texture: cannot load \"" + path + "\": " + error);
    width_ = height_ = 0;
    return;
  }
  adopt(std::move(*img));
}

std::optional<Texture::TexelBox> Texture::paintedBox(int x0, int y0, int x1, int y1) {
  decode();
  x0 = std::max(x0, 0), y0 = std::max(y0, 0), x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  if (empty() || x0 >= x1 || y0 >= y1) return std::nullopt;
  // Starts inside out, so the first painted texel sets all four edges; if there is none, x0 stays
  // above x1 and the result is nullopt.
  TexelBox b{x1, y1, x0, y0};
  for (int y = y0; y < y1; ++y) {
    const std::uint64_t* row = paintedBits_.data() + static_cast<std::size_t>(y) * opaqueWords_;
    for (int x = x0; x < x1; ++x)
      if (row[x >> 6] & (std::uint64_t{1} << (x & 63))) {
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x + 1), b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y + 1);
      }
  }
  if (b.x0 >= b.x1) return std::nullopt;
  return b;
}

bool Texture::opaque(int x0, int y0, int x1, int y1) {
  decode();
  // Smaller mipmap levels blend in texels from outside the rectangle, so its own texels cannot
  // settle the answer for Trilinear.
  if (empty() || filter_ == TextureFilter::Trilinear || x0 >= x1 || y0 >= y1) return false;
  if (x0 < 0 || y0 < 0 || x1 > width_ || y1 > height_) {
    if (wrap_) return false;
    // Keeps at least the edge texel on each axis: on a width of 8, the range 10 to 12 becomes 7 to
    // 8, and -5 to -2 becomes 0 to 1.
    x0 = std::clamp(x0, 0, width_ - 1), x1 = std::clamp(x1, 1, width_);
    y0 = std::clamp(y0, 0, height_ - 1), y1 = std::clamp(y1, 1, height_);
  }
  for (int y = y0; y < y1; ++y) {
    const std::uint64_t* row = opaqueBits_.data() + static_cast<std::size_t>(y) * opaqueWords_;
    for (int x = x0; x < x1;) {
      const int bit = x & 63, n = std::min(64 - bit, x1 - x);
      // Tests up to 64 texels at once. For x from 60 to 70 the first pass checks bits 60 to 63 of
      // word 0, the second bits 0 to 5 of word 1. A full word has its own case because shifting a
      // 64-bit value by 64 is undefined.
      const std::uint64_t want = (n == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << n) - 1)) << bit;
      if ((row[x >> 6] & want) != want) return false;
      x += n;
    }
  }
  return true;
}

Texture::~Texture() {
  // An id from an earlier context is not deleted, since the same number may name another texture
  // in the present one.
  if (id_ && generation_ == gl::contextGeneration()) {
    GLuint id = id_;
    glDeleteTextures(1, &id);
  }
}

// Makes no GL call, so it works before there is a context; bind() applies the setting while the
// texture is bound.
void Texture::setFilter(TextureFilter f) {
  filter_ = f;
  paramsDirty_ = true;
}

void Texture::setWrap(bool repeat) {
  wrap_ = repeat;
  paramsDirty_ = true;
}

void Texture::upload() {
  GLuint id = 0;
  glGenTextures(1, &id);
  id_ = id;
  generation_ = gl::contextGeneration();
  glBindTexture(GL_TEXTURE_2D, id_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, pending_.pixels.data());
  mipmaps_ = false;  // made on the first bind that samples them (Trilinear only)
  pending_ = Image();
  // A new GL texture starts with default parameters, whose minifying filter expects mipmaps, so
  // filter and wrap must be sent again.
  paramsDirty_ = true;
}

bool Texture::bind() {
  decode();
  if (empty() || !gl::contextAlive()) return false;
  if (id_ == 0 || generation_ != gl::contextGeneration()) {
    if (pending_.empty()) return false;  // uploaded under a context that is gone
    upload();
  }
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, id_);
  // Mipmaps cost far more than the upload on a software rasteriser, and only trilinear sampling
  // reads them: they are made for the textures that use it, once.
  if (filter_ == TextureFilter::Trilinear && !mipmaps_) {
    glGenerateMipmap(GL_TEXTURE_2D);
    mipmaps_ = true;
  }
  if (paramsDirty_) {
    const GLint mag = filter_ == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    const GLint min = filter_ == TextureFilter::Nearest  ? GL_NEAREST
                      : filter_ == TextureFilter::Linear ? GL_LINEAR
                                                         : GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    const GLint w = wrap_ ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, w);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, w);
    paramsDirty_ = false;
  }
  return true;
}

}  // namespace eng
