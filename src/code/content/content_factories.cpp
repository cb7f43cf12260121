/*
 * Gives content scripts their Lua interface to sprites, anims, curves, timers, grids, decks and
 * colours. Engine objects reach Lua as handles, a shared pointer under a tag, and the method
 * tables here fetch the object back by that same tag before calling it. Shared parts, meaning
 * methods, constants and the constructors that need no scene, are installed once per interpreter;
 * the make functions and loadRig are bound for each environment, since what they make belongs to
 * its scene. Bad arguments become lua::Error, while errors in timer callbacks go to the log.
 * Actions and anims also need a current GameContext with an action manager.
 */
#include "code/content/content_factories.hpp"

#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "code/context.hpp"
#include "code/elements/environment.hpp"
#include "code/elements/layer_element.hpp"
#include "code/elements/registry.hpp"
#include "code/kinds/anim.hpp"
#include "code/kinds/gfx_kinds.hpp"
#include "code/kinds/sprite.hpp"
#include "code/res/resource_registry.hpp"
#include "code/res/sprite_decks.hpp"
#include "engine/anim/seek_move.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/grid.hpp"
#include "engine/gfx/quad_list_deck.hpp"
#include "engine/gfx/texture.hpp"
#include "engine/log.hpp"
#include "engine/number_text.hpp"
#include "lua/error.hpp"
#include "lua/handle_methods.hpp"
#include "lua/runtime.hpp"

