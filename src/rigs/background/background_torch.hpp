#pragma once
// The wall torch (`background-torch`) of the mansion levels' backgrounds: a looping flame with an
// additive glow over it, both at twice their size in a group at (x, y). The glow holds its first
// frame for a random pause of 0.1 s to 2.0 s (in steps of 0.1 s), then plays its three frames once
// at twice the flipbook's rate, and so on; beside that its opacity flickers between 0.25 and 0.2
// every 0.1 s. It runs by itself until its scene is cleaned up.
#include <memory>

namespace game {

class Environment;
class Group;
class Layer;
class Sprite;

struct TorchDef {
  std::shared_ptr<Layer> layer;  // the background layer it is drawn into (required)
  double x = 0, y = 0;
};

inline constexpr const char* kTorchFlipbook = "resources/PQGameplayFlipbook.fla.lua";
inline constexpr int kTorchFlameFirst = 239, kTorchFlameLast = 241;
inline constexpr int kTorchGlowFirst = 242, kTorchGlowLast = 244;

struct Torch {
  std::shared_ptr<Group> group;
  std::shared_ptr<Sprite> flame, glow;
};

// Builds the torch in a new rig container (its group, two sprites and two threads).
Torch loadTorch(Environment& env, const TorchDef& def);
// The same in the current container (the registry's adapter).
Torch buildTorch(Environment& env, const TorchDef& def);

}  // namespace game
