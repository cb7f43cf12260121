// The game's entry point: parses the command line, makes the host and runs the game on it.
#include <cstdio>
#include <string>

#include "engine/host.hpp"
#include "engine/host_options.hpp"
#include "engine/log.hpp"
#include "shell/start/game.hpp"

int main(int argc, char** argv) {
  std::string error;
  auto opts = eng::parseHostOptions(argc, argv, error);
  if (!opts) {
    std::fprintf(stderr, "pelloquin: %s\n", error.c_str());
    return 2;
  }
  eng::Host host(*opts);
  if (!host.loadInputScript(error)) {
    eng::logLine("pelloquin: " + error);
    return 2;
  }
  game::Game game(host);
  if (!game.start()) return 1;
  const int status = game.run();
  // The process ends here: no wait for the audio device to drain.
  host.closeAudioForExit();
  return status;
}
