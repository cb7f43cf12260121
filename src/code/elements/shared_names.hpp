#pragma once
// Names that a scene's rigs share: what one rig assigns, every rig of the same scene reads, and no
// other scene sees. Typed fields for the names the game's code uses, `values` for other C++
// objects; plain values that content scripts share with the scene live in the environment's
// content table (Environment::contentName).
#include <any>
#include <map>
#include <optional>
#include <string>

namespace game {

struct SharedNames {
  // The last touch position that the menu widgets share.
  std::optional<double> x1, y1;
  // Whether a dialog covers the scene.
  std::optional<bool> dialogOn;
  // The world map's flag position.
  std::optional<double> flagX, flagY;

  // Any other shared name. A name never assigned reads as no value.
  std::map<std::string, std::any> values;

  template <class T>
  const T* get(const std::string& name) const {
    auto it = values.find(name);
    return it == values.end() ? nullptr : std::any_cast<T>(&it->second);
  }
  template <class T>
  void set(const std::string& name, T v) {
    values[name] = std::move(v);
  }
};

}  // namespace game
