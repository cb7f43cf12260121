// sprite-indices ART_DIR HEADER: writes the SD_ constants of the art manifests as a C++ header.
// It runs as a build step before the game library compiles (see CMakeLists.txt), so it links
// nothing of the game; build-art writes the same constants for Lua content.
#include <cstdio>
#include <exception>

#include "art_manifest.hpp"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: sprite-indices ART_DIR HEADER\n");
    return 2;
  }
  try {
    std::vector<art::Manifest> ms;
    for (auto& p : art::manifestPaths(argv[1])) ms.push_back(art::parseManifest(p));
    // Always rewritten: the build runs this step only when a manifest changed, and the fresh
    // timestamp tells the build that the header is up to date.
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path());
    std::ofstream out(argv[2], std::ios::binary);
    out << art::indicesHeader(art::collectIndices(ms));
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sprite-indices: %s\n", e.what());
    return 1;
  }
  return 0;
}
