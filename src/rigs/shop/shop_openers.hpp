#pragma once
// How a screen opens the shops: the hub pushed as a screen of its own with the callbacks that
// redress the wolf underneath, waited for, removed and collected after. The level's pause menu and
// its success and failure popups open the hub this way; the shops take the callbacks as function
// values, which callbackValue makes from C++ functions.
#include <functional>
#include <string>

#include "engine/task.hpp"
#include "lua/value.hpp"

namespace game::shop {

// A function value that calls fn with the id it is given (nil for an empty fn).
lua::Value callbackValue(std::function<void(const std::string& id)> fn);

// Pushes "scene-menu-store" (costumeCallback, trailCallback) with pushScene, waits for its event,
// pops it and runs the garbage collection. A hub that cannot be loaded is logged.
eng::Task<> openShopHub(lua::Value costumeCallback, lua::Value trailCallback);

}  // namespace game::shop
