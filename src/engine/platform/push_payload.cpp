/*
 * Picks four optional texts out of a payload; the form decides only where the message text is
 * looked up.
 */
#include "engine/platform/push_payload.hpp"

namespace eng {
namespace {

std::optional<std::string> field(const std::map<std::string, std::string>& m, const char* key) {
  auto it = m.find(key);
  // Keeps a missing key distinct from a key whose value is empty.
  if (it == m.end()) return std::nullopt;
  return it->second;
}

}  // namespace

PushMessage readPushMessage(const PushPayload& p, PushForm form) {
  PushMessage m;
  m.text = form == PushForm::IOS ? field(p.aps, "alert") : field(p.fields, "message");
  m.action = field(p.fields, "action");
  m.data = field(p.fields, "data");
  m.title = field(p.fields, "title");
  return m;
}

}  // namespace eng
