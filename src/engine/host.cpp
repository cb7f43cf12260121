/*
 * Builds the engine and its subsystems, then runs frames until a quit status is set or the frame
 * limit is reached. The constructor picks real-time or fixed-step timing; the window, mixer and
 * input script are added later by separate calls. Each frame handles SDL events, steps the engine,
 * calls beforeDraw, then draws, writes captures and swaps, in that order, because a frame's pixels
 * must be read before the swap.
 */
#include "engine/host.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/anim/action_manager.hpp"
#include "engine/audio/mixer.hpp"
#include "engine/gfx/renderer.hpp"
#include "engine/gfx/window.hpp"
#include "engine/input/touch_sensor.hpp"
#include "engine/log.hpp"
#include "engine/net/http_client.hpp"
#include "engine/particles/particle_driver.hpp"

namespace eng {

// Looks only at the environment and connects to nothing. Either variable is enough, and one set to
// an empty string counts as unset.
bool hasDisplay() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

// The parameter is already moved from when headless_ is set, so the test reads options_, which is
// declared and initialised first.
Host::Host(HostOptions options) : options_(std::move(options)), headless_(options_.headless || !hasDisplay()) {
  if (headless_) {
    // Same code path, no devices: an offscreen GL surface and a silent audio driver.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine_.clock().setMode(StepMode::Fixed60);
    engine_.clock().setRealTime(false);
  } else {
    engine_.clock().setRealTime(true);
  }
  Engine::setInstance(&engine_);
  // The action manager first, so anims and timers advance before the worlds and fitters made later.
  actions_ = std::make_unique<ActionManager>(engine_);
  touch_ = std::make_unique<TouchSensor>(engine_);
  http_ = std::make_unique<HttpClient>(engine_);
  particles_ = std::make_unique<ParticleDriver>(engine_);
  for (const auto& c : options_.captures) captures_[c.frame].push_back(c.path);
}

// The renderer holds the raw window pointer, so it goes before the window. The subsystems were
// built on engine_, a member destroyed only after this body has ended.
Host::~Host() {
  renderer_.reset();
  window_.reset();
  mixer_.reset();
  particles_.reset();
  http_.reset();
  touch_.reset();
  actions_.reset();
  if (Engine::instance() == &engine_) Engine::setInstance(nullptr);
}

// False means there is no window, yet a renderer on a null window is still made. If a window is
// already open, it stays and the new size is ignored.
bool Host::openWindow(int width, int height, const std::string& title) {
  if (window_) return true;
  if (!options_.draw) {
    renderer_ = std::make_unique<Renderer>(nullptr, &engine_);
    return false;
  }
  std::string error;
  window_ = Window::open({width, height, title, headless_}, &error);
  if (!window_) {
    logLine("window: " + error);
    renderer_ = std::make_unique<Renderer>(nullptr, &engine_);
    return false;
  }
  renderer_ = std::make_unique<Renderer>(window_.get(), &engine_);
  return true;
}

void Host::startMixer() {
  // Headless runs open no device: a device's thread finishes sounds in real time, and what plays
  // next (the ambient player's random pick) must not depend on how fast the run goes.
  if (!mixer_) mixer_ = std::make_unique<Mixer>(engine_, !headless_);
}

void Host::closeAudioForExit() {
  if (mixer_) mixer_->closeWithoutDraining();
}

bool Host::loadInputScript(std::string& error) {
  if (!options_.inputFile) return true;
  std::ifstream in(*options_.inputFile, std::ios::binary);
  if (!in) {
    error = "cannot read input script " + *options_.inputFile;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  auto script = parseInputScript(ss.str(), error);
  if (!script) return false;
  // The sensor counts steps from 0; the command line counts frames from 1.
  for (auto& e : *script) e.frame = e.frame > 0 ? e.frame - 1 : 0;
  touch_->queueScript(*script);
  return true;
}

// A quit only records the status: the remaining events are still handled, and the current frame is
// stepped and drawn before run() stops.
void Host::pollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) quit(0);
    touch_->handleSdlEvent(e);
  }
}

void Host::drawAndCapture() {
  if (!renderer_) return;
  renderer_->drawFrame();
  if (renderer_->drawing()) {
    const FrameStats& f = renderer_->lastFrame();
    drawn_.frames++;
    drawn_.quads += f.quads, drawn_.draws += f.drawCalls, drawn_.fill += f.fill;
  }
  auto it = captures_.find(frame_);
  if (it != captures_.end())
    for (const auto& path : it->second) renderer_->capturePng(path);
  if (window_) window_->swap();
}

int Host::run(const std::function<void()>& beforeDraw) {
  std::uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  while (!quitStatus_) {
    // A limit of 3 passes here at frame_ 0, 1 and 2 and stops at 3; a limit of 0 runs no frame.
    if (options_.frames && frame_ >= *options_.frames) break;
    ++frame_;
    if (window_ || SDL_WasInit(SDL_INIT_VIDEO)) pollEvents();
    const std::uint64_t now = SDL_GetPerformanceCounter();
    const double delta = static_cast<double>(now - last) / freq;
    last = now;
    engine_.frame(delta);
    if (beforeDraw) beforeDraw();
    drawAndCapture();
  }
  if (options_.frameStats) printFrameStats();
  return quitStatus_.value_or(0);
}

// With no drawn frames the divisor is 1, which avoids dividing by zero. A fill of 1228800 px per
// frame in a 960 by 640 window (614400 px) prints as 2.00 screens.
void Host::printFrameStats() const {
  const double n = drawn_.frames ? static_cast<double>(drawn_.frames) : 1;
  const double screen = window_ ? static_cast<double>(window_->width()) * window_->height() : 0;
  std::printf("frame stats: %llu frames drawn; per frame %.1f quads, %.1f draws, %.0f px fill (%.2f screens)\n",
              static_cast<unsigned long long>(drawn_.frames), drawn_.quads / n, drawn_.draws / n, drawn_.fill / n,
              screen > 0 ? drawn_.fill / n / screen : 0.0);
  std::fflush(stdout);
}

}  // namespace eng
