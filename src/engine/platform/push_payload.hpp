#pragma once
// A push message as the platform delivers it, and the four fields the game reads from it. Android
// sends flat keys ("message", "action", "data", "title"); iOS puts the text under "alert" inside
// the record "aps" and the other three at the top level. Every field is optional.
#include <map>
#include <optional>
#include <string>

namespace eng {

struct PushPayload {
  std::map<std::string, std::string> fields;  // top-level keys with text values
  std::map<std::string, std::string> aps;     // the "aps" record (iOS)
};

enum class PushForm { Android, IOS };

struct PushMessage {
  std::optional<std::string> text;
  std::optional<std::string> action;
  std::optional<std::string> data;
  std::optional<std::string> title;
};

PushMessage readPushMessage(const PushPayload& payload, PushForm form);

}  // namespace eng
