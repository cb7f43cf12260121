#pragma once
// The factories and element operations that content functions call in a scene's environment:
// background scripts (sprites on the background layers, anims of their location, scale and
// rotation, remapper tile loops, a clear colour), a world's `initObjects` (`loadRig`) and
// `initTileAnimation` (anims of deck-remapper slots).
//
// Elements reach content as handles tagged with their kind; `obj:method(...)` calls the
// operation on the element. Everything a factory makes is registered in the environment's current
// container, so it is cleaned up with the scene.
//
// Content environment (per scene): makeSprite, makeAnim, makeAnimCurve, makeTimer, loadRig.
// Globals (once per interpreter): res.spritedeck.<name>, newColor(r, g, b, a) (a colour node,
// not registered), newGrid(cols, rows, cellWidth, cellHeight) (a grid for sprite:setGrid),
// newQuadDeck(texture, n) (a deck of n one-quad pictures, each placed with deck:setRect and cut
// with deck:setUVRect, both given lower-left corner first), resTexture(path) (the shared texture
// of the path), and the constants EASE_*, PLAY_MODE_*, ATTR_*, BLEND_*, EVENT_TIMER_*.
#include <memory>

#include "lua/handle.hpp"
#include "lua/table_ref.hpp"

namespace eng {
class ColorNode;
class Deck;
}  // namespace eng

namespace lua {
class Runtime;
}

namespace game {

class Environment;
class Sprite;
class Layer;
class Anim;
class AnimCurve;
class Timer;
class DeckRemapper;

namespace content {
inline constexpr const char* kSprite = "Sprite";
inline constexpr const char* kLayer = "Layer";
inline constexpr const char* kAnim = "Anim";
inline constexpr const char* kAnimCurve = "AnimCurve";
inline constexpr const char* kTimer = "Timer";
inline constexpr const char* kDeckRemapper = "DeckRemapper";
inline constexpr const char* kDeck = "Deck";
inline constexpr const char* kColor = "ColorNode";
inline constexpr const char* kAction = "Action";
inline constexpr const char* kGrid = "Grid";
inline constexpr const char* kTexture = "Texture";
}  // namespace content

// Handles of the kinds that scenes hand to content (layer lists, the remapper) or read back
// from it (Args::object / Handle::as with the tags above).
lua::Handle contentHandle(const std::shared_ptr<Sprite>& s);
lua::Handle contentHandle(const std::shared_ptr<Layer>& l);
lua::Handle contentHandle(const std::shared_ptr<Anim>& a);
lua::Handle contentHandle(const std::shared_ptr<AnimCurve>& c);
lua::Handle contentHandle(const std::shared_ptr<Timer>& t);
lua::Handle contentHandle(const std::shared_ptr<DeckRemapper>& r);
lua::Handle contentHandle(const std::shared_ptr<eng::Deck>& d);
lua::Handle contentHandle(const std::shared_ptr<eng::ColorNode>& c);

// The constants, `res`, `newColor` and the handles' methods, as globals of the interpreter.
// Runs once per interpreter; later calls do nothing.
void installContentGlobals(lua::Runtime& rt);

// Puts the factories bound to env into its content table `table` (installing the globals first
// when they are not there yet).
void bindContentFactories(Environment& env, lua::Runtime& rt, const lua::TableRef& table);
// The same for the scene's own content environment.
void bindContentFactories(Environment& env);

}  // namespace game
