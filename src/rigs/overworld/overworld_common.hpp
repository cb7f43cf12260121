#pragma once
// What the world map's rigs share: the flipbook files they play, small factories for the pieces
// they are made of (a sprite of a deck on a layer, a flipbook sprite, a loaded sound, a text box),
// eased moves on the engine's action manager, and the scene's particle effects by key.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "code/elements/layer_element.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/camera.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/particle_effect.hpp"
#include "code/kinds/sound.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/state_machine.hpp"
#include "code/kinds/textbox.hpp"
#include "code/kinds/touch_field.hpp"
#include "code/mixins/flash_anim.hpp"
#include "engine/anim/ease.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/io/json.hpp"
#include "engine/scheduler.hpp"

namespace game {

class Environment;

namespace overworld {

inline constexpr const char* kWorldMapFlipbook = "resources/PQWorldMapFlipbook.fla.lua";
inline constexpr const char* kWorldFlagFlipbook = "resources/PQWorldFlagFlipbook.fla.lua";
inline constexpr const char* kStoreSignFlipbook = "resources/PQStoreSignFlipbook.fla.lua";

eng::ActionManager& actions();

// A sprite showing picture `index` of the named deck, on the layer, at priority p.
std::shared_ptr<Sprite> deckSprite(Environment& env, const std::string& deck, int index,
                                   const std::shared_ptr<Layer>& layer, int priority = 0);
// A flipbook sprite of the joined segments of one file, on the layer, at priority p.
std::shared_ptr<Sprite> flipbookSprite(Environment& env, const std::vector<std::pair<int, int>>& spans,
                                       const std::string& file, const std::shared_ptr<Layer>& layer, int priority = 0);
// A loaded sound (whole unless streamed) at the volume.
std::shared_ptr<Sound> loadedSound(Environment& env, const std::string& file, double volume = 1, bool looping = false,
                                   bool streamed = false);
// A text box of a font, box w x h centred on its place, white, left aligned unless centred.
std::shared_ptr<Textbox> textBox(Environment& env, const std::string& font, double w, double h,
                                 const std::shared_ptr<Layer>& layer, int priority, bool centred = false);
// Lays a plate picture under what the props draw (a text's glyphs, a picture's bounds): scaled
// and placed so that it holds all of them with `pad` world units to spare on every side. The
// props and the plate share one layer; the plate may hang from a group that is only moved.
void fitPlateUnder(Sprite& plate, const std::vector<const eng::Prop*>& props, double pad);
// A group on no layer; its children follow it.
std::shared_ptr<Group> makeMapGroup(Environment& env);
// Puts the child on the layer and in the group, whose transform it then follows.
template <class T>
void adoptChild(Group& group, const std::shared_ptr<T>& child, const std::shared_ptr<Layer>& layer) {
  child->setLayer(layer);
  group.insertChild(child);
}

// Seeks and moves started on the engine's action manager.
using Tween = std::shared_ptr<eng::AttrTween>;
Tween moveLoc(const std::shared_ptr<eng::AttrTarget>& t, double dx, double dy, double time,
              eng::Ease e = eng::Ease::Linear);
Tween seekLoc(const std::shared_ptr<eng::AttrTarget>& t, double x, double y, double time,
              eng::Ease e = eng::kDefaultEase);
Tween moveScl(const std::shared_ptr<eng::AttrTarget>& t, double dx, double dy, double time,
              eng::Ease e = eng::Ease::Linear);
Tween seekScl(const std::shared_ptr<eng::AttrTarget>& t, double x, double y, double time,
              eng::Ease e = eng::kDefaultEase);
Tween moveRot(const std::shared_ptr<eng::AttrTarget>& t, double d, double time, eng::Ease e = eng::Ease::Linear);
Tween seekColor(const std::shared_ptr<eng::AttrTarget>& t, double r, double g, double b, double a, double time,
                eng::Ease e = eng::kDefaultEase);

// The scene's particle effect of the key (Scene::particleTable; a key the table lacks is logged
// once and plays nothing).
std::shared_ptr<ParticleEffect> effect(Environment& env, const std::string& key);
// Bursts the effect of the key at (x, y) of the layer it was moved to; `small` is the effect's
// short burst (emit2).
void emitEffect(Environment& env, const std::string& key, double x, double y, bool small = false);
// Moves the effect of the key to the layer.
void effectToLayer(Environment& env, const std::string& key, const std::shared_ptr<Layer>& layer);

}  // namespace overworld
}  // namespace game

#include "rigs/menu/menu_kit.hpp"

namespace game {
struct GameState;
namespace overworld {
using menu::logEvent;
// The running game's state record (nullptr where the game has none) and its save.
inline GameState* gameState() { return menu::state(); }
inline void saveGameNow() { menu::saveGame(); }
// The achievements' progress in percent (0 where the game has none).
double achievementProgress(const std::string& id);
// The developer switch MANSION_CRUMBLE.
std::optional<std::string> mansionCrumble();
}  // namespace overworld
}  // namespace game

#include "code/elements/registry.hpp"

namespace game::overworld {
// Positional arguments of a rig loaded by name: a layer handle, a number, a text (defaults when
// absent or of another kind).
std::shared_ptr<Layer> layerArg(const Args& a, std::size_t i);
double numberArg(const Args& a, std::size_t i, double fallback = 0);
std::string textArg(const Args& a, std::size_t i, const std::string& fallback = "");
// A rig object handed back to a caller that loaded it by name.
template <class T>
Results handed(const char* tag, const std::shared_ptr<T>& object) {
  return {lua::Value(lua::Handle::of(tag, object))};
}

// A state of the machine whose script runs fn with the rig on a thread bound to it: fn holds the
// rig weakly across its waits and ends when the rig is gone.
template <class T>
std::shared_ptr<State> stateOf(StateMachine& m, std::weak_ptr<T> weak, eng::Task<> (*fn)(eng::Owned<T>)) {
  auto s = m.newState();
  s->script([weak, fn]() -> eng::Task<> { return eng::boundTo(weak, fn(weak)); });
  return s;
}
}  // namespace game::overworld
