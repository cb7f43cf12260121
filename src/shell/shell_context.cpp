#include "shell/shell_context.hpp"

namespace game {
namespace {
ShellContext* g_current = nullptr;
}

ShellContext* ShellContext::current() { return g_current; }
void ShellContext::setCurrent(ShellContext* c) { g_current = c; }

}  // namespace game
