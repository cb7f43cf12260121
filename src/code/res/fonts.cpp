/*
 * Builds bitmap fonts from serialized Lua files and hands the registry one factory per entry of
 * kFonts. A factory does no file work until the registry first asks for its font.
 */
#include "code/res/fonts.hpp"

#include <fstream>
#include <sstream>

#include "code/error.hpp"
#include "code/res/resource_texts.hpp"
#include "engine/gfx/bitmap_font.hpp"
#include "engine/log.hpp"

namespace game {

namespace {
// True when the text holds nothing but blanks and `--` comments: a chunk that gives no value.
bool holdsNothing(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // A line of blanks alone has no first character and passes, as does one whose first two
    // characters are dashes; "\r" counts as blank for files with Windows line ends.
    const auto p = line.find_first_not_of(" \t\r");
    if (p != std::string::npos && line.compare(p, 2, "--") != 0) return false;
  }
  return true;
}
}  // namespace

Resource loadSerializedFont(const std::string& name, const std::string& folder) {
  const std::string path = folder + name + ".lua";
  std::ifstream f(path, std::ios::binary);
  if (!f) raise("cannot open " + path);
  std::stringstream ss;
  ss << f.rdbuf();
  // Checked before the load so that an empty file is logged and gives an empty Resource, not a
  // loader error.
  if (holdsNothing(ss.str())) {
    eng::logLine(resource::texts::missingSerializedFont(name));
    return {};
  }
  std::string err;
  auto font = eng::BitmapFont::load(path, &err);
  if (!font) raise(err);
  return Resource::of(font);
}

std::map<std::string, ResourceFactory> fontFactories(const std::string& folder) {
  std::map<std::string, ResourceFactory> out;
  for (const auto& spec : kFonts) {
    std::string name(spec.name);
    // Captured by value, as the factory runs after this function has returned.
    out[name] = [name, folder] { return loadSerializedFont(name, folder); };
  }
  return out;
}

std::shared_ptr<eng::BitmapFont> font(const std::string& name) { return res().get<eng::BitmapFont>("font", name); }

}  // namespace game
