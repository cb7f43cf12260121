#pragma once
// The command line the content build tools share:
//   TOOL [--root DIR] [--jobs N] [--force] [NAME...]
// --root is the source tree (default "."), --jobs how many work at once (default: the cores, at
// least 1), --force builds what is up to date too; the names, for a tool that takes them, pick
// what to build (none: everything).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tools {

struct BuildOptions {
  std::string root = ".";
  unsigned jobs = std::max(1u, std::thread::hardware_concurrency());
  bool force = false;
  std::vector<std::string> names;
};

// No value, after the usage line on stderr, for a word the tool does not take.
inline std::optional<BuildOptions> parseBuildOptions(int argc, char** argv, const char* usage, bool takesNames) {
  BuildOptions o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--root" && i + 1 < argc) {
      o.root = argv[++i];
    } else if (a == "--jobs" && i + 1 < argc) {
      o.jobs = static_cast<unsigned>(std::max(1, std::atoi(argv[++i])));
    } else if (a == "--force") {
      o.force = true;
    } else if (takesNames && a.rfind("--", 0) != 0) {
      o.names.push_back(a);
    } else {
      std::fprintf(stderr, "usage: %s\n", usage);
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace tools
