/*
 * Turns a host kind into its load line, a desktop test and its set of flags. hostFlagsFor starts
 * from the defaults of HostFlags, takes the low-end value from the configuration, then lets the
 * switch overwrite what the host decides. Optional flags that a case does not touch stay unset,
 * which is not the same as false.
 */
#include "code/host/host_flags.hpp"

namespace game {

static const char* word(HostKind h) {
  switch (h) {
    case HostKind::IPhone: return "iphone";
    case HostKind::IPad: return "ipad";
    case HostKind::Android: return "android";
    case HostKind::Amazon: return "amazon";
    case HostKind::Osx: return "osx";
    case HostKind::Windows: return "windows";
    case HostKind::Linux: return "linux";
  }
  return "linux";
}

std::string hostLoadLine(HostKind h) { return std::string("running ") + word(h) + ".lua"; }

bool isDesktop(HostKind h) { return h == HostKind::Osx || h == HostKind::Windows || h == HostKind::Linux; }

HostFlags hostFlagsFor(HostKind h, bool configLowEnd) {
  HostFlags f;
  f.LOW_END_DEVICE = configLowEnd;
  switch (h) {
    case HostKind::IPhone:
    case HostKind::IPad:
      f.DEVICE = f.IOS = true;
      f.ANDROID_DEVICE = f.KINDLE_DEVICE = false;
      f.USE_APSALAR = true;
      f.USE_FACEBOOK = f.USE_CRITTERCISM = f.USE_TAPJOY = f.USE_ADCOLONY = f.USE_GAMECENTER = f.USE_TWITTER = true;
      // The iPad shares the rest of this case but keeps the configured value: with configLowEnd
      // false, the iPhone gets true and the iPad false.
      if (h == HostKind::IPhone) f.LOW_END_DEVICE = true;
      break;
    case HostKind::Android:
      f.ANDROID_DEVICE = true;
      f.KINDLE_DEVICE = false;
      f.USE_APSALAR = true;
      f.USE_FACEBOOK = f.USE_CRITTERCISM = f.USE_TAPJOY = f.USE_ADCOLONY = true;
      break;
    case HostKind::Amazon:
      f.ANDROID_DEVICE = false;
      f.KINDLE_DEVICE = true;
      f.USE_APSALAR = true;
      f.USE_FACEBOOK = f.USE_CRITTERCISM = true;
      // Set to false here, while USE_GAMECENTER and USE_TWITTER stay unset on this host.
      f.USE_TAPJOY = f.USE_ADCOLONY = false;
      break;
    case HostKind::Osx:
    case HostKind::Windows:
    case HostKind::Linux: f.USE_APSALAR = false; break;
  }
  return f;
}

}  // namespace game
