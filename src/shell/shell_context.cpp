/*
 * Finds the shell's context through the framework's, by a checked cast.
 */
#include "shell/shell_context.hpp"

namespace game {

ShellContext* ShellContext::current() { return dynamic_cast<ShellContext*>(GameContext::current()); }

}  // namespace game