namespace game {

namespace tag = content;

lua::Handle contentHandle(const std::shared_ptr<Sprite>& s) { return lua::Handle::of(tag::kSprite, s); }
lua::Handle contentHandle(const std::shared_ptr<Layer>& l) { return lua::Handle::of(tag::kLayer, l); }
lua::Handle contentHandle(const std::shared_ptr<Anim>& a) { return lua::Handle::of(tag::kAnim, a); }
lua::Handle contentHandle(const std::shared_ptr<AnimCurve>& c) { return lua::Handle::of(tag::kAnimCurve, c); }
lua::Handle contentHandle(const std::shared_ptr<Timer>& t) { return lua::Handle::of(tag::kTimer, t); }
lua::Handle contentHandle(const std::shared_ptr<DeckRemapper>& r) { return lua::Handle::of(tag::kDeckRemapper, r); }
// Deck handles hold the base type eng::Deck, so callers with a derived deck cast it up first and
// every reader asks for eng::Deck.
lua::Handle contentHandle(const std::shared_ptr<eng::Deck>& d) { return lua::Handle::of(tag::kDeck, d); }
lua::Handle contentHandle(const std::shared_ptr<eng::ColorNode>& c) { return lua::Handle::of(tag::kColor, c); }

namespace {

using lua::Value;
using CallArgs = lua::Args;
using Out = std::vector<Value>;

lua::Handle actionHandle(const std::shared_ptr<eng::AttrTween>& a) {
  // The tween is stored as its base eng::Action because that is the type actionMethods asks for
  // under this tag.
  return lua::Handle::of(tag::kAction, std::static_pointer_cast<eng::Action>(a));
}

eng::ActionManager& actions() {
  // Looked up at each call rather than kept, so scripts use the manager of whichever context is
  // current when they run.
  auto* c = GameContext::current();
  if (!c || !c->actions) throw lua::Error("no engine to run actions and anims");
  return *c->actions;
}

// A whole number within [lo, hi] at argument i, else an argument error naming what it stands for.
int enumArg(CallArgs& a, int i, int lo, int hi, const char* what) {
  const double v = a.number(i);
  // The check comes before the cast, so a fraction or an out-of-range number never reaches an
  // enum. With lo 0 and hi 2, the value 2 passes while 1.5, 3 and -1 are refused; NaN fails too,
  // as it is unequal to its own floor.
  if (std::floor(v) != v || v < lo || v > hi) {
    std::ostringstream text;
    text << "bad argument #" << i << " (unknown " << what << " " << v << ")";
    throw lua::Error(text.str());
  }
  return static_cast<int>(v);
}

eng::Ease easeArg(CallArgs& a, int i) {
  // A missing or nil ease means the default. SharpSmooth serves as the upper bound, so an ease
  // placed after it in the enum would be refused until this bound moves.
  if (a.isNil(i)) return eng::kDefaultEase;
  return static_cast<eng::Ease>(enumArg(a, i, 0, static_cast<int>(eng::Ease::SharpSmooth), "ease"));
}

// What an anim link or a seek drives: a prop, a remapper or a colour node.
std::shared_ptr<eng::AttrTarget> attrTarget(const lua::Handle& h) {
  // The handle's tag decides which cast succeeds. Any other kind of handle gives null, which
  // addLink turns into an argument error.
  if (auto s = h.as<Sprite>(tag::kSprite)) return s;
  if (auto r = h.as<DeckRemapper>(tag::kDeckRemapper)) return r;
  if (auto c = h.as<eng::ColorNode>(tag::kColor)) return c;
  return nullptr;
}

// Calls a content callback from the engine (a timer's listener, between frames): an error cannot
// go to a Lua caller, so it goes to the log.
void callFromEngine(const lua::FunctionRef& f) {
  try {
    f.call();
  } catch (const std::exception& e) {
    eng::logLine(std::string("error: ") + e.what());
  }
}

// Script names for the engine's enum values, set as globals by installContentGlobals. The numbers
// are taken from the enums themselves, so what a script passes back casts to the same enumerator
// after enumArg's range check.
const std::pair<const char*, double> kConstants[] = {
    {"EASE_LINEAR", static_cast<int>(eng::Ease::Linear)},
    {"EASE_FLAT", static_cast<int>(eng::Ease::Flat)},
    {"EASE_IN", static_cast<int>(eng::Ease::EaseIn)},
    {"EASE_OUT", static_cast<int>(eng::Ease::EaseOut)},
    {"EASE_SOFT_IN", static_cast<int>(eng::Ease::SoftEaseIn)},
    {"EASE_SOFT_OUT", static_cast<int>(eng::Ease::SoftEaseOut)},
    {"EASE_SHARP_IN", static_cast<int>(eng::Ease::SharpEaseIn)},
    {"EASE_SHARP_OUT", static_cast<int>(eng::Ease::SharpEaseOut)},
    {"EASE_SMOOTH", static_cast<int>(eng::Ease::Smooth)},
    {"EASE_SOFT_SMOOTH", static_cast<int>(eng::Ease::SoftSmooth)},
    {"EASE_SHARP_SMOOTH", static_cast<int>(eng::Ease::SharpSmooth)},
    {"PLAY_MODE_ONCE", static_cast<int>(eng::PlayMode::Once)},
    {"PLAY_MODE_REVERSE", static_cast<int>(eng::PlayMode::Reverse)},
    {"PLAY_MODE_LOOP", static_cast<int>(eng::PlayMode::Loop)},
    {"PLAY_MODE_REVERSE_LOOP", static_cast<int>(eng::PlayMode::ReverseLoop)},
    {"PLAY_MODE_PING_PONG", static_cast<int>(eng::PlayMode::PingPong)},
    {"ATTR_X_LOC", static_cast<int>(eng::Attr::XLoc)},
    {"ATTR_Y_LOC", static_cast<int>(eng::Attr::YLoc)},
    {"ATTR_Z_ROT", static_cast<int>(eng::Attr::ZRot)},
    {"ATTR_X_SCL", static_cast<int>(eng::Attr::XScl)},
    {"ATTR_Y_SCL", static_cast<int>(eng::Attr::YScl)},
    {"ATTR_RED", static_cast<int>(eng::Attr::Red)},
    {"ATTR_GREEN", static_cast<int>(eng::Attr::Green)},
    {"ATTR_BLUE", static_cast<int>(eng::Attr::Blue)},
    {"ATTR_ALPHA", static_cast<int>(eng::Attr::Alpha)},
    {"ATTR_INDEX", static_cast<int>(eng::Attr::Index)},
    {"BLEND_NORMAL", static_cast<int>(eng::BlendMode::Normal)},
    {"BLEND_ADD", static_cast<int>(eng::BlendMode::Add)},
    {"BLEND_MULTIPLY", static_cast<int>(eng::BlendMode::Multiply)},
    {"EVENT_TIMER_LOOP", static_cast<int>(eng::TimerEvent::Loop)},
    {"EVENT_TIMER_END_SPAN", static_cast<int>(eng::TimerEvent::EndSpan)},
};

lua::MethodList spriteMethods() {
  // Argument 1 is the sprite the method is called on, so the script's own arguments start at 2.
  // The helper is captured by value because the method closures outlive this function.
  auto sprite = [](CallArgs& a) { return a.object<Sprite>(1, tag::kSprite); };
  return {
      {"setDeck",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setDeck(a.object<eng::Deck>(2, tag::kDeck));
         return {};
       }},
      {"setGrid",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setGrid(a.object<eng::Grid>(2, tag::kGrid));
         return {};
       }},
      {"setIndex",
       [sprite](CallArgs& a) -> Out {
         const double i = a.number(2);
         // Converting a negative double to unsigned is undefined in C++, so negatives become 0
         // first. Fractions are cut off: -3 gives 0 and 2.9 gives 2.
         sprite(a)->setIndex(i < 0 ? 0u : static_cast<unsigned>(i));
         return {};
       }},
      {"setLoc",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setLoc(a.number(2), a.number(3));
         return {};
       }},
      {"getLoc",
       [sprite](CallArgs& a) -> Out {
         const auto l = sprite(a)->getLoc();
         return {Value(l.x), Value(l.y)};
       }},
      {"setScl",
       [sprite](CallArgs& a) -> Out {
         const double sx = a.number(2);
         // One number scales both axes alike: setScl(2) gives 2 by 2, and setScl(2, 3) gives 2 by
         // 3.
         sprite(a)->setScl(sx, a.optNumber(3).value_or(sx));
         return {};
       }},
      {"setRot",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setRot(a.number(2));
         return {};
       }},
      {"setPriority",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setPriority(static_cast<int>(a.number(2)));
         return {};
       }},
      {"setColor",
       [sprite](CallArgs& a) -> Out {
         // The qualified name calls the Prop version directly, whatever Sprite itself declares as
         // setColor. Alpha is optional and defaults to 1.
         sprite(a)->eng::Prop::setColor(static_cast<float>(a.number(2)), static_cast<float>(a.number(3)),
                                        static_cast<float>(a.number(4)),
                                        static_cast<float>(a.optNumber(5).value_or(1)));
         return {};
       }},
      {"setBlendMode",
       [sprite](CallArgs& a) -> Out {
         // The bound is a plain 2 here, so a new blend mode needs it raised as well as an entry in
         // kConstants.
         sprite(a)->setBlendMode(static_cast<eng::BlendMode>(enumArg(a, 2, 0, 2, "blend mode")));
         return {};
       }},
      {"setLayer",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setLayer(a.object<Layer>(2, tag::kLayer));
         return {};
       }},
      {"setVisible",
       [sprite](CallArgs& a) -> Out {
         sprite(a)->setVisible(a.boolean(2));
         return {};
       }},
      {"seekLoc",
       [sprite](CallArgs& a) -> Out {
         auto s = sprite(a);
         // The seek and move methods return the running action, so a script can poll isBusy or
         // call stop on it. The optional ease comes last, which is why its position varies:
         // argument 4 after seekRot's two numbers, 5 after three, and 7 after seekColor's five.
         return {actionHandle(eng::seekLoc(actions(), s, a.number(2), a.number(3), a.number(4), easeArg(a, 5)))};
       }},
      {"moveLoc",
       [sprite](CallArgs& a) -> Out {
         auto s = sprite(a);
         return {actionHandle(eng::moveLoc(actions(), s, a.number(2), a.number(3), a.number(4), easeArg(a, 5)))};
       }},
      {"seekRot",
       [sprite](CallArgs& a) -> Out {
         auto s = sprite(a);
         return {actionHandle(eng::seekRot(actions(), s, a.number(2), a.number(3), easeArg(a, 4)))};
       }},
      {"seekScl",
       [sprite](CallArgs& a) -> Out {
         auto s = sprite(a);
         return {actionHandle(eng::seekScl(actions(), s, a.number(2), a.number(3), a.number(4), easeArg(a, 5)))};
       }},
      {"seekColor",
       [sprite](CallArgs& a) -> Out {
         auto s = sprite(a);
         return {actionHandle(eng::seekColor(actions(), s, a.number(2), a.number(3), a.number(4), a.number(5),
                                             a.number(6), easeArg(a, 7)))};
       }},
  };
}

