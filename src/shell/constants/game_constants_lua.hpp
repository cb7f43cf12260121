#pragma once
// The game constants as globals of the content interpreter, for the content files (level and world
// definitions, background scripts) that use them.
namespace lua {
class Runtime;
}

namespace game {

void installGameConstants(lua::Runtime& rt);

}  // namespace game
