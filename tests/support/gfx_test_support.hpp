#pragma once
// Shared by the rendering tests: one headless window per test process, golden-image comparison,
// and small generated textures (no art files).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gfx/image.hpp"
#include "engine/gfx/layer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/viewport.hpp"
#include "engine/gfx/window.hpp"

namespace gfxtest {

// The process's window, reopened when another size is asked for; nullptr when GL is unavailable.
eng::Window* window(int width = 128, int height = 128);

// Compares an image with tests/golden/<name>.png, each channel within `tolerance`. A missing golden
// is written only when PELLOQUIN_UPDATE_GOLDEN=1; otherwise the test fails. On a mismatch the
// actual image goes to out/golden/<name>.actual.png.
::testing::AssertionResult matchesGolden(const eng::Image& actual, const std::string& name, int tolerance = 3);

// A layer on a viewport of the whole window, showing one world unit per pixel, origin at the centre.
std::shared_ptr<eng::Layer> pixelLayer(int width = 128, int height = 128);

// An image of w by h pixels filled with one straight-alpha colour.
eng::Image solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255);

// Pixel of an image as a string "r,g,b,a", for readable failures.
std::string px(const eng::Image& img, int x, int y);

}  // namespace gfxtest