// Operations every timer-like handle (Anim, Timer) shares, for the tag's object type T.
template <class T>
lua::MethodList timerMethods(const char* t) {
  // The tag and T must belong together, as the object is fetched as a T under that tag. Only the
  // pointer t is captured, so the tag text has to outlive the methods.
  auto self = [t](CallArgs& a) { return a.object<T>(1, t); };
  return {
      {"setMode",
       [self](CallArgs& a) -> Out {
         self(a)->setMode(
             static_cast<eng::PlayMode>(enumArg(a, 2, 0, static_cast<int>(eng::PlayMode::PingPong), "play mode")));
         return {};
       }},
      {"setSpeed",
       [self](CallArgs& a) -> Out {
         self(a)->setSpeed(a.number(2));
         return {};
       }},
      {"setSpan",
       [self](CallArgs& a) -> Out {
         auto x = self(a);
         // The one-number and two-number forms are separate engine overloads; a nil third argument
         // selects the first.
         if (a.isNil(3))
           x->setSpan(a.number(2));
         else
           x->setSpan(a.number(2), a.number(3));
         return {};
       }},
      {"start",
       [self](CallArgs& a) -> Out {
         self(a)->start();
         return {};
       }},
      {"stop",
       [self](CallArgs& a) -> Out {
         self(a)->stop();
         return {};
       }},
      {"isBusy", [self](CallArgs& a) -> Out { return {Value(self(a)->isBusy())}; }},
      {"setListener",
       [self](CallArgs& a) -> Out {
         auto x = self(a);
         const auto event = static_cast<eng::TimerEvent>(enumArg(a, 2, 0, 1, "timer event"));
         // Passing nil instead of a function removes the listener for that event.
         if (a.isNil(3)) {
           x->setListener(event, {});
         } else {
           // The closure owns a reference to the Lua function, so the function stays alive as long
           // as the listener is set. makeTimer relies on its clean-up part to break the cycle this
           // can form.
           x->setListener(event, [f = a.function(3)] { callFromEngine(f); });
         }
         return {};
       }},
  };
}

