#include <cstdio>
#include <string>

#include "engine/engine.hpp"
#include "engine/host_options.hpp"
#include "engine/log.hpp"

int main(int argc, char** argv) {
  std::string error;
  auto opts = eng::parseHostOptions(argc, argv, error);
  if (!opts) {
    std::fprintf(stderr, "pelloquin: %s\n", error.c_str());
    return 2;
  }
  eng::Engine engine;
  eng::Engine::setInstance(&engine);
  engine.clock().setMode(eng::StepMode::Fixed60);
  const std::uint64_t frames = opts->frames.value_or(600);
  for (std::uint64_t i = 0; i < frames; ++i) engine.frame(1.0 / 60.0);
  eng::logLine("ran " + std::to_string(frames) + " frames");
  eng::Engine::setInstance(nullptr);
  return 0;
}
