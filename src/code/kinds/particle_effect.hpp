#pragma once
// A particle effect: what one load of a `particles-` rig returns. It drives the effect's particle
// system (two for the music trail) and emitters, which are elements of the rig that built it, so
// the scene's clean-up stops them; the controller itself holds no state beyond them and, in the
// effects that defer their parent, the stored `parent`.
//
// The scene's ParticleTable maps keys to effects. Every user of a key shares the one instance; a
// key with no effect answers an effect that plays nothing (logged once per key and table).
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/particles/particle_emitter_base.hpp"

namespace eng {
class Transform;
}

namespace game {

class Layer;
class ParticleSystem;

// How an effect's emitters meet the prop they follow.
enum class EmitterParent {
  None,       // no setParent: the emitters stay where they are (the mansion smoke)
  Immediate,  // setParent attaches every emitter at once
  Deferred,   // setParent stores the prop in `parent`; start attaches, stop detaches
};

// The operations an effect offers besides emit, setLayer and setVisible.
namespace effect_op {
inline constexpr unsigned Emit2 = 1u << 0;
inline constexpr unsigned SetLoc = 1u << 1;
inline constexpr unsigned Emitters = 1u << 2;  // start and stop
inline constexpr unsigned SetParent = 1u << 6;
inline constexpr unsigned GetSystem = 1u << 3;
inline constexpr unsigned SetPriority = 1u << 4;
inline constexpr unsigned IsBusy = 1u << 5;
}  // namespace effect_op

// What the controller needs to know of its effect.
struct ParticleEffectShape {
  std::string name;    // the rig's name, "particles-brick"
  int burst = 0;       // particles added by emit (0: emit adds none)
  int burst2 = 0;      // particles added by emit2
  int startSurge = 0;  // particles the emitter bursts at start, before it runs (the mansion smoke)
  EmitterParent parent = EmitterParent::None;
  unsigned ops = 0;  // effect_op bits
};

class ParticleEffect {
 public:
  // systems[0] takes the bursts; emitters are stopped and detached when handed over.
  ParticleEffect(ParticleEffectShape shape, std::vector<std::shared_ptr<ParticleSystem>> systems,
                 std::vector<std::shared_ptr<eng::ParticleEmitterBase>> emitters);
  // An effect that plays nothing (for a key that no effect answers).
  static std::shared_ptr<ParticleEffect> inert(std::string name);

  const ParticleEffectShape& shape() const { return shape_; }
  const std::string& name() const { return shape_.name; }
  bool plays() const { return !systems_.empty(); }

  // A burst of the effect's count at (x, y) of its layer.
  void emit(double x, double y);
  void emit2(double x, double y);
  // The emitters' offset from their parent.
  void setLoc(double x, double y);
  void setParent(const std::shared_ptr<eng::Transform>& prop);
  void start();
  void stop();
  // The particle system that bursts fill, for callers that aim emitters of their own at it.
  std::shared_ptr<ParticleSystem> getSystem() const;
  void setPriority(int priority);
  // Moves every system of the effect into the layer (live particles move with it).
  void setLayer(const std::shared_ptr<Layer>& layer);
  void setVisible(bool visible);
  // True while the emitter runs (from start until stop).
  bool isBusy() const;

  // The deferring effects' stored parent (absent until setParent).
  std::shared_ptr<eng::Transform> parent;

  const std::vector<std::shared_ptr<ParticleSystem>>& systems() const { return systems_; }
  const std::vector<std::shared_ptr<eng::ParticleEmitterBase>>& emitters() const { return emitters_; }

 private:
  // False (logged once per operation) when the effect lacks the operation.
  bool offers(unsigned op, std::string_view opName) const;

  ParticleEffectShape shape_;
  std::vector<std::shared_ptr<ParticleSystem>> systems_;
  std::vector<std::shared_ptr<eng::ParticleEmitterBase>> emitters_;
  mutable unsigned warned_ = 0;
};

class ParticleTable {
 public:
  // Adds or replaces the effect under key; keys keep the order they were first set in.
  void set(const std::string& key, std::shared_ptr<ParticleEffect> effect);
  // The effect under key, or (logged once per key) an effect that plays nothing.
  std::shared_ptr<ParticleEffect> get(std::string_view key) const;
  bool contains(std::string_view key) const { return effects_.find(key) != effects_.end(); }
  std::size_t size() const { return keys_.size(); }
  bool empty() const { return keys_.empty(); }
  const std::vector<std::string>& keys() const { return keys_; }
  void clear();

 private:
  std::map<std::string, std::shared_ptr<ParticleEffect>, std::less<>> effects_;
  std::vector<std::string> keys_;
  mutable std::map<std::string, std::shared_ptr<ParticleEffect>, std::less<>> missing_;
};

}  // namespace game
