/*
 * Gives the override when one is set, and otherwise scans the network interfaces anew at each
 * call.
 */
#include "engine/net/connection_type.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace eng {
namespace {

std::optional<ConnectionType>& override() {
  static std::optional<ConnectionType> o;
  return o;
}

ConnectionType askSystem() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return ConnectionType::None;
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    // Entries may come without an address, so this test must precede the read of the family.
    if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const int family = a->ifa_addr->sa_family;
    // The list has an entry per address, so one interface can appear several times. Link-level
    // entries do not count: an interface without an IPv4 or IPv6 address leaves the answer at
    // none.
    up = (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && (family == AF_INET || family == AF_INET6);
  }
  freeifaddrs(list);
  return up ? ConnectionType::Wifi : ConnectionType::None;
}

}  // namespace

ConnectionType connectionType() { return override() ? *override() : askSystem(); }

void setConnectionTypeOverride(std::optional<ConnectionType> type) { override() = type; }

std::string_view connectionTypeName(ConnectionType type) {
  switch (type) {
    case ConnectionType::None: return "none";
    case ConnectionType::Wifi: return "wifi";
    case ConnectionType::Mobile: return "mobile";
  }
  // Reached only by a value outside the enum.
  return "none";
}

}  // namespace eng
