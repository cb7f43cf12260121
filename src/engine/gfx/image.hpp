#pragma once
// An RGBA8 image in memory, top row first. Loading and saving go through SDL2_image.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, RGBA, row 0 at the top

  Image() = default;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* at(int x, int y) { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  const std::uint8_t* at(int x, int y) const { return pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
  void set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
  void fillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
};

// Loads any image SDL2_image reads; nullopt with a message in error when it cannot.
std::optional<Image> loadImage(const std::string& path, std::string* error = nullptr);
// A picture file's bytes (PNG, JPEG, ...) as an image.
std::optional<Image> decodeImage(std::string_view bytes, std::string* error = nullptr);
// Writes a PNG (making the folder when needed); false with a message in error on failure.
bool savePng(const Image& image, const std::string& path, std::string* error = nullptr);
// Multiplies colour by alpha in place (textures are kept premultiplied).
void premultiplyAlpha(Image& image);

}  // namespace eng