lua::MethodList animMethods() {
  // Anims take the whole timer set and add addLink to it, so a change in timerMethods reaches both
  // kinds of handle.
  lua::MethodList m = timerMethods<Anim>(tag::kAnim);
  // addLink(curve, target, attribute, relative): the attribute is an ATTR_ constant, or for a deck
  // remapper the slot number.
  m.emplace_back("addLink", [](CallArgs& a) -> Out {
    auto anim = a.object<Anim>(1, tag::kAnim);
    auto curve = a.object<AnimCurve>(2, tag::kAnimCurve);
    const lua::Handle target = a.handle(3);
    // The target is settled before argument 4 is read, because the target's kind decides what that
    // number means and which range it may have.
    auto node = attrTarget(target);
    if (!node)
      throw lua::Error("bad argument #3 to 'addLink' (a sprite, remapper or colour expected, got " + target.tag() +
                       ")");
    eng::Attr attr;
    if (auto r = target.as<DeckRemapper>(tag::kDeckRemapper)) {
      // Slots count from 1 and the limit is this remapper's own size: with 4 slots, 1 to 4 pass
      // and 0 and 5 are refused. remapSlot then turns the slot into an Attr, so addLink takes both
      // kinds of target the same way.
      attr = eng::remapSlot(static_cast<unsigned>(enumArg(a, 4, 1, static_cast<int>(r->size()), "remapper slot")));
    } else {
      // Index is the highest attribute scripts may name; anything above it is refused here, so a
      // script cannot reach a remapper slot through this branch.
      attr = static_cast<eng::Attr>(enumArg(a, 4, 0, static_cast<int>(eng::Attr::Index), "attribute"));
    }
    anim->addLink(curve, node, attr, a.boolean(5));
    return {};
  });
  return m;
}

