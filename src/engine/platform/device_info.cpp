/*
 * Answers device questions on a desktop from uname and the locale variables, read once in the
 * constructor, and formats GUIDs from two 64-bit halves.
 */
#include "engine/platform/device_info.hpp"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>

namespace eng {

std::string formatGuid(std::uint64_t hi, std::uint64_t lo) {
  // Version 4 (random) and the RFC 4122 variant.
  hi = (hi & ~0xF000ull) | 0x4000ull;
  // The top two bits become 10, so the fourth group starts with 8, 9, A or B.
  lo = (lo & ~(0xC000ull << 48)) | (0x8000ull << 48);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%08llX-%04llX-%04llX-%04llX-%012llX", static_cast<unsigned long long>(hi >> 32),
                static_cast<unsigned long long>((hi >> 16) & 0xFFFF), static_cast<unsigned long long>(hi & 0xFFFF),
                static_cast<unsigned long long>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
  return buf;
}

LocaleParts splitLocale(const std::string& name) {
  LocaleParts p;
  // Encoding and modifier are cut off first: "de_AT@euro" leaves "de_AT".
  std::string base = name.substr(0, name.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return p;
  const auto us = base.find('_');
  p.language = base.substr(0, us);
  if (us != std::string::npos && us + 1 < base.size()) p.country = base.substr(us + 1);
  return p;
}

DesktopDeviceInfo::DesktopDeviceInfo(std::string appVersion, RandomBits random)
    : appVersion_(std::move(appVersion)), random_(std::move(random)) {
  struct utsname u {};
  if (::uname(&u) == 0) {
    osName_ = u.sysname;
    osVersion_ = u.release;
  }
  // The first non-empty variable decides, even when it names no language: LC_ALL=C hides
  // LANG=en_US and leaves both fields empty.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      auto parts = splitLocale(v);
      language_ = parts.language;
      country_ = parts.country;
      break;
    }
  }
}

}  // namespace eng
