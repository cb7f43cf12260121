#pragma once
// The steps the shops take around a purchase: the question the player confirms, a notice, the
// not-enough-coins flow that leads to free coins or the coin store, and the callbacks of the
// screen underneath that redress the wolf.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game {
class Environment;
class Layer;
class Scene;
class Sound;
class Thread;
}  // namespace game

namespace game::shop {

// The events of the not-enough-coins popup "scene-menu-poor".
constexpr int kPoorDone = 1, kPoorFreeCoins = 2, kPoorBuyCoins = 3;

// "Purchase NAME for PRICE coins?"
std::string purchaseQuestion(const std::string& name, double price);

// Shows an OK / No box on the layer and waits frame by frame for the answer: true for OK.
eng::Task<bool> confirm(Environment& env, std::shared_ptr<Layer> layer, std::string text);
// Shows a box with one OK and waits until it is answered.
eng::Task<> notice(Environment& env, std::shared_ptr<Layer> layer, std::string text);

// Loads the scene, pushes it as a popup, waits for its event and removes it; the event it raised
// (none when the scene could not be loaded, which is logged).
eng::Task<std::optional<int>> runPopup(std::string scene, std::vector<lua::Value> args);

// The same with pushScene: a full screen over the current one.
eng::Task<std::optional<int>> runScreen(std::string scene, std::vector<lua::Value> args);

// Too few coins. On Kindle: the message "Not enough coins! Get more?" whose OK opens the coin
// store, pushed without waiting. Elsewhere: the not-enough-coins popup, then the free-coins popup
// or the coin store (from the pattern offset) as the player chose.
eng::Task<> offerMoreCoins(double uvX, double uvY);

// The video-ad network's zone of an argument (a number on iOS, a vendor id on Android), or the
// fallback when the argument is neither.
std::string zoneArg(const std::vector<lua::Value>& args, std::size_t i, const std::string& fallback);
// Starts a video of the zone, muting the mixer first on Android with sound on (the host's
// video-ended listener brings the volume back); nothing without a video-ad network.
void playVideo(const std::string& zone);

// On Android and Kindle: installs the back key of a shop screen, which plays the click, stops the
// screen's input loop and raises its done event. Other hosts have no back key.
void installLeavingBackKey(std::weak_ptr<Scene> scene, std::weak_ptr<Sound> click, std::weak_ptr<Thread> input,
                           int doneEvent);

// Calls the callback with the id when it is a function; a failing callback is logged.
void callBack(const lua::Value& fn, const std::string& id);

}  // namespace game::shop
