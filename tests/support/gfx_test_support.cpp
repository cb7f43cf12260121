/*
 * Keeps one GL window open between tests and judges images against PNG files in the source tree.
 * The window sits in a file-level pointer that owns it, so the raw pointer handed out goes stale
 * once a call asks for another size. A comparison goes through existence, decoding, size and then
 * channels, and stops at the first of these that fails.
 */
#include "support/gfx_test_support.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace gfxtest {

namespace {
std::unique_ptr<eng::Window> gWindow;
}

eng::Window* window(int width, int height) {
  // The old window is destroyed before the new one opens, so two never exist together. When
  // opening fails the pointer stays null, the test is marked failed but runs on, and the next call
  // tries again.
  if (gWindow && (gWindow->width() != width || gWindow->height() != height)) gWindow.reset();
  if (!gWindow) {
    std::string error;
    gWindow = eng::Window::open({width, height, "test", true}, &error);
    if (!gWindow) ADD_FAILURE() << "no GL window: " << error;
  }
  return gWindow.get();
}

::testing::AssertionResult matchesGolden(const eng::Image& actual, const std::string& name, int tolerance) {
  const std::string path = std::string(PELLOQUIN_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  if (!std::filesystem::exists(path)) {
    const char* update = std::getenv("PELLOQUIN_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
      std::string err;
      if (!eng::savePng(actual, path, &err))
        return ::testing::AssertionFailure() << "cannot write " << path << ": " << err;
      return ::testing::AssertionSuccess() << "wrote new golden " << path;
    }
    // The result of the save is ignored, since the comparison fails here either way.
    eng::savePng(actual, "out/golden/" + name + ".actual.png");
    return ::testing::AssertionFailure() << "golden " << path
                                         << " is missing (run with PELLOQUIN_UPDATE_GOLDEN=1 to write it)";
  }
  std::string err;
  auto golden = eng::loadImage(path, &err);
  if (!golden) return ::testing::AssertionFailure() << "cannot read " << path << ": " << err;
  if (golden->width != actual.width || golden->height != actual.height)
    return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height << " but golden is "
                                         << golden->width << "x" << golden->height;
  int bad = 0, worst = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < actual.height; ++y)
    for (int x = 0; x < actual.width; ++x)
      for (int c = 0; c < 4; ++c) {
        const int d = std::abs(int(actual.at(x, y)[c]) - int(golden->at(x, y)[c]));
        worst = std::max(worst, d);
        // With a tolerance of 3, channels 10 and 13 pass, while 10 and 14 differ by 4 and count.
        // The break leaves the pixel at its first such channel, so bad counts pixels, not
        // channels.
        if (d > tolerance) {
          if (bad == 0) firstX = x, firstY = y;
          ++bad;
          break;
        }
      }
  if (bad == 0) return ::testing::AssertionSuccess();
  eng::savePng(actual, "out/golden/" + name + ".actual.png");
  return ::testing::AssertionFailure() << bad << " pixels differ from " << path << " (worst channel diff " << worst
                                       << ", first at " << firstX << "," << firstY << ": " << px(actual, firstX, firstY)
                                       << " vs " << px(*golden, firstX, firstY) << "); actual in out/golden/" << name
                                       << ".actual.png";
}

std::shared_ptr<eng::Layer> pixelLayer(int width, int height) {
  auto vp = std::make_shared<eng::Viewport>();
  vp->setSize(width, height);
  // Scale must equal size to give one unit per pixel.
  vp->setScale(width, height);
  auto layer = std::make_shared<eng::Layer>();
  layer->setViewport(vp);
  return layer;
}

eng::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  eng::Image img(w, h);
  img.fill(r, g, b, a);
  return img;
}

std::string px(const eng::Image& img, int x, int y) {
  // Answers in words instead of reading past the image's pixels.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return "outside";
  const auto* p = img.at(x, y);
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

}  // namespace gfxtest
