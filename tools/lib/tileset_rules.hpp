#pragma once
// What makes a tileset's image one the game can draw tiles from, shared by the map export (which
// refuses the map) and the content checker (which reports it), so both say the same.
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tilesetrules {

// The faults of a drawn tileset: its image (the path the game loads, relative to the game's
// folder) must be a PNG file under resources/, and its tiles must lie edge to edge from the
// image's corner (no spacing, no margin).
inline std::vector<std::string> faults(const std::string& image, double spacing, double margin) {
  std::vector<std::string> out;
  if (spacing != 0 || margin != 0)
    out.push_back("drawn with spacing or margin; the game cuts whole tiles from the corner");
  if (image.rfind("resources/", 0) != 0) out.push_back("its image " + image + " is not under resources/");
  const std::string png = ".png";
  if (image.size() < png.size() || image.compare(image.size() - png.size(), png.size(), png) != 0)
    out.push_back("its image " + image + " is not a PNG file; the game draws tiles from PNG images");
  return out;
}

// Width and height from a PNG file's header; nullopt when the file is no PNG.
inline std::optional<std::pair<int, int>> pngSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!f.read(reinterpret_cast<char*>(h), sizeof h)) return std::nullopt;
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (h[i] != sig[i]) return std::nullopt;
  if (h[12] != 'I' || h[13] != 'H' || h[14] != 'D' || h[15] != 'R') return std::nullopt;
  auto be = [&](int at) {
    return static_cast<std::uint32_t>(h[at]) << 24 | static_cast<std::uint32_t>(h[at + 1]) << 16 |
           static_cast<std::uint32_t>(h[at + 2]) << 8 | h[at + 3];
  };
  const std::uint32_t w = be(16), hgt = be(20);
  if (w == 0 || hgt == 0 || w > 1u << 24 || hgt > 1u << 24) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(w), static_cast<int>(hgt));
}

}  // namespace tilesetrules
