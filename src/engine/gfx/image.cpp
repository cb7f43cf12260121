/*
 * Loads, decodes, saves and edits RGBA pictures held in memory. Loading from a path and decoding
 * from bytes both get a surface from SDL_image and hand it to fromSurface, which turns it into an
 * Image and frees it. The three entry points that need SDL_image ask imageLibrary for its calls
 * first and give up with its error if there are none.
 */
#include "engine/gfx/image.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <filesystem>

#include "engine/io/runtime_library.hpp"

namespace eng {

// Writes outside the picture are ignored, which is what lets fillRect take a rectangle that hangs
// over the edge.
void Image::set(int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = at(x, y);
  p[0] = r, p[1] = g, p[2] = b, p[3] = a;
}

void Image::fill(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  fillRect(0, 0, width, height, r, g, b, a);
}

// x1 and y1 are exclusive, so an empty or reversed rectangle paints nothing.
void Image::fillRect(int x0, int y0, int x1, int y1, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) set(x, y, r, g, b, a);
}

namespace {

// SDL_image, opened with the first picture decoded or saved rather than linked: its decoders bring
// a dozen libraries (JPEG, TIFF with its codecs, WebP) that a start drawing nothing (--no-draw)
// would otherwise load and bind.
struct ImageCalls {
  decltype(&IMG_Load) load;
  decltype(&IMG_Load_RW) loadRW;
  decltype(&IMG_SavePNG) savePNG;
};

const ImageCalls* imageLibrary(std::string* error) {
  // A function static is initialised once, so the bound calls or the error are kept, and a failed
  // open is not tried again.
  static const BoundCalls<ImageCalls> opened = [] {
    BoundCalls<ImageCalls> o;
    RuntimeLibrary lib("libSDL2_image-2.0.so.0", "SDL_image");  // the soname of every SDL_image 2.x
    lib.bind(o.calls.load, "IMG_Load");
    lib.bind(o.calls.loadRW, "IMG_Load_RW");
    lib.bind(o.calls.savePNG, "IMG_SavePNG");
    o.error = lib.error();
    return o;
  }();
  return opened.get(error);
}

// Any surface as an RGBA image, row 0 at the top; frees the surface.
std::optional<Image> fromSurface(SDL_Surface* loaded, std::string* error) {
  if (!loaded) {
    // IMG_GetError is a macro for SDL_GetError, so it needs no symbol from the library opened at
    // run time.
    if (error) *error = IMG_GetError();
    return std::nullopt;
  }
  // RGBA32 means the bytes lie in memory as R, G, B, A on either byte order, which is the layout
  // Image uses.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  Image img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Copied by row because a surface's pitch may be larger than its width times 4.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(img.at(0, y),
                static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch,
                static_cast<std::size_t>(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return img;
}

}  // namespace

std::optional<Image> loadImage(const std::string& path, std::string* error) {
  const ImageCalls* img = imageLibrary(error);
  if (!img) return std::nullopt;
  return fromSurface(img->load(path.c_str()), error);
}

std::optional<Image> decodeImage(std::string_view bytes, std::string* error) {
  const ImageCalls* img = imageLibrary(error);
  if (!img) return std::nullopt;
  // SDL reads the caller's bytes in place; they need to last only until the decode below returns.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) {
    if (error) *error = SDL_GetError();
    return std::nullopt;
  }
  // The 1 makes SDL_image close rw, on failure too, so it is not freed here.
  return fromSurface(img->loadRW(rw, 1), error);
}

bool savePng(const Image& image, const std::string& path, std::string* error) {
  if (image.empty()) {
    if (error) *error = "empty image";
    return false;
  }
  const ImageCalls* img = imageLibrary(error);
  if (!img) return false;
  const auto parent = std::filesystem::path(path).parent_path();
  // With an error code create_directories does not throw; if the folder is missing, the save below
  // reports it.
  std::error_code ec;
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The surface borrows the image's pixels, and freeing it leaves them alone.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                                      image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) {
    if (error) *error = SDL_GetError();
    return false;
  }
  const int rc = img->savePNG(s, path.c_str());
  SDL_FreeSurface(s);
  if (rc != 0) {
    if (error) *error = IMG_GetError();
    return false;
  }
  return true;
}

void premultiplyAlpha(Image& image) {
  for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    // Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain
    // division gives 100. Alpha 255 changes nothing; a second call would darken translucent pixels
    // again.
    for (int k = 0; k < 3; ++k) image.pixels[i + k] = static_cast<std::uint8_t>((image.pixels[i + k] * a + 127) / 255);
  }
}

}  // namespace eng
