#pragma once
// The game window and its OpenGL ES 3.0 context, through SDL2.
//
// With a display it is a normal window. Headless (asked for, or when SDL_VIDEODRIVER is unset and
// there is no DISPLAY or WAYLAND_DISPLAY) it uses SDL's "offscreen" driver, which gives an EGL
// GLES context on Mesa's software rasteriser: the same code path, drawing into an unseen frame.
#include <memory>
#include <string>

#include "engine/gfx/image.hpp"

struct SDL_Window;

namespace eng {

struct WindowOptions {
  int width = 960;
  int height = 640;
  std::string title = "Pelloquin";
  bool headless = false;
};

class Window {
 public:
  // Opens the window and makes its context current; nullptr (with a message in error) on failure.
  // Retries a few times, since many test processes may start GL at once.
  static std::unique_ptr<Window> open(const WindowOptions& options, std::string* error = nullptr);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  bool headless() const { return headless_; }
  SDL_Window* sdlWindow() const { return window_; }

  void makeCurrent();
  // Shows the frame drawn since the last swap, after the frame before last has finished.
  void swap();
  // The pixels of the frame drawn so far (read before swap), top row first, window-sized.
  Image readPixels() const;

 private:
  Window() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  int width_ = 0, height_ = 0;
  bool headless_ = false;
  // Fences of the last two frames (GLsync): each swap waits for the frame before last, so no more
  // than two frames are ever queued in the driver (an offscreen swap never waits on its own).
  void* fences_[2] = {nullptr, nullptr};
  int nextFence_ = 0;
};

// The video driver Window::open will ask SDL for: "offscreen" when headless or when there is no
// display and SDL_VIDEODRIVER is unset; empty to let SDL choose.
std::string chooseVideoDriver(bool headless);

}  // namespace eng
