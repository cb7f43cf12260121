/*
 * Writes tagged lines to the engine log; resource lines are dropped until setResLogsEnabled(true),
 * while load lines ignore that switch.
 */
#include "code/log.hpp"

#include <string>

#include "engine/log.hpp"

namespace game::log {
namespace {
bool g_res = false;
}

void load(std::string_view text) { eng::logLine("load:\t" + std::string(text)); }

void res(std::string_view text) {
  if (g_res) eng::logLine("res:\t" + std::string(text));
}

void setResLogsEnabled(bool on) { g_res = on; }

}  // namespace game::log
