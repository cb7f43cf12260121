#include "engine/gfx/texture.hpp"

#include "engine/gfx/gl.hpp"
#include "engine/log.hpp"

namespace eng {

std::shared_ptr<Texture> Texture::fromFile(const std::string& path) {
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
  t->width_ = image.width;
  t->height_ = image.height;
  premultiplyAlpha(image);
  t->pending_ = std::move(image);
  return t;
}

Texture::~Texture() {
  if (id_ && generation_ == gl::contextGeneration()) {
    GLuint id = id_;
    glDeleteTextures(1, &id);
  }
}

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
  paramsDirty_ = true;
}

bool Texture::bind() {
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
    const GLint min = filter_ == TextureFilter::Nearest ? GL_NEAREST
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