lua::MethodList curveMethods() {
  return {{"addKey", [](CallArgs& a) -> Out {
             // A key without an ease gets the default one through easeArg.
             a.object<AnimCurve>(1, tag::kAnimCurve)->addKey(a.number(2), a.number(3), easeArg(a, 4));
             return {};
           }}};
}

lua::MethodList actionMethods() {
  // Serves the handles that actionHandle makes, whichever seek or move started them.
  auto self = [](CallArgs& a) { return a.object<eng::Action>(1, tag::kAction); };
  return {
      {"isBusy", [self](CallArgs& a) -> Out { return {Value(self(a)->isBusy())}; }},
      {"stop",
       [self](CallArgs& a) -> Out {
         self(a)->stop();
         return {};
       }},
  };
}

// res.spritedeck.<name>: reading a field builds (or takes from the cache) the deck of that name.
constexpr const char* kResChunk = R"(
local deck = ...
rawset(_G, "res", { spritedeck = setmetatable({}, { __index = function(_, name) return deck(name) end }) })
)";

}  // namespace

// A grid's rows and repeat, for the decks of background scripts.
lua::MethodList gridMethods() {
  auto grid = [](CallArgs& a) { return a.object<eng::Grid>(1, tag::kGrid); };
  auto cell = [](CallArgs& a, int i) {
    // Everything is checked before the cast to an unsigned integer: negatives, fractions, NaN and
    // numbers above TileMask are errors, while 0 is accepted.
    const double v = a.number(i);
    if (v < 0 || v > eng::Grid::TileMask || v != std::floor(v))
      throw lua::Error("a grid cell holds a tile number of 0 or more");
    return static_cast<std::uint32_t>(v);
  };
  return {
      {"setRow",
       [grid, cell](CallArgs& a) -> Out {
         auto g = grid(a);
         // Rows count from 1. A fraction is cut off before the range check, so 2.9 means row 2 and
         // 0.5 becomes row 0, which is refused.
         const int row = static_cast<int>(a.number(2));
         if (row < 1 || row > g->height())
           throw lua::Error("setRow: row " + std::to_string(row) + " is not in the grid");
         std::vector<std::uint32_t> cells;
         // All arguments after the row number are cells, from left to right: setRow(1, 5, 6, 7)
         // writes {5, 6, 7} to row 1. They are all checked before the grid is touched, so one bad
         // cell leaves the row as it was.
         for (int i = 3; i <= a.size(); ++i) cells.push_back(cell(a, i));
         g->setRow(row, cells);
         return {};
       }},
      {"setCell",
       [grid, cell](CallArgs& a) -> Out {
         grid(a)->setCell(static_cast<int>(a.number(2)), static_cast<int>(a.number(3)), cell(a, 4));
         return {};
       }},
      {"setRepeat",
       [grid](CallArgs& a) -> Out {
         // With one flag both directions repeat alike: setRepeat(true) acts as setRepeat(true,
         // true).
         grid(a)->setRepeat(a.boolean(2), a.isNil(3) ? a.boolean(2) : a.boolean(3));
         return {};
       }},
  };
}

