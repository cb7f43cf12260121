#pragma once
// Host and service flags as each host leaves them. A flag left unset reads as off; `std::nullopt`
// keeps "unset" apart from false where the content can tell them apart.
#include <optional>
#include <string>

#include "engine/platform/host_profile.hpp"

namespace game {

using HostKind = eng::HostProfile;

// The host stage's load line ("running iphone.lua", ...).
std::string hostLoadLine(HostKind h);
bool isDesktop(HostKind h);

struct HostFlags {
  bool DEVICE = false;  // an iOS device
  bool IOS = false;
  std::optional<bool> ANDROID_DEVICE;
  std::optional<bool> KINDLE_DEVICE;
  bool LOW_END_DEVICE = false;
  bool USE_APSALAR = false;
  std::optional<bool> USE_FACEBOOK, USE_CRITTERCISM, USE_TAPJOY, USE_ADCOLONY, USE_GAMECENTER, USE_TWITTER;

  // On a phone or tablet: DEVICE, ANDROID_DEVICE or KINDLE_DEVICE.
  bool onDevice() const { return DEVICE || ANDROID_DEVICE.value_or(false) || KINDLE_DEVICE.value_or(false); }
};

// The flags a host sets over the defaults of the start stage; LOW_END_DEVICE keeps the
// configuration's value except on the iPhone, which forces it on.
HostFlags hostFlagsFor(HostKind h, bool configLowEnd);

}  // namespace game
