#pragma once
// The kind of network the device is on. The desktop counts as Wi-Fi while any network interface
// other than loopback is up and has an address, else as none; it is never mobile. A host or a test
// can fix the answer with an override.
#include <optional>
#include <string_view>

namespace eng {

enum class ConnectionType { None, Wifi, Mobile };

ConnectionType connectionType();

// A fixed answer for the rest of the run, or nullopt to ask the system again.
void setConnectionTypeOverride(std::optional<ConnectionType> type);

// "none", "wifi" or "mobile" (for logs).
std::string_view connectionTypeName(ConnectionType type);

}  // namespace eng
