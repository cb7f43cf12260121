/*
 * Keeps one process-wide pointer to the installed context, without owning it, and ends the process
 * when ctx() finds none.
 */
#include "code/context.hpp"

#include <cstdio>
#include <cstdlib>

namespace game {
namespace {
GameContext* g_ctx = nullptr;
}
GameContext* GameContext::current() { return g_ctx; }
void GameContext::setCurrent(GameContext* c) { g_ctx = c; }

void failNoGameContext() {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(kNoGameContext.size()), kNoGameContext.data());
  std::fflush(stderr);
  std::abort();
}
}  // namespace game
