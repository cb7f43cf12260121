/*
 * Turns text into checked values: argv into HostOptions, and an input script into a list of
 * events. Both parsers stop at the first bad item, set error and return nullopt, so the caller
 * gets a complete result or none. Numbers go through two helpers that accept a string only when
 * the number reaches its very end.
 */
#include "engine/host_options.hpp"

#include <charconv>
#include <cstdlib>
#include <sstream>

namespace eng {
namespace {

// Takes digits only, up to the end: "12" passes, while "12x", "-1", "+1" and values too big for 64
// bits fail. A failed call may still write out ("12x" leaves 12 there), so use it only after true.
bool parseUint(const std::string& s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// Signs, fractions and exponents are accepted, so "-3.5" and "1e2" pass, but "12px" fails.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end == s.c_str() + s.size();
}

}  // namespace

bool isKnownHost(const std::string& name) {
  for (const char* h : {"linux", "osx", "windows", "iphone", "ipad", "android", "amazon"})
    if (name == h) return true;
  return false;
}

std::optional<HostOptions> parseHostOptions(int argc, const char* const* argv, std::string& error) {
  HostOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Steps i onto the next argument, so the loop does not read the value as an option. The value
    // may itself start with "--".
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-draw") {
      // Headless and nothing drawn: the same game, for replays and searches.
      o.headless = true;
      o.draw = false;
    } else if (a == "--frame-stats") {
      o.frameStats = true;
    } else if (a == "--host") {
      if (!value(v)) return std::nullopt;
      if (!isKnownHost(v)) {
        error = "unknown host '" + v + "'";
        return std::nullopt;
      }
      o.host = v;
    } else if (a == "--frames") {
      std::uint64_t n;
      if (!value(v)) return std::nullopt;
      if (!parseUint(v, n)) {
        error = "--frames takes a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.frames = n;
    } else if (a == "--input") {
      if (!value(v)) return std::nullopt;
      o.inputFile = v;
    } else if (a == "--capture") {
      if (!value(v)) return std::nullopt;
      const auto colon = v.find(':');
      std::uint64_t n;
      // The path starts after the first colon and may hold more of them: "12:out.png" gives 12 and
      // "out.png". ":a.png" fails for want of a number and "12:" for want of a path.
      if (colon == std::string::npos || !parseUint(v.substr(0, colon), n) || colon + 1 == v.size()) {
        error = "--capture takes FRAME:FILE.png, not '" + v + "'";
        return std::nullopt;
      }
      o.captures.push_back({n, v.substr(colon + 1)});
    } else if (a == "--seed") {
      std::uint64_t n;
      if (!value(v)) return std::nullopt;
      if (!parseUint(v, n)) {
        error = "--seed takes a whole number, not '" + v + "'";
        return std::nullopt;
      }
      o.seed = n;
    } else if (a == "--suspend") {
      std::uint64_t n;
      if (!value(v)) return std::nullopt;
      if (!parseUint(v, n)) {
        error = "--suspend takes a frame number, not '" + v + "'";
        return std::nullopt;
      }
      o.suspends.push_back(n);
    } else {
      error = "unknown option '" + a + "'";
      return std::nullopt;
    }
  }
  return o;
}

std::optional<std::vector<ScriptedInput>> parseInputScript(const std::string& text, std::string& error) {
  std::vector<ScriptedInput> out;
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Splitting into words would drop the '\r' anyway; removing it here keeps it out of the line
    // quoted in an error.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream ls(line);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty() || w[0][0] == '#') continue;
    auto fail = [&](const std::string& why) {
      error = "input script line " + std::to_string(lineNo) + ": " + why + ": '" + line + "'";
      return std::nullopt;
    };
    ScriptedInput e;
    if (!parseUint(w[0], e.frame)) return fail("the frame must be a whole number");
    if (w.size() < 2) return fail("missing event");
    const std::string& k = w[1];
    if (k == "key") {
      if (w.size() != 3) return fail("key takes one name");
      e.kind = ScriptedInput::Kind::Key;
      // The name is not checked here: TouchSensor looks it up when the event is played and logs an
      // unknown one.
      e.key = w[2];
    } else if (k == "down" || k == "move" || k == "up") {
      e.kind = k == "down"   ? ScriptedInput::Kind::Down
               : k == "move" ? ScriptedInput::Kind::Move
                             : ScriptedInput::Kind::Up;
      // The count is tested first, because w[2] and w[3] are sure to exist only when it is 4.
      if (w.size() != 4 || !parseDouble(w[2], e.x) || !parseDouble(w[3], e.y)) return fail(k + " takes X and Y");
    } else if (k == "wait") {
      if (w.size() != 3 || w[2] != "ready") return fail("wait takes 'ready'");
      e.kind = ScriptedInput::Kind::WaitReady;
    } else {
      return fail("unknown event '" + k + "'");
    }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace eng
