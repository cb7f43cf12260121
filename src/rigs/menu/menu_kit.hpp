#pragma once
// What the menu screens, trays and popups share: building pictures and texts on a layer, reading
// the frame's touch in a layer's coordinates, the rule that only the current scene takes taps (and
// one tap acts once), eased moves a thread waits for, and the game services they call (analytics,
// the save, the message popup).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "code/elements/layer_element.hpp"
#include "code/elements/scene.hpp"
#include "code/kinds/group.hpp"
#include "code/kinds/sprite.hpp"
#include "code/kinds/textbox.hpp"
#include "engine/anim/ease.hpp"
#include "engine/gfx/color.hpp"
#include "engine/gfx/text_layout.hpp"
#include "engine/io/json.hpp"
#include "engine/task.hpp"
#include "engine/transform.hpp"
#include "lua/value.hpp"

namespace eng {
class ActionManager;
class HttpClient;
class AttrTween;
}  // namespace eng

namespace game {
class Environment;
class Scene;
struct GameState;
struct GameStateStore;
struct OnlineServices;
}  // namespace game

namespace game::menu {

// --- Building ---
// A group registered in the environment's current container; with a layer its children are put on
// it by the helpers below.
std::shared_ptr<Group> group(Environment& env, double x = 0, double y = 0,
                             const std::shared_ptr<Group>& parent = nullptr);
// A picture of a deck, on the layer, inside the group when given.
std::shared_ptr<Sprite> picture(Environment& env, const std::shared_ptr<Layer>& layer, const std::string& deck,
                                unsigned index, double x, double y, int priority,
                                const std::shared_ptr<Group>& parent = nullptr, bool button = false);
struct TextSpec {
  std::string font;
  double width = 0, height = 0;
  double x = 0, y = 0;
  int priority = 0;
  eng::HAlign align = eng::HAlign::Left;
  eng::Color color{1, 1, 1, 1};
  std::string text;
};
// A TextSpec with the fields in the order the screens give them.
inline TextSpec textSpec(std::string font, double width, double height, double x, double y, int priority,
                         eng::HAlign align = eng::HAlign::Left, eng::Color color = {1, 1, 1, 1}) {
  TextSpec t;
  t.font = std::move(font);
  t.width = width, t.height = height, t.x = x, t.y = y, t.priority = priority, t.align = align, t.color = color;
  return t;
}
std::shared_ptr<Textbox> text(Environment& env, const std::shared_ptr<Layer>& layer, const TextSpec& spec,
                              const std::shared_ptr<Group>& parent = nullptr);
// The dark veil a modal box draws over the screen it covers: black at `opacity`, covering the
// whole logical screen (with 8 units to spare) from a group placed at `at`, under the box's own
// pictures (`priority` below theirs).
std::shared_ptr<Sprite> modalShade(Environment& env, const std::shared_ptr<Layer>& layer, int priority,
                                   const std::shared_ptr<Group>& parent = nullptr, eng::Vec2 at = {0, 0},
                                   float opacity = 0.6f);
// A button that grows to `pressed` while a finger holds it and goes back to `normal` when the
// finger lifts or slides off (the callbacks of its Button part; its own scale is left otherwise).
void pressFeedback(const std::shared_ptr<Sprite>& button, double normal = 1.0, double pressed = 1.1);

// Positional arguments of the registry adapters.
std::shared_ptr<Layer> layerArg(const std::vector<lua::Value>& args, std::size_t i);
double numberArg(const std::vector<lua::Value>& args, std::size_t i, double fallback = 0);
std::optional<std::string> textArg(const std::vector<lua::Value>& args, std::size_t i);

// --- The frame's touch ---
struct TouchNow {
  bool wentDown = false, released = false, held = false;
  eng::Vec2 window;  // window pixels of the primary touch
};
TouchNow touch();
// The touch point in the layer's coordinates.
eng::Vec2 pointOn(const eng::Layer& layer);
std::optional<eng::Vec2> releasedOn(const eng::Layer& layer);
std::optional<eng::Vec2> wentDownOn(const eng::Layer& layer);
std::optional<eng::Vec2> heldOn(const eng::Layer& layer);
// Whether the world point lies on the prop's picture (a hidden prop holds nothing).
bool hits(const eng::Prop& prop, eng::Vec2 p);
// Whether the scene is the navigator's current one (the top of the stack).
bool isCurrent(const std::shared_ptr<Scene>& scene);
// A popup drawn inside its scene (a dialog, a panel, a keyboard) is modal: while it is up it holds
// the scene's input, and nothing else of the scene acts on a touch. holdInput returns the hold; it
// lasts until the returned handle is dropped. Holds nest: the last one taken is the one in force.
using InputHold = std::shared_ptr<void>;
InputHold holdInput(const std::shared_ptr<Scene>& scene, const void* owner);
// Whether a touch may act for `owner` (nullptr: the screen itself) in the scene: the scene is the
// current one and no popup of the scene holds its input, or the hold in force is owner's.
bool takesTouch(const std::shared_ptr<Scene>& scene, const void* owner = nullptr);
// The same without the current-scene test (a popup box answers even under a pushed scene).
bool holdsInput(const std::shared_ptr<Scene>& scene, const void* owner);
// One release acts at most once: the first caller in a frame gets true, later ones false, so two
// buttons under one finger never both act.
bool claimTap();

// --- Waiting for a release on a layer ---
// What a waiting loop's own work of the frame says: read this frame's touch (Look), let it go by
// (Skip) or end the wait (Stop).
enum class ReleaseStep { Look, Skip, Stop };
// How a wait for a release ended: a release at `at` (the owner held in `owner`), the loop's Stop,
// or its owner gone.
template <class T>
struct Release {
  enum class End { Released, Stopped, Gone };
  End end = End::Gone;
  eng::Vec2 at;
  std::shared_ptr<T> owner;
  bool released() const { return end == End::Released; }
};

// Waits a frame at a time (at least one) for a release on the owner's layer. Every frame it
// reaches the owner anew (a scene only while it is live; none ends the wait as Gone), runs
// `step(owner)`, the loop's own work of the frame, and on Look ends the wait with a release on
// `layerOf(owner)`. Nothing is held across the frames.
template <class T, class LayerOf, class Step>
eng::Task<Release<T>> nextRelease(std::weak_ptr<T> weak, LayerOf layerOf, Step step) {
  using R = Release<T>;
  for (;;) {
    co_await eng::nextFrame();
    std::shared_ptr<T> owner;
    if constexpr (std::is_base_of_v<Scene, T>)
      owner = lockLive(weak);
    else
      owner = weak.lock();
    if (!owner) co_return R{};
    const ReleaseStep next = step(owner);
    if (next == ReleaseStep::Stop) co_return R{R::End::Stopped, {}, std::move(owner)};
    if (next == ReleaseStep::Skip) continue;
    if (auto at = releasedOn(layerOf(owner))) co_return R{R::End::Released, *at, std::move(owner)};
  }
}
// Without work of its own: every frame looks.
template <class T, class LayerOf>
eng::Task<Release<T>> nextRelease(std::weak_ptr<T> weak, LayerOf layerOf) {
  return nextRelease(std::move(weak), std::move(layerOf), [](const std::shared_ptr<T>&) { return ReleaseStep::Look; });
}
// A release while the owner is the current scene (a pushed screen or popup covers it otherwise).
template <class T>
ReleaseStep lookWhileCurrent(const std::shared_ptr<T>& scene) {
  return isCurrent(scene) ? ReleaseStep::Look : ReleaseStep::Skip;
}

// --- Moves a thread waits for ---
eng::ActionManager& actions();
eng::Task<> seekScl(const std::shared_ptr<eng::Transform>& t, double sx, double sy, double time,
                    eng::Ease ease = eng::kDefaultEase);
eng::Task<> moveScl(const std::shared_ptr<eng::Transform>& t, double dsx, double dsy, double time,
                    eng::Ease ease = eng::kDefaultEase);
eng::Task<> moveLoc(const std::shared_ptr<eng::Transform>& t, double dx, double dy, double time,
                    eng::Ease ease = eng::kDefaultEase);
eng::Task<> seekLoc(const std::shared_ptr<eng::Transform>& t, double x, double y, double time,
                    eng::Ease ease = eng::kDefaultEase);
std::shared_ptr<eng::AttrTween> startMoveLoc(const std::shared_ptr<eng::Transform>& t, double dx, double dy,
                                             double time, eng::Ease ease = eng::kDefaultEase);
std::shared_ptr<eng::AttrTween> startSeekLoc(const std::shared_ptr<eng::Transform>& t, double x, double y, double time,
                                             eng::Ease ease = eng::kDefaultEase);
std::shared_ptr<eng::AttrTween> startSeekScl(const std::shared_ptr<eng::Transform>& t, double x, double y, double time,
                                             eng::Ease ease = eng::kDefaultEase);
// The box bounce of the dialogs: up by 0.1 (soft ease-in) and back (soft ease-out), 0.1 s each.
eng::Task<> bounce(const std::shared_ptr<eng::Transform>& box);

// --- Services ---
GameStateStore* store();
GameState* state();  // nullptr without a game state
void saveGame();
OnlineServices* online();
eng::HttpClient* http();
void logEvent(const std::string& name, const std::optional<eng::Json>& data = std::nullopt);
// A phone or tablet host (DEVICE, ANDROID_DEVICE or KINDLE_DEVICE).
bool onDevice();
bool androidOrKindle();
// Whether the device has a network connection (desktop hosts always count as connected).
bool connected();
// Loads the message popup with (0, 0, text) and pushes it as a popup, without waiting for it.
void pushMessage(const std::string& text);
// On a desktop host, the message that the phone service behind a button is not there; true when
// it was shown (elsewhere nothing happens and the answer is false).
bool sayNotAvailableHere();
// Installs the back-key handler (does nothing on hosts without a back key).
void setBackHandler(std::function<bool()> handler);

// Texts shown to the player from a server: only the colour markup is kept, and the text is cut so
// it fits a box of that many characters.
std::string serverText(const std::string& text, std::size_t maxChars);

}  // namespace game::menu