// Rectangles of a deck made by newQuadDeck; content gives them lower-left corner first (texture v
// from the image's top edge), the engine top-left first.
lua::MethodList deckMethods() {
  auto quads = [](CallArgs& a) {
    // The deck tag covers every kind of eng::Deck, so a matching tag is not enough; the cast finds
    // out whether this one has quads that can be set.
    auto d = std::dynamic_pointer_cast<eng::QuadListDeck>(a.object<eng::Deck>(1, tag::kDeck));
    if (!d) throw lua::Error("this deck's quads cannot be changed: only a deck made by newQuadDeck can");
    return d;
  };
  auto index = [](CallArgs& a, const eng::QuadListDeck& d) {
    // Pictures count from 1 to pictureCount. The test runs on the double, so fractions and NaN are
    // refused before the cast.
    const double i = a.number(2);
    if (i < 1 || i > static_cast<double>(d.pictureCount()) || i != std::floor(i))
      throw lua::Error("the deck has no picture " + eng::numberText(i));
    return static_cast<std::size_t>(i);
  };
  return {
      {"setRect",
       [quads, index](CallArgs& a) -> Out {
         auto d = quads(a);
         // Arguments 4 and 6 swap places to turn lower-left and upper-right corners into top-left
         // and bottom-right: a script's setRect(1, 0, 10, 30, 50) reaches the engine as 0, 50, 30,
         // 10.
         d->setRect(index(a, *d), a.number(3), a.number(6), a.number(5), a.number(4));
         return {};
       }},
      {"setUVRect",
       [quads, index](CallArgs& a) -> Out {
         auto d = quads(a);
         // The same swap serves texture coordinates, where v grows downwards: a script names the
         // whole image as 0, 1, 1, 0 and the engine receives 0, 0, 1, 1.
         d->setUVRect(index(a, *d), a.number(3), a.number(6), a.number(5), a.number(4));
         return {};
       }},
  };
}

void installContentGlobals(lua::Runtime& rt) {
  // Runs for each environment that is bound, but the work is needed once per interpreter. The
  // sprite methods, registered first below, mark it as done.
  if (hasHandleMethods(rt, tag::kSprite)) return;
  lua::setHandleMethods(rt, tag::kSprite, spriteMethods());
  lua::setHandleMethods(rt, tag::kAnim, animMethods());
  lua::setHandleMethods(rt, tag::kTimer, timerMethods<Timer>(tag::kTimer));
  lua::setHandleMethods(rt, tag::kAnimCurve, curveMethods());
  lua::setHandleMethods(rt, tag::kAction, actionMethods());
  // These handles have no methods of their own; scripts only pass them on as arguments, such as a
  // layer to setLayer or a texture to newQuadDeck.
  for (const char* t : {tag::kLayer, tag::kDeckRemapper, tag::kColor, tag::kTexture}) lua::setHandleMethods(rt, t, {});
  lua::setHandleMethods(rt, tag::kDeck, deckMethods());
  lua::setHandleMethods(rt, tag::kGrid, gridMethods());
  rt.globals().set("newGrid", rt.makeFunction("newGrid", [](CallArgs& a) -> Out {
    const double cols = a.number(1), rows = a.number(2);
    // Checking the doubles first keeps the casts to int in range, and the cap holds a grid to 4096
    // by 4096, or 16,777,216 cells.
    if (cols < 1 || rows < 1 || cols > 4096 || rows > 4096 || cols != std::floor(cols) || rows != std::floor(rows))
      throw lua::Error("newGrid: the size must be whole numbers from 1 to 4096");
    auto g = std::make_shared<eng::Grid>();
    g->setSize(static_cast<int>(cols), static_cast<int>(rows), a.number(3), a.number(4));
    return {lua::Handle::of(tag::kGrid, g)};
  }));
  rt.globals().set("newQuadDeck", rt.makeFunction("newQuadDeck", [](CallArgs& a) -> Out {
    const double n = a.number(2);
    if (n < 1 || n > 4096 || n != std::floor(n))
      throw lua::Error("newQuadDeck: the number of pictures must be 1 to 4096");
    auto d = std::make_shared<eng::QuadListDeck>();
    d->setTexture(a.object<eng::Texture>(1, tag::kTexture));
    const auto count = static_cast<std::size_t>(n);
    // Space for all the pictures is reserved before the loop fills in pairs and lists by number.
    d->reserveUVQuads(count);
    d->reserveQuads(count);
    d->reservePairs(count);
    d->reserveLists(count);
    for (std::size_t k = 1; k <= count; ++k) {
      // Each picture has a quad, a UV quad, a pair and a list under its own number, so picture 3
      // is list 3, holding just pair 3, which joins quad 3 and UV quad 3. A later setRect or
      // setUVRect on it therefore changes no other picture. The rectangles themselves are left for
      // the script to set.
      d->setPair(k, k, k);
      d->setList(k, k, 1);
    }
    return {contentHandle(std::static_pointer_cast<eng::Deck>(d))};
  }));
  rt.globals().set("resTexture", rt.makeFunction("resTexture", [](CallArgs& a) -> Out {
    return {lua::Handle::of(tag::kTexture, resTexture(a.string(1)))};
  }));
  for (const auto& [name, value] : kConstants) rt.globals().set(name, Value(value));
  rt.globals().set("newColor", rt.makeFunction("newColor", [](CallArgs& a) -> Out {
    // Each missing channel counts as 1, so newColor() is opaque white.
    auto c = std::make_shared<eng::ColorNode>(
        static_cast<float>(a.optNumber(1).value_or(1)), static_cast<float>(a.optNumber(2).value_or(1)),
        static_cast<float>(a.optNumber(3).value_or(1)), static_cast<float>(a.optNumber(4).value_or(1)));
    return {contentHandle(c)};
  }));
  lua::FunctionRef deck = rt.makeFunction("spritedeck", [](CallArgs& a) -> Out {
    return {contentHandle(std::static_pointer_cast<eng::Deck>(spriteDeck(a.string(1))))};
  });
  // The chunk receives the deck function as its argument and keeps it as a local, so no global of
  // that name appears. It never stores a deck in the spritedeck table, so each read of a field
  // calls the function again and any reuse is up to spriteDeck.
  rt.runString(kResChunk, "res", rt.globals(), {Value(deck)});
}

