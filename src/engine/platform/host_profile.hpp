#pragma once
// The host profiles the game runs as: the three desktop hosts and the four device hosts.
#include <optional>
#include <string_view>

namespace eng {

enum class HostProfile { Linux, Osx, Windows, IPhone, IPad, Android, Amazon };

// "linux", "osx", "windows", "iphone", "ipad", "android", "amazon".
std::optional<HostProfile> parseHostProfile(std::string_view name);
std::string_view hostProfileName(HostProfile p);
// A phone or tablet (not a desktop host).
bool isDeviceProfile(HostProfile p);

}  // namespace eng
