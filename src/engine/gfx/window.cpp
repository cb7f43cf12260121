#include "engine/gfx/window.hpp"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/gfx/gl.hpp"

namespace eng {

std::string chooseVideoDriver(bool headless) {
  if (headless) return "offscreen";
  const char* env = std::getenv("SDL_VIDEODRIVER");
  if (env && *env) return "";
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((!display || !*display) && (!wayland || !*wayland)) return "offscreen";
  return "";
}

namespace {

bool tryOpen(const WindowOptions& o, const std::string& driver, SDL_Window*& win, SDL_GLContext& ctx,
             std::string& err) {
  if (!driver.empty()) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver.c_str());
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    err = std::string("SDL video init failed: ") + SDL_GetError();
    return false;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (o.headless) flags |= SDL_WINDOW_HIDDEN;
  win = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!win) {
    err = std::string("SDL window failed: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  ctx = SDL_GL_CreateContext(win);
  if (!ctx) {
    err = std::string("GLES 3.0 context failed: ") + SDL_GetError();
    SDL_DestroyWindow(win);
    win = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// The shared objects loaded now, by path.
std::vector<std::string> loadedObjects() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &names);
  return names;
}

// SDL unloads the GL libraries (the EGL vendor library, Mesa's driver) with the last window, while
// their globals still point at what they allocated; the leak checker then reports that memory as
// lost, from frames it can no longer name. So in a leak-checked build whatever opening the window
// loaded stays loaded for the whole process: each such object is opened once more with
// RTLD_NODELETE (RTLD_NOLOAD: only marked, never loaded anew; the handle is kept on purpose).
void keepLoadedSince(const std::vector<std::string>& before) {
  for (const std::string& name : loadedObjects())
    if (std::find(before.begin(), before.end(), name) == before.end())
      dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string* error) {
  const std::string driver = chooseVideoDriver(options.headless);
  WindowOptions o = options;
  o.headless = options.headless || driver == "offscreen";
  SDL_Window* win = nullptr;
  SDL_GLContext ctx = nullptr;
  std::string err;
  bool ok = false;
  std::vector<std::string> loadedBefore;
  if (kLeakChecked) loadedBefore = loadedObjects();
  for (int attempt = 0; attempt < 6 && !ok; ++attempt) {
    if (attempt > 0) SDL_Delay(50u * static_cast<Uint32>(attempt));
    ok = tryOpen(o, driver, win, ctx, err);
  }
  if (!ok) {
    if (error) *error = err;
    return nullptr;
  }
  auto w = std::unique_ptr<Window>(new Window());
  w->window_ = win;
  w->context_ = ctx;
  w->headless_ = o.headless;
  SDL_GL_GetDrawableSize(win, &w->width_, &w->height_);
  SDL_GL_MakeCurrent(win, ctx);
  SDL_GL_SetSwapInterval(o.headless ? 0 : 1);
  gl::noteContextCreated();
  if (kLeakChecked) keepLoadedSince(loadedBefore);
  glViewport(0, 0, w->width_, w->height_);
  return w;
}

Window::~Window() {
  for (void*& f : fences_)
    if (f) glDeleteSync(static_cast<GLsync>(f));
  gl::noteContextDestroyed();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::makeCurrent() { SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)); }

void Window::swap() {
  SDL_GL_SwapWindow(window_);
  // The frame before last must be done before another frame is queued: without the wait, a
  // headless run queues frames as fast as it draws them and the driver's memory grows with them.
  void*& slot = fences_[nextFence_];
  if (slot) {
    glClientWaitSync(static_cast<GLsync>(slot), GL_SYNC_FLUSH_COMMANDS_BIT, 1'000'000'000);  // at most 1 s
    glDeleteSync(static_cast<GLsync>(slot));
  }
  slot = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  nextFence_ ^= 1;
}

Image Window::readPixels() const {
  Image img(width_, height_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
  // GL's rows run bottom-up; images run top-down.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> tmp(row);
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = img.at(0, y);
    std::uint8_t* b = img.at(0, height_ - 1 - y);
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  return img;
}

}  // namespace eng
