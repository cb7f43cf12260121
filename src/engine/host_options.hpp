#pragma once
// The command line of the game and its scripted input.
//   pelloquin [--headless] [--host NAME] [--frames N] [--input FILE] [--capture N:FILE.png]... [--seed N]
//             [--suspend N]... [--frame-stats]
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eng {

struct Capture {
  std::uint64_t frame;
  std::string path;
};

struct HostOptions {
  bool headless = false;
  std::string host = "linux";
  std::optional<std::uint64_t> frames;
  std::optional<std::string> inputFile;
  std::vector<Capture> captures;
  std::optional<std::uint64_t> seed;
  // Frames after which the app is sent to the background and brought back at once, as a phone
  // does when the player switches away and returns.
  std::vector<std::uint64_t> suspends;
  // At the end of the run, print what a drawn frame cost on average: quads, draws, pixels filled.
  bool frameStats = false;
  // Off for programs that only simulate (the autoplay search): no GL surface, nothing drawn, the
  // same steps. Not on the command line.
  bool draw = true;
};

// The host profiles the game knows.
bool isKnownHost(const std::string& name);

// Parses argv; on a bad command line returns nullopt and sets error.
std::optional<HostOptions> parseHostOptions(int argc, const char* const* argv, std::string& error);

// One line of an input script: "FRAME down X Y", "FRAME move X Y", "FRAME up X Y", "FRAME key NAME",
// or "FRAME wait ready": from that frame on, the rest of the script waits until the game says it is
// ready for a touch (the cannon takes one), and is then played that many frames later.
struct ScriptedInput {
  enum class Kind { Down, Move, Up, Key, WaitReady };
  std::uint64_t frame = 0;
  Kind kind = Kind::Down;
  double x = 0, y = 0;  // window pixels
  std::string key;
};

// Parses a whole script. Blank lines and lines starting with '#' are skipped. On a malformed line
// returns nullopt and sets error to a message naming the line number.
std::optional<std::vector<ScriptedInput>> parseInputScript(const std::string& text, std::string& error);

}  // namespace eng
