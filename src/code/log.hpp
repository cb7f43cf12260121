#pragma once
// Tagged log lines: "load:" for start-up steps, "res:" for resource and clean-up tracing (only
// with the ENABLE_RES_LOGS switch on).
#include <string_view>

namespace game::log {

void load(std::string_view text);
void res(std::string_view text);

// The switch res() obeys (the configuration sets it at start-up).
void setResLogsEnabled(bool on);

}  // namespace game::log
