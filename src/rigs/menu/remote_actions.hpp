#pragma once
// The remote actions that push messages and news items carry: by name, each queues its analytics
// event (named by where the action came from, "push" or "ticker") and then opens a shop, the app
// store or a web page. A name outside the table runs nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/task.hpp"

namespace game::menu {

// Told the costume id when a shop opened by an action dresses the wolf.
using CostumeCallback = std::function<void(const std::string& costume)>;

struct RemoteActionInfo {
  std::string_view name;
  std::string_view event;  // the analytics event before " from <source>"; empty: none
};

// The table, in its order.
const std::vector<RemoteActionInfo>& remoteActions();
bool isRemoteAction(std::string_view name);

// Runs the action; returns when it is done (for the shop actions, once the shop has closed).
eng::Task<> runRemoteAction(std::string name, std::optional<std::string> value, std::string source,
                            CostumeCallback costumeCallback = nullptr);

namespace texts {
inline constexpr std::string_view kNoAction = "no action";
inline constexpr std::string_view kNoMarket = "no market";
}  // namespace texts

}  // namespace game::menu
