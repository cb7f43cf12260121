#pragma once
// What the level's two end popups share: the sprite buttons of the dialog deck with their press
// look, and the store sign, a flipbook button whose press look and idle loop they both play.
#include <functional>
#include <memory>

#include "code/elements/registry.hpp"
#include "code/kinds/sprite.hpp"
#include "engine/anim/ease.hpp"
#include "engine/task.hpp"

namespace game {

class Environment;
class Layer;

namespace endpopup {

inline constexpr const char* kStoreSignFlipbook = "resources/PQStoreSignFlipbook.fla.lua";
inline constexpr const char* kClickSound = "resources/sound/Button_Click_1.wav";

// A button of the `menuDialog` deck on the layer at (x, y): it grows to 1.1 while pressed and goes
// back to 1 when the finger leaves it or lifts; a release inside also runs onRelease. Transparent
// and with its touch handling off until its popup turns it on.
std::shared_ptr<Sprite> dialogButton(Environment& env, const std::shared_ptr<Layer>& layer, int index, double x,
                                     double y, std::function<void()> onRelease = nullptr);

// The store sign: frames 1 to 17 of the store-sign flipbook, a UI object at `priority`, playing its
// idle loop (frames 2 to 11), transparent and with its touch handling off. Its press look: a press
// plays frames 12 to 16; the finger leaving it plays the idle loop again, once per press; a release
// plays the idle loop and then runs onRelease (the failure popup's visit to the shops).
std::shared_ptr<Sprite> storeSign(Environment& env, const std::shared_ptr<Layer>& layer, int priority,
                                  std::function<eng::Task<>()> onRelease = nullptr);
// Its idle loop (frames 2 to 11, looping) and its pressed look (frames 12 to 16).
void playIdle(Sprite& sign);
void playPressed(Sprite& sign);

// Whether the sprite's touch handling is on.
bool clickable(const Sprite& s);
void setClickable(Sprite& s, bool on);

// The shop hub pushed over the level with the arguments, until it raises its done event; then it
// is popped and the garbage collector runs. A shop that cannot be loaded is logged and skipped.
eng::Task<> visitShopHub(Args args);

}  // namespace endpopup
}  // namespace game
