#include "code/context.hpp"

namespace game {
namespace {
GameContext* g_ctx = nullptr;
}
GameContext* GameContext::current() { return g_ctx; }
void GameContext::setCurrent(GameContext* c) { g_ctx = c; }
}  // namespace game
