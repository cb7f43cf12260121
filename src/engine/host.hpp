#pragma once
// The host: owns the engine and its subsystems for one run of the game and runs the frame loop.
//
// The window is opened on request (the game opens it once it knows the screen size); headless it
// is an unseen offscreen surface drawn by the same renderer. Frames are counted from 1: `--frames N`
// ends after the N-th frame, `--capture N:FILE` writes the N-th frame, and scripted input of frame
// N applies at the start of frame N. Headless runs step a fixed 1/60 s per frame.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.hpp"
#include "engine/host_options.hpp"

namespace eng {

class ActionManager;
class HttpClient;
class Mixer;
class ParticleDriver;
class Renderer;
class TouchSensor;
class Window;

class Host {
 public:
  explicit Host(HostOptions options);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  const HostOptions& options() const { return options_; }
  bool headless() const { return headless_; }

  Engine& engine() { return engine_; }
  ActionManager& actions() { return *actions_; }
  TouchSensor& touch() { return *touch_; }
  HttpClient& http() { return *http_; }
  ParticleDriver& particles() { return *particles_; }
  // Null until startMixer.
  Mixer* mixer() { return mixer_.get(); }
  Window* window() { return window_.get(); }
  Renderer* renderer() { return renderer_.get(); }

  // Opens the window (or, headless, the offscreen surface) and the renderer. Failing to get a GL
  // context is logged; the game then runs without drawing.
  bool openWindow(int width, int height, const std::string& title);
  void startMixer();
  // At the process's end: the audio device is left to the system without waiting for it to drain
  // (Mixer::closeWithoutDraining).
  void closeAudioForExit();

  // Loads the --input script; false (with a message naming the line) when it is malformed.
  bool loadInputScript(std::string& error);

  // Runs frames until quit() or the frame limit. beforeDraw runs after the frame's steps, before
  // drawing (the game hands its render passes to the renderer there). Returns the exit status.
  int run(const std::function<void()>& beforeDraw);
  // Writes the frame drawn at the end of frame N as PNG (like --capture N:FILE).
  void captureFrame(std::uint64_t frame, const std::string& path) { captures_[frame].push_back(path); }
  void quit(int status) { quitStatus_ = status; }
  std::uint64_t frameNumber() const { return frame_; }

 private:
  void pollEvents();
  void drawAndCapture();
  void printFrameStats() const;

  HostOptions options_;
  bool headless_;
  Engine engine_;
  std::unique_ptr<ActionManager> actions_;
  std::unique_ptr<TouchSensor> touch_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<ParticleDriver> particles_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;
  std::map<std::uint64_t, std::vector<std::string>> captures_;
  std::optional<int> quitStatus_;
  std::uint64_t frame_ = 0;
  // Sums over the drawn frames, for --frame-stats.
  struct {
    std::uint64_t frames = 0;
    double quads = 0, draws = 0, fill = 0;
  } drawn_;
};

// Whether a display is available to open a real window.
bool hasDisplay();

}  // namespace eng