void bindContentFactories(Environment& env, lua::Runtime& rt, const lua::TableRef& table) {
  installContentGlobals(rt);
  // The functions below live in a script table and may be kept by scripts. Holding the environment
  // weakly lets the scene end regardless; a call made after that raises an error through live()
  // instead of reaching a dead scene.
  const std::weak_ptr<Environment> weak = env.weak_from_this();
  auto live = [weak]() -> std::shared_ptr<Environment> {
    auto e = weak.lock();
    if (!e) throw lua::Error("the scene of this environment is gone");
    return e;
  };
  table.set("makeSprite",
            rt.makeFunction("makeSprite", [live](CallArgs&) -> Out { return {contentHandle(makeSprite(*live()))}; }));
  table.set("makeAnim", rt.makeFunction("makeAnim", [live](CallArgs&) -> Out {
    actions();  // a clear error without an engine
    return {contentHandle(makeAnim(*live()))};
  }));
  table.set("makeAnimCurve", rt.makeFunction("makeAnimCurve", [live](CallArgs&) -> Out {
    return {contentHandle(makeAnimCurve(*live()))};
  }));
  table.set("makeTimer", rt.makeFunction("makeTimer", [live](CallArgs&) -> Out {
    // Checks for an action manager before anything is made, as makeAnim does; the returned
    // reference is not needed.
    actions();
    auto t = makeTimer(*live());
    // Listeners hold content functions, which may hold the timer: drop them with the scene.
    std::weak_ptr<Timer> wt = t;
    // The timer owns this clean-up part, so capturing a strong pointer to it would make the timer
    // keep itself alive.
    t->addCleanUpPart([wt] {
      if (auto x = wt.lock()) {
        x->setListener(eng::TimerEvent::Loop, {});
        x->setListener(eng::TimerEvent::EndSpan, {});
      }
    });
    return {contentHandle(t)};
  }));
  table.set("loadRig", rt.makeFunction("loadRig", [live](CallArgs& a) -> Out {
    const std::string path = a.string(1);
    std::vector<Value> args;
    // Whatever follows the path goes to the rig unchanged and in order, so loadRig(path, 5, 6)
    // passes {5, 6}. The values loadRig gives back become the Lua call's results.
    for (int i = 2; i <= a.size(); ++i) args.push_back(a.value(i));
    return loadRig(*live(), path, args);
  }));
}

void bindContentFactories(Environment& env) {
  auto* c = GameContext::current();
  // Without a current context or an interpreter nothing is bound and no error is raised, so an
  // environment can also exist where no scripts run.
  if (!c || !c->lua) return;
  bindContentFactories(env, *c->lua, env.contentEnvironment());
}

}  // namespace game
